#pragma once

#include "qlolite/kxpagemessage.h"

#include <QList>
#include <QNetworkCookie>
#include <QNetworkProxy>
#include <QPointer>
#include <QUrl>
#include <QWidget>

#include <functional>
#include <memory>

class KxWebViewAsynJSObject;
class KxWebViewBackend;
struct KxBrowserSettings;

// The web-view container: shows a page and carries calls between it and the API object bound to it.
// Messages sent to the page go out as pageMessageSent; the newest of them are kept for tests to
// read only as far as control::setPageMessageHistoryLimit asks (none by default).
class KxWebViewContainer : public QWidget {
    Q_OBJECT
public:
    using BackendFactory = std::function<KxWebViewBackend*(KxWebViewContainer*)>;

    // The backend new containers get; headless until a browser engine installs its factory.
    static void setBackendFactory(BackendFactory factory);
    // Before the application object exists: Qt's offscreen platform when forced or without a display,
    // software rendering, and the engine's sandbox off only when the process runs as root.
    static void prepareProcessEnvironment(bool forceOffscreen);

    explicit KxWebViewContainer(QWidget* parent = nullptr);
    ~KxWebViewContainer() override;

    KxWebViewBackend* backend() const;

    // The first bound object receives the page's calls.
    void bindJsObject(KxWebViewAsynJSObject* object);
    void unbindJsObject(KxWebViewAsynJSObject* object);
    KxWebViewAsynJSObject* jsObject() const;

    // A call text posted by the page; callId, when not -1, is the id the page gave it beside the text.
    void postFromPage(const QString& callText, qint64 callId = -1);
    // A message for the page; dropped, and logged, when it is for a document that is no longer shown.
    void sendToPage(const KxPageMessage& message);
    // The document shown now: the calls that arrive are its own.
    QString currentDocument() const;

    void loadURL(const QUrl& url);
    QUrl currentUrl() const;
    QWidget* browserWidget() const;

    // Creates the browser, which loads url; browserCreated() and the load result follow later.
    void createBrowser(const QString& url, int linkClickPolicy, int customHeaderPolicy, const QNetworkProxy& proxy,
        const QString& cacheDir, const QString& cookiePath);
    using QWidget::setFocusPolicy;
    // A Qt::FocusPolicy value, for the container and its browser widget.
    void setFocusPolicy(int policy);
    // Cookie operations on the browser's store; done may be empty.
    void setCookie(const QUrl& url, const QNetworkCookie& cookie, std::function<void(bool)> done);
    void deleteCookie(const QUrl& url, const QString& name, std::function<void(bool)> done);
    // The error text of the last load, empty when it worked.
    QString getCurrentErrorMessage() const;
    // True when rectangles the page reports are in page pixels that must be DPI-scaled to give
    // widget pixels. The backend answers unless a test has set the answer.
    bool scalesPageCoordinates() const;
    void setScalesPageCoordinates(bool scales);

    // For backends: what the browser reports. A finished load emits loadFinished(ok) and then
    // loadFinishedWithCode(url, httpCode).
    void reportBrowserCreated();
    void reportLoadFinished(const QUrl& url, bool ok, int httpCode);
    void reportRenderProcessTerminated(int terminationType);
    void reportBrowserException(int code);
    // A key event of the browser: type 0 key down, 1 key up; key is the Windows virtual-key code
    // (27 for Escape); modifiers are Qt::KeyboardModifiers.
    void reportKeyBoardEvent(int type, int key, int modifiers);
    // A message of the browser's native window (window is its id, 0 when it has none).
    void reportNativeMessage(uint window, uint message, uint wParam, uint lParam);
    // The shown document goes: a new load starts, or the page navigates or unloads by itself.
    void reportDocumentEnded();

    // For tests: posts {"method", "params", "callback", "id"} as the page would and returns the
    // immediate result text (empty when nothing answered).
    QString callFromPage(
        const QString& method, const QString& paramsJson = QStringLiteral("{}"), const QString& callback = QString());
    QList<KxPageMessage> pageMessages() const;
    QList<KxPageMessage> takePageMessages();
    // Callback and raw-callback messages only, without the immediate results.
    QList<KxPageMessage> pageCallbacks() const;

signals:
    void pageCallReceived(const QString& callText);
    void pageMessageSent(const KxPageMessage& message);
    void browserCreated();
    void loadFinished(bool ok);
    void loadFinishedWithCode(const QUrl& url, int httpCode);
    void renderProcessTerminated(int terminationType);
    void browserException(int code);
    void keyBoardEvent(int type, int key, int modifiers);
    void browserWinMessage(uint window, uint message, uint wParam, uint lParam);
    void documentEnded();

private:
    std::unique_ptr<KxWebViewBackend> m_backend;
    QList<QPointer<KxWebViewAsynJSObject>> m_objects;
    QList<KxPageMessage> m_messages; // bounded by control::pageMessageHistoryLimit
    qint64 m_nextTestCallId = 1000000;
    int m_scalesPageCoordinates = -1; // -1: the backend answers
};
