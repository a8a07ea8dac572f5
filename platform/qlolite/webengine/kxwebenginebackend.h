#pragma once

#include "qlolite/kxwebviewbackend.h"

#include <QList>
#include <QObject>
#include <QPointer>

class KxWebEngineBridge;
class KxWebViewContainer;
class QNetworkAccessManager;
class QWebChannel;
class QWebEnginePage;
class QWebEngineProfile;
class QWebEngineView;

// The real browser engine behind a container: a view on an off-the-record profile, shown in the
// container's layout, and a web channel carrying call texts from the page and messages to it.
// The page's script gets `window.pivra.call(method, params, callback)`, a promise of the immediate
// result; later messages reach page functions by dotted name, always as data.
// GUI thread only. Owned by its container, which must outlive it (it does: it holds the backend).
class KxWebEngineBackend : public QObject, public KxWebViewBackend {
    Q_OBJECT
public:
    // Messages kept at most for a page whose channel is not connected yet; the oldest go first.
    static constexpr int MaxQueuedMessages = 10000;

    // Makes every container created afterwards show its page in the engine.
    static void install();

    explicit KxWebEngineBackend(KxWebViewContainer* container);
    ~KxWebEngineBackend() override;

    void sendToPage(const KxPageMessage& message) override;
    void loadUrl(const QUrl& url) override;
    QUrl currentUrl() const override;
    QWidget* browserWidget() override;

    // The profile is off the record: the cache folder and cookie path are not used. The load of
    // settings.url starts once the creation has been reported, so cookies set then go with it.
    void createBrowser(const KxBrowserSettings& settings) override;
    void setCookie(const QUrl& url, const QNetworkCookie& cookie, std::function<void(bool)> done) override;
    void deleteCookie(const QUrl& url, const QString& name, std::function<void(bool)> done) override;
    QString currentErrorMessage() const override;

    QWebEnginePage* page() const;
    // True once the current page's end of the channel is connected.
    bool isPageReady() const;

signals:
    void loadFinished(bool ok);

private:
    void onCallPosted(const QString& callText);
    void onPageReady();
    void onLoadFinished(bool ok);
    void reportLoad(const QUrl& url, bool ok, int httpCode);

    KxWebViewContainer* m_container;
    QWebEngineProfile* m_profile = nullptr;
    QWebEnginePage* m_page = nullptr;
    // Guarded: a web widget may take the view into its own layout and delete it first.
    QPointer<QWebEngineView> m_view;
    QWebChannel* m_channel = nullptr;
    QPointer<KxWebEngineBridge> m_bridge;
    QList<KxPageMessage> m_queued;
    bool m_pageReady = false;
    QNetworkAccessManager* m_probe = nullptr;
    quint64 m_loadGeneration = 0;
    QString m_errorMessage;
};
