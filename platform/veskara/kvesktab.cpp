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
    if (m_subPage && m_subPage->m_tab == this)
        m_subPage->m_tab = nullptr;
    m_subPage = subPage;
    if (subPage)
        subPage->m_tab = this;
}
