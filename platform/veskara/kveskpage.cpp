/*
 * Gives each page its own sub-page collection at construction and logs start() arguments in call
 * order.
 */
#include "veskara/kveskpage.h"

#include "veskara/kvesksubpage.h"
#include "veskara/kvesksubpages.h"

KVeskPage::KVeskPage(WidgetType type, QWidget* parent)
    : KVeskPluginWidget(type, parent)
    , m_subPages(new KVeskSubPages(this))
{
}

KVeskPage::~KVeskPage() = default;

KVeskSubPages* KVeskPage::subPages() const
{
    return m_subPages;
}

KVeskSubPage* KVeskPage::initialSubPage() const
{
    // The list is built without destroyed entries: if A was added before B and A has died, this
    // returns B.
    const QList<KVeskSubPage*> all = m_subPages->subPages();
    return all.isEmpty() ? nullptr : all.first();
}

void KVeskPage::start(const QString& text, const QStringList& list, int mode, int flag, const QVariantMap& map)
{
    m_startCalls.append({ text, list, mode, flag, map });
}

QList<KVeskPage::StartCall> KVeskPage::startCalls() const
{
    return m_startCalls;
}
