#pragma once

#include "qlolite/kxwebviewbackend.h"

#include <QJsonArray>
#include <QList>
#include <QObject>
#include <QPointer>
#include <QString>
#include <QVariantList>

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
// result; later messages reach page functions by dotted name, always as data. Calls that are ready
// together travel in one message and their answers in its reply.
// Every document names itself by a token when it connects; readiness ends with every navigation,
// and messages for a document that is gone (a message names the document whose call it answers)
// are dropped, never delivered to the next one (the page's script also drops any message, and any
// reply to a call, under another document's token).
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
    // The token of the document that connected last.
    QString currentDocument() const override;

    // The profile is off the record: the cache folder and cookie path are not used. The load of
    // settings.url starts once the creation has been reported, so cookies set then go with it.
    void createBrowser(const KxBrowserSettings& settings) override;
    void setCookie(const QUrl& url, const QNetworkCookie& cookie, std::function<void(bool)> done) override;
    void deleteCookie(const QUrl& url, const QString& name, std::function<void(bool)> done) override;
    QString currentErrorMessage() const override;

    QWebEnginePage* page() const;
    // True once the current document's end of the channel is connected, until it navigates.
    bool isPageReady() const;

    // For the bridge: the calls a document posted ([id, text, ...]) and their answers
    // ([token, id, resultText, ...]); every call is answered once. The answers are a variant list,
    // which the channel writes out as it is (a JSON array would be turned into one and back).
    QVariantList answerCalls(const QString& token, const QJsonArray& calls);
    // For the bridge: the document of token has connected, or is being left.
    void documentReady(const QString& token);
    void documentGone(const QString& token);

signals:
    void loadFinished(bool ok);
    // A document connected its end of the channel; what is sent from now on is for it.
    void pageConnected();
    // The connected document is going (a load, a navigation of its own, or it is being left).
    void pageDisconnected();

private:
    struct QueuedMessage {
        QString token; // the document it is for; empty: the next one to connect
        KxPageMessage message;
    };
    // Answers captured while a call runs, innermost call last.
    struct Capture {
        qint64 callId = -1;
        bool answered = false;
        QString payload;
    };

    void answerCall(qint64 callId, const QString& callText, QVariantList& answers);
    void deliverQueued();
    void endReadiness();
    void onLoadStarted();
    void onLoadFinished(bool ok);
    void reportLoad(const QUrl& url, bool ok, int httpCode);

    KxWebViewContainer* m_container;
    QWebEngineProfile* m_profile = nullptr;
    QWebEnginePage* m_page = nullptr;
    // Guarded: a web widget may take the view into its own layout and delete it first.
    QPointer<QWebEngineView> m_view;
    QWebChannel* m_channel = nullptr;
    QPointer<KxWebEngineBridge> m_bridge;
    QList<QueuedMessage> m_queued;
    QList<Capture> m_captures;
    QString m_token;
    bool m_pageReady = false;
    // A load the library asked for: what is sent until the next document connects is for it.
    bool m_loadPending = false;
    QNetworkAccessManager* m_probe = nullptr;
    quint64 m_loadGeneration = 0;
    QString m_errorMessage;
};
