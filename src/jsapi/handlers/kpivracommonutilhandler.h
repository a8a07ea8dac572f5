#pragma once

#include "base/kpivraexport.h"
#include "qlolite/kxjsapiutilhandler.h"

#include <QSharedPointer>
#include <QString>
#include <QVariantMap>

class KAppContext;
class KxWebViewAsynJSObject;
class KxWebViewJSContext;

// The "common.util" handler: the web/JS core library's general page methods plus app queries and
// launches through the host's app manager, a file test and a checked in-host URL opening.
// GUI thread only.
class PIVRA_EXPORT KPivraCommonUtilHandler : public KxJSApiUtilHandler {
    Q_OBJECT
public:
    KPivraCommonUtilHandler(QObject* parent, KxWebViewAsynJSObject* jsObject);

public slots:
    // {"appId", "dependParams": [names]}: "result" {"status": "true", "dependParams": {name: "0"/"1"
    // or the declared value}}, or {"status": "false", "message"} for an app the host cannot open.
    virtual void canOpenApp(KxWebViewJSContext& ctx);
    // {"appId", "src", "urlParams", "urlQueryParams", "appParams"}: hands the launch to the host's app
    // runner and answers "result" {"status": "true"} once it is handed over. "urlParams" follows the
    // app's web URL as written, unless the result would name another scheme, user, host or port.
    virtual void openApp(KxWebViewJSContext& ctx);
    // {"path"}: top-level "bexist" and, when it is a file, "filePath"; a bare name is looked up on
    // the desktop.
    void isFileExist(KxWebViewJSContext& ctx) override;
    // {"url"}: opened in the host only when the runtime library's URL check accepts it; nothing is
    // answered otherwise.
    void innerOpenUrl(KxWebViewJSContext& ctx) override;

private:
    void postErrorResult(KxWebViewJSContext& ctx, const QString& message);
    QSharedPointer<KAppContext> getAppContext(const QString& appId, const QString& src, const QString& urlParams,
        const QVariantMap& urlQueryParams, const QVariantMap& appParams);
};
