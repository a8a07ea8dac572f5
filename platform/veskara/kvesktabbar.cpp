#include "veskara/kvesktabbar.h"

#include "veskara/kvesktab.h"

KVeskTabBar::KVeskTabBar(QWidget* parent)
    : QWidget(parent)
{
}

KVeskTabBar::~KVeskTabBar() = default;

KVeskTab* KVeskTabBar::addTab(KVeskSubPage* subPage)
{
    auto* tab = new KVeskTab(this);
    tab->setSubPage(subPage);
    m_tabs.append(tab);
    return tab;
}

QList<KVeskTab*> KVeskTabBar::tabs() const
{
    QList<KVeskTab*> result;
    for (const auto& tab : m_tabs) {
        if (tab)
            result.append(tab);
    }
    return result;
}

KVeskTab* KVeskTabBar::currentTab() const
{
    return m_current;
}

KVeskTab* KVeskTabBar::fallbackTab() const
{
    return m_fallback;
}

void KVeskTabBar::setCurrentTab(KVeskTab* tab)
{
    m_current = tab;
}

void KVeskTabBar::setFallbackTab(KVeskTab* tab)
{
    m_fallback = tab;
}

KVeskTab* KVeskTabBar::tabOfSubPage(KVeskSubPage* subPage) const
{
    if (!subPage)
        return nullptr;
    for (KVeskTab* tab : tabs()) {
        if (tab->subPage() == subPage)
            return tab;
    }
    return nullptr;
}

int KVeskTabBar::indexOfTab(KVeskTab* tab) const
{
    return tab ? tabs().indexOf(tab) : -1;
}

void KVeskTabBar::moveTab(int from, int to)
{
    m_moves.append({ from, to });
    QList<KVeskTab*> current = tabs();
    if (from < 0 || from >= current.size() || to < 0 || to >= current.size())
        return;
    current.move(from, to);
    m_tabs.clear();
    for (KVeskTab* tab : current)
        m_tabs.append(tab);
}

QList<QPair<int, int>> KVeskTabBar::tabMoves() const
{
    return m_moves;
}
