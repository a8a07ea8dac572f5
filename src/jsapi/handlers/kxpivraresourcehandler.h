#pragma once

#include "base/kpivraexport.h"
#include "qlolite/kxwebviewjsapihandler.h"

#include <json/json.h>

#include <QString>
#include <QVariantMap>

class KxWebViewAsynJSObject;
class KxWebViewJSContext;

// The "common.pivraresource" handler: reads and sets, per app, whether the resource shop opens as a
// popup (mode 0) or in the host's taskpane (mode 1), and opens the split resource shop, which a
// subclass supplies. GUI thread only.
class PIVRA_EXPORT KxPivraResourceHandler : public KxWebViewJSApiHandler {
    Q_OBJECT
public:
    KxPivraResourceHandler(QObject* parent, KxWebViewAsynJSObject* jsObject);

signals:
    // Sent before the shop opens, whether or not the opening then works.
    void beforeOpenResourceShop();

public slots:
    // {"appId", ...}: opens appId's shop with the whole argument map; "result" whether it opened.
    virtual void openSplitResourceShop(KxWebViewJSContext& ctx) = 0;
    // {"appId", "mode"}: stores the mode as a whole number (0 for a value that is no number) for
    // appId; "result" true. Nothing is stored without "mode", nor for an app id with separators.
    void setOpenSplitResourceShopMode(KxWebViewJSContext& ctx);
    // {"appId"}: "result" the stored mode, 0 when never set.
    void getOpenSplitResourceShopMode(KxWebViewJSContext& ctx);

protected:
    // {"callstatus": "ok", "errormsg": "ok", "result": result}.
    static void answerOk(KxWebViewJSContext& ctx, const Json::Value& result);
    // {"callstatus": "error", "errormsg": message}.
    static void answerError(KxWebViewJSContext& ctx, const QString& message);
    // The call's "appId"; answers the empty-id error and gives an empty text when there is none.
    static QString requireAppId(KxWebViewJSContext& ctx, const QVariantMap& args);
};
