#include "veskara/kveskcentralarea.h"

#include "veskara/kveskmainwindow.h"
#include "veskara/kveskpage.h"
#include "veskara/kvesksubpage.h"
#include "veskara/kvesksubpages.h"
#include "veskara/kvesktabbar.h"

KVeskCentralArea::KVeskCentralArea(QWidget* parent)
    : QWidget(parent)
{
}

KVeskCentralArea::~KVeskCentralArea() = default;

KVeskPage* KVeskCentralArea::currentPage() const
{
    return m_currentPage;
}

void KVeskCentralArea::setCurrentPage(KVeskPage* page)
{
    m_currentPage = page;
}

KVeskPage* KVeskCentralArea::pageByType(KVeskPluginWidget::WidgetType type) const
{
    const QList<KVeskPage*> pages = findChildren<KVeskPage*>(QString(), Qt::FindDirectChildrenOnly);
    for (KVeskPage* page : pages) {
        if (page->widgetType() == type)
            return page;
    }
    return m_currentPage && m_currentPage->widgetType() == type ? m_currentPage.data() : nullptr;
}

KVeskPage* KVeskCentralArea::addPage(
    KVeskPluginWidget::WidgetType type, const QString& pageText, const QVariantMap& map)
{
    AddedPage added { type, pageText, map, nullptr };
    if (!m_refusesPages) {
        auto* page = new KVeskPage(type, this);
        auto* subPage = new KVeskSubPage(type, page);
        page->subPages()->addSubPage(subPage);
        page->subPages()->setCurrentSubPage(subPage);
        auto* window = qobject_cast<KVeskMainWindow*>(parent());
        if (window && window->tabBar())
            window->tabBar()->addTab(subPage);
        added.page = page;
    }
    m_addedPages.append(added);
    return added.page;
}

QList<KVeskCentralArea::AddedPage> KVeskCentralArea::addedPages() const
{
    return m_addedPages;
}

void KVeskCentralArea::setRefusesPages(bool refuses)
{
    m_refusesPages = refuses;
}
