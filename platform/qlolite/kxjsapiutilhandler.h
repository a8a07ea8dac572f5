#pragma once

#include "qlolite/kxwebviewjsapihandler.h"

class KxWebViewJSContext;

// A handler that brings the library's general page methods as virtual slots.
class KxJSApiUtilHandler : public KxWebViewJSApiHandler {
    Q_OBJECT
public:
    KxJSApiUtilHandler(QObject* parent, KxWebViewAsynJSObject* jsObject);

public slots:
    // Opens "url" with the desktop services (tests capture it with a URL handler).
    virtual void innerOpenUrl(KxWebViewJSContext& ctx);
    virtual void isFileExist(KxWebViewJSContext& ctx);
    virtual void openUrl(KxWebViewJSContext& ctx);
    virtual void support(KxWebViewJSContext& ctx);
    virtual void getPrivilegeSwitch(KxWebViewJSContext& ctx);
    virtual void openPivraPage(KxWebViewJSContext& ctx);
    virtual void download(KxWebViewJSContext& ctx);
};
