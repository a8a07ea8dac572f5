#pragma once

#include "qlolite/kxpagemessage.h"

#include <QNetworkCookie>
#include <QNetworkProxy>
#include <QString>
#include <QUrl>

#include <functional>

class KxWebViewContainer;
class QWidget;

// What a container asks of the browser it creates.
struct KxBrowserSettings {
    QUrl url;
    int linkClickPolicy = 0;
    int customHeaderPolicy = 0;
    QNetworkProxy proxy;
    QString cacheDir;
    QString cookiePath;
};

// What shows the page behind a container: a headless recorder in unit tests, a browser engine elsewhere.
class KxWebViewBackend {
public:
    virtual ~KxWebViewBackend() = default;

    virtual void sendToPage(const KxPageMessage& message) = 0;
    virtual void loadUrl(const QUrl& url) = 0;
    virtual QUrl currentUrl() const = 0;
    // The widget that shows the page, or null when nothing is shown.
    virtual QWidget* browserWidget() = 0;
    // A name of the document shown, whose calls arrive now; another one once it is left.
    virtual QString currentDocument() const = 0;

    // Creates the browser, which then loads settings.url. The backend reports the creation and the
    // load result to its container through the event loop, never inside this call.
    virtual void createBrowser(const KxBrowserSettings& settings) { loadUrl(settings.url); }
    // Cookie operations on the browser's store; done (may be empty) gets whether it worked.
    virtual void setCookie(const QUrl& url, const QNetworkCookie& cookie, std::function<void(bool)> done)
    {
        Q_UNUSED(url)
        Q_UNUSED(cookie)
        if (done)
            done(false);
    }
    virtual void deleteCookie(const QUrl& url, const QString& name, std::function<void(bool)> done)
    {
        Q_UNUSED(url)
        Q_UNUSED(name)
        if (done)
            done(false);
    }
    // The error text of the last load, empty when it worked.
    virtual QString currentErrorMessage() const { return QString(); }
    // True when the page's coordinates are not widget pixels but must be DPI-scaled.
    virtual bool scalesPageCoordinates() const { return false; }
};
