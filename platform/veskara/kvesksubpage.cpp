/*
 * Reads back the tab link, which KVeskTab writes as a friend.
 */
#include "veskara/kvesksubpage.h"

#include "veskara/kvesktab.h"

KVeskSubPage::KVeskSubPage(WidgetType type, QWidget* parent)
    : KVeskPluginWidget(type, parent)
{
}

KVeskSubPage::~KVeskSubPage() = default;

KVeskTab* KVeskSubPage::getTab() const
{
    return m_tab;
}
