#pragma once

#include "base/kpivraexport.h"
#include "jsapi/handlers/kxpivraresourcehandler.h"

// The resource handler of the lite JS API object: opens the split resource shop through the
// resource-shop opener. GUI thread only.
class PIVRA_EXPORT KxPivraResourceLiteHandler : public KxPivraResourceHandler {
    Q_OBJECT
public:
    KxPivraResourceLiteHandler(QObject* parent, KxWebViewAsynJSObject* jsObject);

public slots:
    void openSplitResourceShop(KxWebViewJSContext& ctx) override;
};
