#pragma once

#include "base/kpivraexport.h"
#include "qlolite/kxwebviewjsapihandler.h"

class KPivraCommonUtilHandler;
class KxWebViewAsynJSObject;
class KxWebViewJSContext;

// The "common.util" handler of the restricted API object: only these nine methods, served by an
// inner common util handler, with URL checks on every method that opens or downloads a URL, file
// tests for bare names only, and downloads only into the user's download and document folders.
// GUI thread only.
class PIVRA_EXPORT KPivraSafeJsLiteCommonUtilHandler : public KxWebViewJSApiHandler {
    Q_OBJECT
public:
    KPivraSafeJsLiteCommonUtilHandler(QObject* parent, KxWebViewAsynJSObject* jsObject);

public slots:
    virtual void canOpenApp(KxWebViewJSContext& ctx);
    // As the common util handler, without a page-given "appParams" "cmdLine".
    virtual void openApp(KxWebViewJSContext& ctx);
    // {"path"}: answered only for a bare file name, looked up on the desktop.
    virtual void isFileExist(KxWebViewJSContext& ctx);
    virtual void innerOpenUrl(KxWebViewJSContext& ctx);
    // {"url"}: passed on only when the URL check accepts it; nothing is answered otherwise.
    virtual void openUrl(KxWebViewJSContext& ctx);
    virtual void support(KxWebViewJSContext& ctx);
    virtual void getPrivilegeSwitch(KxWebViewJSContext& ctx);
    virtual void openPivraPage(KxWebViewJSContext& ctx);
    // {"url", "path"}: refused with "msg" for an empty or unchecked URL, with "message" for a path
    // outside the download and document folders or in a blocked folder.
    virtual void download(KxWebViewJSContext& ctx);

private:
    KPivraCommonUtilHandler* commonUtil = nullptr;
};
