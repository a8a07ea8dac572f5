#pragma once

#include <QByteArray>
#include <QList>
#include <QNetworkCookie>
#include <QString>

// State of the web-view stand-ins: scripted load results of the headless browser, and what the
// containers and the JS core were asked (browser creations, cookies, injected named values).
namespace control {

// How the headless browser answers a load of one URL. Reported through the event loop, never
// inside the load call.
struct HeadlessLoadResult {
    bool report = true; // false: the load never ends (a hung page)
    bool ok = true;
    int httpCode = 200;
    QString errorMessage;
};

// Results by URL text (as QUrl::toString() gives it); any other URL loads with the defaults.
void setHeadlessLoadResult(const QString& url, const HeadlessLoadResult& result);
HeadlessLoadResult headlessLoadResult(const QString& url);

struct BrowserCreation {
    QString url;
    int linkClickPolicy = 0;
    int customHeaderPolicy = 0;
    int proxyType = -1;
    QString proxyHost;
    int proxyPort = -1;
    QString proxyUser;
    QString proxyPassword;
    QString cacheDir;
    QString cookiePath;
};
void recordBrowserCreation(const BrowserCreation& creation);
QList<BrowserCreation> browserCreations();

// One cookie operation on a container: "delete" (name given) or "set" (cookie given).
struct WebViewCookieCall {
    QString action;
    QString url;
    QString name;
    QNetworkCookie cookie;
};
void recordWebViewCookieCall(const WebViewCookieCall& call);
QList<WebViewCookieCall> webViewCookieCalls();

// The JS core's named-object injector.
struct InjectedObjectValue {
    QString key;
    QString value;
    QString objectName;
    QString frame;
    QString flag;
};
void setJsCoreAvailable(bool available);
bool jsCoreAvailable();
void setNamedObjectInjectorAvailable(bool available);
bool namedObjectInjectorAvailable();
void recordInjectedObjectValue(const InjectedObjectValue& value);
QList<InjectedObjectValue> injectedObjectValues();
void recordInjectorRelease();
int injectorReleaseCount();

// How many messages to the page each container keeps for pageMessages(), the newest; 0 (the
// default) keeps none. Not reset by clearWebView.
void setPageMessageHistoryLimit(int limit);
int pageMessageHistoryLimit();

void clearWebView();

} // namespace control
