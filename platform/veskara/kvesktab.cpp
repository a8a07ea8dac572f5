/*
 * Links a tab and its sub-page in both directions.
 */
#include "veskara/kvesktab.h"

#include "veskara/kvesksubpage.h"

KVeskTab::KVeskTab(QObject* parent)
    : QObject(parent)
{
}

KVeskTab::~KVeskTab() = default;

KVeskSubPage* KVeskTab::subPage() const
{
    return m_subPage;
}

void KVeskTab::setSubPage(KVeskSubPage* subPage)
{
    // Another tab may have taken the sub-page since: if tab B now shows it, clearing tab A must
    // not wipe the link to B.
    if (m_subPage && m_subPage->m_tab == this)
        m_subPage->m_tab = nullptr;
    m_subPage = subPage;
    if (subPage)
        subPage->m_tab = this;
}

bool KVeskTab::allowReAttachSubwindow() const
{
    return m_allowReAttach;
}

void KVeskTab::setAllowReAttachSubwindow(bool allow)
{
    m_allowReAttach = allow;
}

void KVeskTab::reAttachSubPage(KVeskSubPage* subPage)
{
    m_reAttachCalls.append(subPage);
}

QList<KVeskSubPage*> KVeskTab::reAttachCalls() const
{
    return m_reAttachCalls;
}
