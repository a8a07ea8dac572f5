#pragma once

#include "qlolite/kxwebviewasynjsobject.h"

#include <QList>
#include <QNetworkCookie>
#include <QVariant>
#include <QVariantMap>

#include <memory>

class KxWebViewContainer;
class KxWebViewJSContext;
class QNetworkAccessManager;
class QWidget;

namespace qlolite {

class KxLocalStorage;

// Base of the store's API objects: a network access manager for page requests, answer helpers and
// the general page methods.
class KxCommonJsApi : public KxWebViewAsynJSObject {
    Q_OBJECT
public:
    explicit KxCommonJsApi(KxWebViewContainer* container);
    ~KxCommonJsApi() override;

    virtual void init();
    virtual QWidget* widgetParent() = 0;
    virtual QWidget* createNewUrlWidget(const QString& url, const QVariantMap& args);
    virtual QString getLocalStoragePath();
    virtual QString getSkinConfigPath();
    virtual void onVipInfoChange(const QVariantMap& info);

    QNetworkAccessManager* networkAccessManager() const;
    // The page's local storage, opened on getLocalStoragePath() at first use; null when that path
    // is empty or cannot be opened (a later call tries again).
    KxLocalStorage* localStorage();

    QVariantMap parseContextArgs(KxWebViewJSContext& ctx);
    void setResult(KxWebViewJSContext& ctx, const QVariantMap& map);
    void setResult(KxWebViewJSContext& ctx, const QVariant& value);
    // JSON text of an answer: a map as an object, any other value as {"result": value}.
    static QString formatResult(const QVariant& value);
    static QString formatResult(const QString& key, const QVariant& value);
    static QString errorCodeString(int code);
    static QList<QNetworkCookie> organizeCookieData(const QVariantMap& cookies);
    // The form-encoded body of a data map.
    static QByteArray organizePostData(const QVariantMap& data);

    QString confirmId() const;
    // 0: every page method is open; 1: the login-related methods are refused.
    int restrictLevel() const;
    void setRestrictLevel(int level);

public slots:
    virtual void login(KxWebViewJSContext& ctx);
    virtual void logout(KxWebViewJSContext& ctx);
    // From the store's account: "result" whether someone is signed in.
    virtual void checkUserLogin(KxWebViewJSContext& ctx);
    // "result" the signed-in user's login cookie text; "not logged in" otherwise.
    virtual void getUserInfoCookie(KxWebViewJSContext& ctx);
    // "result" {"isLogin": true, "userId"} of the signed-in user; "not logged in" otherwise.
    virtual void getUserLoginInfo(KxWebViewJSContext& ctx);
    virtual void httpGet(KxWebViewJSContext& ctx);
    virtual void httpPost(KxWebViewJSContext& ctx);
    // {"url"} (http or https): shows createNewUrlWidget's widget for it as a window of its own;
    // an error when the URL is none or no widget is made.
    virtual void navigateOnNewWidget(KxWebViewJSContext& ctx);
    // {"url", ...}: the pay window for the URL, with this object and the arguments; no answer.
    virtual void openPivraUnifyPayDlg(KxWebViewJSContext& ctx);

private:
    // A plain page request with the page's "url", "header", "cookie" (and "data" for a post); the
    // body goes to the page's "callback" under "result" {"data", "error_code", "network_error_code"}.
    void sendPageRequest(KxWebViewJSContext& ctx, bool post);

private:
    QNetworkAccessManager* m_network = nullptr;
    std::unique_ptr<KxLocalStorage> m_localStorage;
    QString m_confirmId;
    int m_restrictLevel = 0;
};

} // namespace qlolite
