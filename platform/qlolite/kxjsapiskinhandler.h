#pragma once

#include "qlolite/kxwebviewjsapihandler.h"

class KxWebViewJSContext;

// The skin handler other modules register under "common.skin". GUI thread only.
class KxJSApiSkinHandler : public KxWebViewJSApiHandler {
    Q_OBJECT
public:
    KxJSApiSkinHandler(QObject* parent, KxWebViewAsynJSObject* jsObject);

public slots:
    // "result" {"skinName": the current skin, "method": the page's method}.
    virtual void getSkinColorConfig(KxWebViewJSContext& ctx);
};
