#pragma once

#include "base/kpivraexport.h"
#include "qlolite/kxcommonjsapi.h"

#include <QPointer>
#include <QVariantMap>
#include <QWidget>

class KPivraJsApiLite;
class KxWebViewContainer;
class KxWebViewJSContext;

// The JS API object of pages trusted less than the store's own: only the web/JS core library's
// general methods, of which those that reach the account, the network or new windows are refused
// ("empty interface"), run only for URLs the runtime library's URL check accepts, or run only while
// the restriction flag is 0 (the constructor sets it to 1). Handlers come from the core-lite
// library's "common.safe.X" factory under the plain "common.X" names. GUI thread only.
class PIVRA_EXPORT KPivraSafeCommonJSAPI : public qlolite::KxCommonJsApi {
    Q_OBJECT
public:
    KPivraSafeCommonJSAPI(KxWebViewContainer* container, QWidget* widget);
    ~KPivraSafeCommonJSAPI() override;

    // Registers "common.util" and the core-lite library's safe handlers; nothing once they are in place.
    void initHandlers() override;
    QWidget* widgetParent() override;
    QWidget* createNewUrlWidget(const QString& url, const QVariantMap& args) override;

    // Makes the inner lite object that carries the page's push channel (once).
    virtual void initBaseUtil() = 0;
    // Registers the "common.util" handler.
    virtual void initCommonUtil() = 0;

signals:
    void webPageInitialed();

protected slots:
    void checkNetworkUrl(KxWebViewJSContext& ctx);
    void checkUserLogin(KxWebViewJSContext& ctx) override;
    void getUserInfoCookie(KxWebViewJSContext& ctx) override;
    void httpGet(KxWebViewJSContext& ctx) override;
    void httpPost(KxWebViewJSContext& ctx) override;
    void httpDelete(KxWebViewJSContext& ctx);
    void navigateOnNewWidget(KxWebViewJSContext& ctx) override;
    void vorlaOpenVipAutoLoginUrl(KxWebViewJSContext& ctx);
    void openPivraUnifyPayDlg(KxWebViewJSContext& ctx) override;
    void getUserLoginInfo(KxWebViewJSContext& ctx) override;
    void navigateOnNewCefWidget(KxWebViewJSContext& ctx);
    // Hands the page's push function to the inner lite object.
    void registPushUIEventHandler(KxWebViewJSContext& ctx);
    // Emits webPageInitialed(); nothing is answered.
    void webLoadFinish(KxWebViewJSContext& ctx);

protected:
    QPointer<QWidget> widget;
    // Created once by initBaseUtil and owned by this object; never bound to the page's dispatch.
    QPointer<KPivraJsApiLite> baseUtil;

private:
    // A non-empty "url" that the URL check accepts.
    bool passesUrlGate(KxWebViewJSContext& ctx);
    // The URL gate, then no page header or cookie that replaces the store's credentials; a refusal
    // is answered into ctx.
    bool passesRequestGate(KxWebViewJSContext& ctx, const char* method);
};
