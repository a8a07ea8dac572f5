/*
 * Joins a page's calls to the API object that answers them and leaves the browser work to a
 * backend picked at construction. A page call enters through postFromPage and goes to the first
 * living bound object; what is sent back passes sendToPage, which checks the document, keeps
 * history if asked, emits the signal and hands the message to the backend. Browser events come in
 * through the report methods and leave as signals. The backend factory is shared by the whole
 * process, so it must be set before the containers that should use it are built.
 */
#include "qlolite/kxwebviewcontainer.h"

#include "control/webviewcontrol.h"
#include "qlolite/jsonhelper.h"
#include "qlolite/kxheadlessbackend.h"
#include "qlolite/kxloggerlite.h"
#include "qlolite/kxwebviewasynjsobject.h"

#include <QCoreApplication>

#include <unistd.h>

namespace {

KxWebViewContainer::BackendFactory& backendFactory()
{
    // Built on first use, so it can be set even during static initialisation. Until then it is an
    // empty std::function, which tests false in the constructor.
    static KxWebViewContainer::BackendFactory factory;
    return factory;
}

} // namespace

void KxWebViewContainer::setBackendFactory(BackendFactory factory)
{
    backendFactory() = std::move(factory);
}

void KxWebViewContainer::prepareProcessEnvironment(bool forceOffscreen)
{
    const bool noDisplay = qEnvironmentVariableIsEmpty("DISPLAY") && qEnvironmentVariableIsEmpty("WAYLAND_DISPLAY");
    // This overwrites a platform already named in the environment, whereas the backend and
    // Chromium flags below give way to a value that is there.
    if (forceOffscreen || noDisplay)
        qputenv("QT_QPA_PLATFORM", "offscreen");
    if (qEnvironmentVariableIsEmpty("QT_QUICK_BACKEND"))
        qputenv("QT_QUICK_BACKEND", "software");
    if (qEnvironmentVariableIsEmpty("QTWEBENGINE_CHROMIUM_FLAGS"))
        qputenv("QTWEBENGINE_CHROMIUM_FLAGS", "--disable-gpu");
    // Chromium refuses to start as root with its sandbox; everybody else keeps it.
    if (geteuid() == 0)
        qputenv("QTWEBENGINE_DISABLE_SANDBOX", "1");
    // Qt reads this attribute while the application object is being built, so setting it later
    // would have no effect.
    QCoreApplication::setAttribute(Qt::AA_ShareOpenGLContexts);
}

KxWebViewContainer::KxWebViewContainer(QWidget* parent)
    : QWidget(parent)
{
    // Needed for KxPageMessage to travel through queued connections, which copy their arguments by
    // registered type.
    qRegisterMetaType<KxPageMessage>("KxPageMessage");
    // The factory runs while m_backend is still null, so a backend's constructor must not call
    // container methods that forward to it, such as currentUrl(). A factory that returns null
    // leads to the headless backend.
    if (backendFactory())
        m_backend.reset(backendFactory()(this));
    if (!m_backend)
        m_backend.reset(new KxHeadlessBackend(this));
}

KxWebViewContainer::~KxWebViewContainer()
{
    // Emitted first, while the objects are still bound; the backend also lives on, since members
    // are destroyed only after this body.
    emit documentEnded();
    // The objects are children deleted later by QWidget; they must not reach this half-destroyed container.
    for (const auto& object : m_objects) {
        if (object)
            object->detachContainer();
    }
    m_objects.clear();
}

KxWebViewBackend* KxWebViewContainer::backend() const
{
    return m_backend.get();
}

void KxWebViewContainer::bindJsObject(KxWebViewAsynJSObject* object)
{
    if (object && !m_objects.contains(object))
        m_objects.append(object);
}

void KxWebViewContainer::unbindJsObject(KxWebViewAsynJSObject* object)
{
    m_objects.removeAll(object);
}

KxWebViewAsynJSObject* KxWebViewContainer::jsObject() const
{
    // A deleted object leaves a null QPointer in the list and is passed over, so the next one in
    // binding order takes the calls.
    for (const auto& object : m_objects) {
        if (object)
            return object;
    }
    return nullptr;
}

void KxWebViewContainer::postFromPage(const QString& callText, qint64 callId)
{
    // Listeners hear the call even when no object is bound. The object is looked up afterwards, so
    // one bound by a listener still gets this call.
    emit pageCallReceived(callText);
    if (KxWebViewAsynJSObject* object = jsObject())
        object->fromJSAsynCall(callText, callId);
}

void KxWebViewContainer::sendToPage(const KxPageMessage& message)
{
    // The immediate answer goes back with its call, whatever the call did to the page.
    if (message.kind != KxPageMessage::Result && !message.document.isEmpty() && message.document != currentDocument()) {
        KxLoggerLite::writeWarning(QStringLiteral("KxWebViewContainer"),
            QStringLiteral("message for a document that is gone dropped (%1)")
                .arg(message.function.isEmpty() ? QStringLiteral("call %1").arg(message.callId)
                                                : message.function.left(64)));
        return;
    }
    // With a limit of 3 and 5 messages held, three are removed and one is added, which leaves 3;
    // the loop therefore also copes with a limit lowered meanwhile. A limit of 0 skips the history
    // but not the delivery.
    if (const int limit = control::pageMessageHistoryLimit()) {
        while (m_messages.size() >= limit)
            m_messages.removeFirst();
        m_messages.append(message);
    }
    emit pageMessageSent(message);
    m_backend->sendToPage(message);
}

QString KxWebViewContainer::currentDocument() const
{
    return m_backend->currentDocument();
}

void KxWebViewContainer::loadURL(const QUrl& url)
{
    m_backend->loadUrl(url);
}

QUrl KxWebViewContainer::currentUrl() const
{
    return m_backend->currentUrl();
}

QWidget* KxWebViewContainer::browserWidget() const
{
    return m_backend->browserWidget();
}

void KxWebViewContainer::createBrowser(const QString& url, int linkClickPolicy, int customHeaderPolicy,
    const QNetworkProxy& proxy, const QString& cacheDir, const QString& cookiePath)
{
    KxBrowserSettings settings;
    settings.url = QUrl(url);
    settings.linkClickPolicy = linkClickPolicy;
    settings.customHeaderPolicy = customHeaderPolicy;
    settings.proxy = proxy;
    settings.cacheDir = cacheDir;
    settings.cookiePath = cookiePath;
    // The record takes the URL as the text passed in, not the parsed QUrl that the backend gets.
    control::recordBrowserCreation({ url, linkClickPolicy, customHeaderPolicy, static_cast<int>(proxy.type()),
        proxy.hostName(), proxy.port(), proxy.user(), proxy.password(), cacheDir, cookiePath });
    m_backend->createBrowser(settings);
}

void KxWebViewContainer::setFocusPolicy(int policy)
{
    QWidget::setFocusPolicy(static_cast<Qt::FocusPolicy>(policy));
    // The browser widget has a focus policy of its own, and a backend may have no widget to give.
    if (QWidget* browser = browserWidget())
        browser->setFocusPolicy(static_cast<Qt::FocusPolicy>(policy));
}

void KxWebViewContainer::setCookie(const QUrl& url, const QNetworkCookie& cookie, std::function<void(bool)> done)
{
    control::recordWebViewCookieCall(
        { QStringLiteral("set"), url.toString(), QString::fromUtf8(cookie.name()), cookie });
    m_backend->setCookie(url, cookie, std::move(done));
}

void KxWebViewContainer::deleteCookie(const QUrl& url, const QString& name, std::function<void(bool)> done)
{
    control::recordWebViewCookieCall({ QStringLiteral("delete"), url.toString(), name, QNetworkCookie() });
    m_backend->deleteCookie(url, name, std::move(done));
}

QString KxWebViewContainer::getCurrentErrorMessage() const
{
    return m_backend->currentErrorMessage();
}

bool KxWebViewContainer::scalesPageCoordinates() const
{
    // 0 and 1 are fixed answers and -1 asks the backend. The setter stores only 0 or 1, so once it
    // is called the backend is no longer asked.
    if (m_scalesPageCoordinates >= 0)
        return m_scalesPageCoordinates == 1;
    return m_backend->scalesPageCoordinates();
}

void KxWebViewContainer::setScalesPageCoordinates(bool scales)
{
    m_scalesPageCoordinates = scales ? 1 : 0;
}

void KxWebViewContainer::reportBrowserCreated()
{
    emit browserCreated();
}

void KxWebViewContainer::reportLoadFinished(const QUrl& url, bool ok, int httpCode)
{
    // A slot connected to loadFinished may delete this container; the second signal must then not
    // be emitted from a dead object.
    QPointer<KxWebViewContainer> guard(this);
    emit loadFinished(ok);
    if (guard)
        emit loadFinishedWithCode(url, httpCode);
}

void KxWebViewContainer::reportDocumentEnded()
{
    emit documentEnded();
}

void KxWebViewContainer::reportRenderProcessTerminated(int terminationType)
{
    emit renderProcessTerminated(terminationType);
}

void KxWebViewContainer::reportBrowserException(int code)
{
    emit browserException(code);
}

void KxWebViewContainer::reportKeyBoardEvent(int type, int key, int modifiers)
{
    emit keyBoardEvent(type, key, modifiers);
}

void KxWebViewContainer::reportNativeMessage(uint window, uint message, uint wParam, uint lParam)
{
    emit browserWinMessage(window, message, wParam, lParam);
}

QString KxWebViewContainer::callFromPage(const QString& method, const QString& paramsJson, const QString& callback)
{
    Json::Value call(Json::objectValue);
    // The first id is 1000001, because the counter is raised before use.
    const qint64 id = ++m_nextTestCallId;
    call["id"] = static_cast<Json::Int64>(id);
    call["method"] = method.toStdString();
    Json::Value params;
    if (JsonHelper::parseJsonValue(paramsJson, params))
        call["params"] = params;
    else
        call["params"] = paramsJson.toStdString();
    if (!callback.isEmpty())
        call["callback"] = callback.toStdString();
    // Heard as it goes out, so that the answer does not depend on the message history.
    QString answer;
    // The lambda writes to the local answer, so it must be disconnected before this method
    // returns. Only a result sent while postFromPage runs is caught; a later one leaves the answer
    // empty.
    const QMetaObject::Connection heard
        = connect(this, &KxWebViewContainer::pageMessageSent, this, [&answer, id](const KxPageMessage& message) {
              if (message.kind == KxPageMessage::Result && message.callId == id)
                  answer = message.payload;
          });
    // The id travels inside the text only; the callId argument keeps its default of -1.
    postFromPage(JsonHelper::jsonValueToString(call));
    disconnect(heard);
    return answer;
}

QList<KxPageMessage> KxWebViewContainer::pageMessages() const
{
    return m_messages;
}

QList<KxPageMessage> KxWebViewContainer::takePageMessages()
{
    QList<KxPageMessage> taken;
    // The swap hands over the history and empties it in one step, so the next take returns only
    // newer messages.
    taken.swap(m_messages);
    return taken;
}

QList<KxPageMessage> KxWebViewContainer::pageCallbacks() const
{
    QList<KxPageMessage> callbacks;
    for (const KxPageMessage& m : m_messages) {
        if (m.kind == KxPageMessage::Callback || m.kind == KxPageMessage::RawCallback)
            callbacks.append(m);
    }
    return callbacks;
}
