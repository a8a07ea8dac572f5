#include "services/kpivrapluginpagehelper.h"

#include "veskara/kveskapplication.h"
#include "veskara/kveskcentralarea.h"
#include "veskara/kveskmainwindow.h"
#include "veskara/kveskpage.h"
#include "veskara/kveskpluginwidget.h"
#include "veskara/kvesksubpage.h"
#include "veskara/kvesksubpages.h"
#include "veskara/kvesktab.h"
#include "veskara/kvesktabbar.h"

#include <QPointer>

namespace {

QString encodeQueryPart(const QString& text)
{
    // The characters that would add or split items, or be read as an escape.
    static const QString separators = QStringLiteral("%&=#+");
    QString encoded;
    encoded.reserve(text.size());
    for (const QChar c : text) {
        if (separators.contains(c))
            encoded += QLatin1Char('%') + QString::number(c.unicode(), 16).toUpper();
        else
            encoded += c;
    }
    return encoded;
}

KVeskPage* askingPage(QObject* host)
{
    for (QObject* current = host; current; current = current->parent()) {
        if (auto* page = qobject_cast<KVeskPage*>(current))
            return page;
    }
    return nullptr;
}

// Puts the new page's tab right after the tab of the page that asked, when both have one.
void moveTabAfterAskingPage(KVeskTabBar* tabBar, KVeskPage* asking, KVeskPage* page)
{
    KVeskSubPage* askingSubPage = asking && asking->subPages() ? asking->subPages()->currentSubPage() : nullptr;
    if (!askingSubPage)
        return;
    KVeskSubPage* newSubPage = page->subPages()->currentSubPage();
    KVeskTab* tabA = tabBar->tabOfSubPage(askingSubPage);
    KVeskTab* tabB = newSubPage ? tabBar->tabOfSubPage(newSubPage) : nullptr;
    if (!tabA || !tabB || tabA == tabB)
        return;
    const int from = tabBar->indexOfTab(tabB);
    const int indexA = tabBar->indexOfTab(tabA);
    if (from < 0 || indexA < 0)
        return;
    // Taking a tab out from before A shifts A down by one.
    const int to = from < indexA ? indexA : indexA + 1;
    if (to != from)
        tabBar->moveTab(from, to);
}

} // namespace

namespace KPivraPluginPageHelper {

QString buildQuery(const QVariantMap& items)
{
    QString query;
    for (auto it = items.constBegin(); it != items.constEnd(); ++it)
        query += QStringLiteral("%1=%2&").arg(encodeQueryPart(it.key()), encodeQueryPart(it.value().toString()));
    query.chop(1);
    return query;
}

PlacementResult placePage(const PlacementRequest& request, QObject* host)
{
    PlacementResult result;
    const KVeskPluginWidget::WidgetType type = KVeskPluginWidget::convertWidgetType(request.pageType);
    if (type == KVeskPluginWidget::InvalidWidget) {
        result.error = QStringLiteral("unknown page type %1").arg(request.pageType);
        return result;
    }

    KVeskMainWindow* window = KVeskApplication::findRelativeVeskMainWindow(host);
    if (!window) {
        KVeskApplication* app = KVeskApplication::instance();
        window = app ? app->currentMainWindow() : nullptr;
    }
    KVeskCentralArea* area = window ? window->centralArea() : nullptr;
    if (!area) {
        result.error = QStringLiteral("no main window to show the page");
        return result;
    }

    // What closing the asking page needs is checked before anything is added.
    const QPointer<KVeskPage> asking = askingPage(host);
    const bool closeAsking = request.closeAskingPage && asking && asking->property("closeAfterOpen").toBool();
    QPointer<KVeskTab> askingTab;
    if (closeAsking && window->headerbarType() != 1) {
        KVeskSubPage* subPage = asking->initialSubPage();
        askingTab = subPage ? subPage->getTab() : nullptr;
        if (!askingTab) {
            result.error = QStringLiteral("the asking page has no sub-page or tab to give back");
            return result;
        }
    }

    // Every host call below may delete the asking page (and host with it), the window or the new
    // page: each is looked at again after each call.
    const QPointer<KVeskMainWindow> guardedWindow(window);
    const QPointer<KVeskCentralArea> guardedArea(area);
    const QString pageText = QStringLiteral("pageFrom=%1").arg(QString::fromLatin1(request.query.toUtf8().toHex()));
    const QPointer<KVeskPage> page = area->addPage(type, pageText, QVariantMap());
    if (!page) {
        result.error = QStringLiteral("the host added no page");
        return result;
    }
    if (closeAsking && asking) {
        if (askingTab) {
            askingTab->setAllowReAttachSubwindow(true);
            if (askingTab)
                askingTab->reAttachSubPage(nullptr);
        }
        if (asking && request.closeAsking)
            request.closeAsking(asking);
    }

    if (guardedArea && page)
        guardedArea->setCurrentPage(page);
    if (page)
        page->start(QString(), QStringList(), 2, 0, QVariantMap());

    if (request.pageMoveToNext && guardedWindow && page && guardedWindow->tabBar())
        moveTabAfterAskingPage(guardedWindow->tabBar(), asking, page);
    return result;
}

} // namespace KPivraPluginPageHelper
