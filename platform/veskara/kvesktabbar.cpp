/*
 * Creates tabs as its children and tracks them through guarded pointers, which read null once a
 * tab is destroyed.
 */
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
    // Slots of destroyed tabs stay in m_tabs and are left out here.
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
    // Stored without checking that the tab belongs to this bar.
    m_current = tab;
}

void KVeskTabBar::setFallbackTab(KVeskTab* tab)
{
    m_fallback = tab;
}
