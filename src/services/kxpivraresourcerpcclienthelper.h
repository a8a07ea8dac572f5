#pragma once

#include "base/kpivraexport.h"
#include "veskara/kveskpluginwidget.h"

#include <QPointer>

#include <functional>
#include <memory>
#include <string>

class KVeskMainWindow;
class KVeskServicesCobClient;
class KVeskTab;

// Choice of the host service client that belongs to the current document page. GUI thread only:
// these walk the host's windows.
namespace KxPivraResourceRpcClientHelper {

// True for the writer, calvo and slidra document pages.
PIVRA_EXPORT bool isDocumentPage(KVeskPluginWidget::WidgetType type);

// The window's current tab when it shows a document page, else the tab bar's fallback tab
// (whatever it shows); null without a window, a tab bar or such a tab.
PIVRA_EXPORT KVeskTab* findDocumentTab(KVeskMainWindow* window);

// The client of the document tab of the first main window that has one, trying the current main
// window first. tab names the tab used, or the last tab tried when no window gave a client.
PIVRA_EXPORT std::shared_ptr<KVeskServicesCobClient> getCurrentClient(QPointer<KVeskTab>& tab);
PIVRA_EXPORT std::shared_ptr<KVeskServicesCobClient> getCurrentClient();

// The client of the current page of the current main window when that window has header-bar
// type 1 and shows a document page in its central area; else empty.
PIVRA_EXPORT std::shared_ptr<KVeskServicesCobClient> getCurrentStandaloneClient();

} // namespace KxPivraResourceRpcClientHelper

// A continuation of the host service call; it is given the client the call went through.
using KVeskServicesCob = std::function<void(KVeskServicesCobClient*)>;

// Sends applyPivraResource(name, params) through client. With a direct service object, the answer
// lands in client.result and cob runs before this returns; else, through the asynchronous
// client, cob runs once, when the reply is ready or, without a reply within the setting
// "hostServiceTimeout", at that deadline with a logged error and nothing to read but a transport
// error (client must live until then, or be released with its asynchronous client). Returns false
// and logs when the client has neither, and then cob never runs.
bool callApplyPivraResource(
    KVeskServicesCobClient& client, KVeskServicesCob cob, const std::string& name, const std::string& params);
