#pragma once

#include "qlolite/kxwebviewbackend.h"

#include <QList>
#include <QObject>
#include <QPointer>

class KxWebEngineBridge;
class KxWebViewContainer;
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

    QWebEnginePage* page() const;
    // True once the current page's end of the channel is connected.
    bool isPageReady() const;

signals:
    void loadFinished(bool ok);

private:
    void onCallPosted(const QString& callText);
    void onPageReady();

    KxWebViewContainer* m_container;
    QWebEngineProfile* m_profile = nullptr;
    QWebEnginePage* m_page = nullptr;
    QWebEngineView* m_view = nullptr;
    QWebChannel* m_channel = nullptr;
    QPointer<KxWebEngineBridge> m_bridge;
    QList<KxPageMessage> m_queued;
    bool m_pageReady = false;
};
