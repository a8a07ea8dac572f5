#include "services/kxpivraresourcerpcclienthelper.h"

#include "base/klogtags.h"
#include "qlolite/kxloggerlite.h"
#include "services/kpivrahttpsettings.h"
#include "services/kxpivraresourcereplyreader.h"
#include "veskara/kveskapplication.h"
#include "veskara/kveskcentralarea.h"
#include "veskara/kveskmainwindow.h"
#include "veskara/kveskpage.h"
#include "veskara/kveskprocesshost.h"
#include "veskara/kveskservicescobclient.h"
#include "veskara/kvesksubpage.h"
#include "veskara/kvesktab.h"
#include "veskara/kvesktabbar.h"

#include <QTimer>

#include <utility>

namespace {

// The Thrift continuation: it is handed the Thrift client, which the library has no use for, and
// runs the held function instead.
class CallBackWrap {
public:
    explicit CallBackWrap(std::function<void()> function)
        : m_function(std::move(function))
    {
    }

    void operator()(vym::kvesk::kveskservicesCobClient* /*client*/) const
    {
        if (m_function)
            m_function();
    }

private:
    std::function<void()> m_function;
};

// A standalone window of the host shows its document in the central area.
const int StandaloneHeaderbarType = 1;

} // namespace

namespace KxPivraResourceRpcClientHelper {

bool isDocumentPage(KVeskPluginWidget::WidgetType type)
{
    return type == KVeskPluginWidget::WriterDocument || type == KVeskPluginWidget::CalvoDocument
        || type == KVeskPluginWidget::SlidraDocument;
}

KVeskTab* findDocumentTab(KVeskMainWindow* window)
{
    if (!window)
        return nullptr;
    KVeskTabBar* tabBar = window->tabBar();
    if (!tabBar)
        return nullptr;
    KVeskTab* current = tabBar->currentTab();
    if (current && current->subPage() && isDocumentPage(current->subPage()->widgetType()))
        return current;
    return tabBar->fallbackTab();
}

std::shared_ptr<KVeskServicesCobClient> getCurrentClient(QPointer<KVeskTab>& tab)
{
    KVeskApplication* app = KVeskApplication::instance();
    if (!app)
        return {};

    QList<KVeskMainWindow*> windows = app->mainWindows();
    if (KVeskMainWindow* current = app->currentMainWindow()) {
        windows.removeAll(current);
        windows.prepend(current);
    }

    for (KVeskMainWindow* window : windows) {
        KVeskTab* found = findDocumentTab(window);
        if (!found)
            continue;
        tab = found;
        KVeskProcessHost* host = app->processHost();
        KVeskSubPage* subPage = found->subPage();
        if (host && subPage)
            return host->cobClient(subPage->widgetType());
    }
    return {};
}

std::shared_ptr<KVeskServicesCobClient> getCurrentClient()
{
    QPointer<KVeskTab> tab;
    return getCurrentClient(tab);
}

std::shared_ptr<KVeskServicesCobClient> getCurrentStandaloneClient()
{
    KVeskApplication* app = KVeskApplication::instance();
    if (!app)
        return {};
    KVeskMainWindow* window = app->currentMainWindow();
    if (!window || window->headerbarType() != StandaloneHeaderbarType)
        return {};
    KVeskCentralArea* area = window->centralArea();
    KVeskPage* page = area ? area->currentPage() : nullptr;
    if (!page || !isDocumentPage(page->widgetType()))
        return {};
    KVeskProcessHost* host = app->processHost();
    if (!host)
        return {};
    return host->cobClient(page->widgetType());
}

} // namespace KxPivraResourceRpcClientHelper

bool callApplyPivraResource(
    KVeskServicesCobClient& client, KVeskServicesCob cob, const std::string& name, const std::string& params)
{
    KVeskServicesCobClient* target = &client;
    if (client.directService) {
        client.directService->applyPivraResource(
            [target](const std::map<std::string, std::string>& result) { target->result = result; }, name, params);
        if (cob)
            cob(target);
        return true;
    }
    if (client.asyncClient) {
        // The continuation runs once: with the reply, or at the deadline with a transport error.
        const auto ended = std::make_shared<bool>(false);
        const auto finish = [cob = std::move(cob), target, ended] {
            if (*ended)
                return;
            *ended = true;
            if (cob)
                cob(target);
        };
        client.asyncClient->applyPivraResource(CallBackWrap(finish), name, params);
        const int deadlineMs = KPivraHttpSettings::hostServiceTimeoutMs();
        const std::weak_ptr<vym::kvesk::kveskservicesCobClient> asyncClient = client.asyncClient;
        QTimer::singleShot(deadlineMs, [finish, ended, asyncClient, deadlineMs, name] {
            if (*ended)
                return;
            const std::shared_ptr<vym::kvesk::kveskservicesCobClient> alive = asyncClient.lock();
            if (!alive) {
                // The client went away with its call: there is nobody left to tell.
                *ended = true;
                return;
            }
            KxLoggerLite::writeError(pivra::logtag::hostServiceCall,
                QStringLiteral("no answer from the host service to %1 within %2 ms")
                    .arg(QString::fromStdString(name))
                    .arg(deadlineMs));
            KxPivraResourceReplyReader::clearInput(*alive);
            finish();
        });
        return true;
    }
    KxLoggerLite::writeError(pivra::logtag::hostServiceCall,
        QStringLiteral("no host service client for %1: nothing sent").arg(QString::fromStdString(name)));
    return false;
}
