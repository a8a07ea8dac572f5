#include "qlolite/webengine/kxwebenginebackend.h"

#include "qlolite/jsconstants.h"
#include "qlolite/kxloggerlite.h"
#include "qlolite/kxwebviewasynjsobject.h"
#include "qlolite/kxwebviewcontainer.h"
#include "qlolite/webengine/kxwebenginebridge.h"
#include "qlolite/webengine/kxwebengineview.h"

#include <QFile>
#include <QJsonDocument>
#include <QJsonObject>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QTimer>
#include <QVBoxLayout>
#include <QWebChannel>
#include <QWebEngineCookieStore>
#include <QWebEnginePage>
#include <QWebEngineProfile>
#include <QWebEngineScript>
#include <QWebEngineScriptCollection>
#include <QWebEngineView>

#include <cmath>
#include <utility>

namespace {

const char* const kTag = "KxWebEngineBackend";
const char* const kBridgeName = "pivraBridge";

QString readResource(const QString& path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) {
        KxLoggerLite::writeWarning(QString::fromLatin1(kTag), QStringLiteral("missing resource ") + path);
        return QString();
    }
    return QString::fromUtf8(file.readAll());
}

// qwebchannel.js and the bridge in one function scope: the page neither sees nor replaces the
// QWebChannel class the bridge uses, and the order of the two is fixed.
QString bridgeScriptSource()
{
    static const QString source = QStringLiteral("(function () {\n")
        + QStringLiteral("var maxCallTextLength = %1;\n").arg(KxWebViewAsynJSObject::MaxCallTextLength)
        + readResource(QStringLiteral(":/qtwebchannel/qwebchannel.js")) + QStringLiteral("\n;\n")
        + readResource(QStringLiteral(":/pivra/webengine/pivrabridge.js")) + QStringLiteral("\n})();\n");
    return source;
}

// Tokens are made by the page's script; anything else is no document.
constexpr int kMaxTokenLength = 64;

QString errorAnswer(const QString& message)
{
    QJsonObject result;
    result.insert(QString::fromLatin1(g_str_callstatus), QString::fromLatin1(g_str_error));
    result.insert(QString::fromLatin1(g_str_errormsg), message);
    return QString::fromUtf8(QJsonDocument(result).toJson(QJsonDocument::Compact));
}

// A page's call id: an integer a double holds exactly, or -1.
qint64 callIdOf(const QJsonValue& value)
{
    const double id = value.toDouble(-1);
    return std::isfinite(id) && std::floor(id) == id && std::fabs(id) <= 9007199254740992.0 ? static_cast<qint64>(id)
                                                                                            : -1;
}

// The page's script sends a call text without apostrophes with apostrophes for its quotes, which
// keeps the post free of escapes; such a text starts with "{'", which no JSON text does.
QString callTextOf(QString text)
{
    if (text.size() >= 2 && text.at(0) == QLatin1Char('{') && text.at(1) == QLatin1Char('\''))
        text.replace(QLatin1Char('\''), QLatin1Char('"'));
    return text;
}

} // namespace

void KxWebEngineBackend::install()
{
    KxWebViewContainer::setBackendFactory(
        [](KxWebViewContainer* container) -> KxWebViewBackend* { return new KxWebEngineBackend(container); });
}

KxWebEngineBackend::KxWebEngineBackend(KxWebViewContainer* container)
    : m_container(container)
    , m_profile(new QWebEngineProfile)
    , m_page(new QWebEnginePage(m_profile))
    , m_view(new KxWebEngineView(container))
    , m_channel(new QWebChannel)
    , m_bridge(new KxWebEngineBridge(this))
{
    QWebEngineScript script;
    script.setName(QStringLiteral("pivrabridge"));
    script.setInjectionPoint(QWebEngineScript::DocumentCreation);
    script.setWorldId(QWebEngineScript::MainWorld);
    script.setRunsOnSubFrames(false);
    script.setSourceCode(bridgeScriptSource());
    m_page->scripts().insert(script);

    m_channel->registerObject(QString::fromLatin1(kBridgeName), m_bridge);
    m_page->setWebChannel(m_channel);
    m_view->setPage(m_page);

    QLayout* layout = container->layout();
    if (!layout) {
        layout = new QVBoxLayout(container);
        layout->setContentsMargins(0, 0, 0, 0);
        layout->setSpacing(0);
    }
    layout->addWidget(m_view);

    connect(m_page, &QWebEnginePage::loadStarted, this, &KxWebEngineBackend::onLoadStarted);
    connect(m_page, &QWebEnginePage::loadFinished, this, &KxWebEngineBackend::loadFinished);
    connect(m_page, &QWebEnginePage::loadFinished, this, &KxWebEngineBackend::onLoadFinished);
    connect(m_page, &QWebEnginePage::renderProcessTerminated, this,
        [this](QWebEnginePage::RenderProcessTerminationStatus status, int) {
            m_container->reportRenderProcessTerminated(static_cast<int>(status));
        });
}

KxWebEngineBackend::~KxWebEngineBackend()
{
    m_page->disconnect(this);
    if (m_bridge)
        m_bridge->disconnect(this);
    // The page goes before its profile, the view before its page.
    delete m_view.data();
    delete m_page;
    delete m_channel;
    delete m_bridge.data();
    delete m_profile;
}

void KxWebEngineBackend::sendToPage(const KxPageMessage& message)
{
    // The immediate answer of a running call goes back in the reply to the post that carried it.
    if (message.kind == KxPageMessage::Result) {
        for (int i = m_captures.size() - 1; i >= 0; --i) {
            Capture& capture = m_captures[i];
            if (!capture.answered && capture.callId == message.callId) {
                capture.answered = true;
                capture.payload = message.payload;
                return;
            }
        }
    }
    if (!m_pageReady || !m_bridge) {
        if (m_queued.size() >= MaxQueuedMessages) {
            KxLoggerLite::writeWarning(
                QString::fromLatin1(kTag), QStringLiteral("page not connected, message dropped"));
            m_queued.removeFirst();
        }
        // A message that names its document waits for that one only.
        const QString token = !message.document.isEmpty() ? message.document : m_loadPending ? QString() : m_token;
        m_queued.append({ token, message });
        return;
    }
    if (!message.document.isEmpty() && message.document != m_token) {
        KxLoggerLite::writeWarning(
            QString::fromLatin1(kTag), QStringLiteral("message for a document that is gone dropped"));
        return;
    }
    m_bridge->sendMessage(m_token, message.kind, message.callId, message.function, message.payload);
}

void KxWebEngineBackend::loadUrl(const QUrl& url)
{
    // Messages from now on belong to the new document; they wait until it connects.
    endReadiness();
    m_loadPending = true;
    ++m_loadGeneration;
    m_errorMessage.clear();
    m_page->load(url);
}

void KxWebEngineBackend::createBrowser(const KxBrowserSettings& settings)
{
    const quint64 generation = ++m_loadGeneration;
    const QUrl url = settings.url;
    QTimer::singleShot(0, this, [this, generation, url] {
        QPointer<KxWebEngineBackend> guard(this);
        m_container->reportBrowserCreated();
        // Whoever handled the creation may have started another load already.
        if (guard && generation == m_loadGeneration)
            loadUrl(url);
    });
}

void KxWebEngineBackend::setCookie(const QUrl& url, const QNetworkCookie& cookie, std::function<void(bool)> done)
{
    m_profile->cookieStore()->setCookie(cookie, url);
    if (done)
        QTimer::singleShot(0, this, [done] { done(true); });
}

void KxWebEngineBackend::deleteCookie(const QUrl& url, const QString& name, std::function<void(bool)> done)
{
    QNetworkCookie cookie(name.toUtf8());
    cookie.setPath(QStringLiteral("/"));
    cookie.setDomain(url.host());
    m_profile->cookieStore()->deleteCookie(cookie, url);
    if (done)
        QTimer::singleShot(0, this, [done] { done(true); });
}

QString KxWebEngineBackend::currentErrorMessage() const
{
    return m_errorMessage;
}

void KxWebEngineBackend::onLoadFinished(bool ok)
{
    // A navigation that ended without a new document (cancelled, or within the same document):
    // the document that connected last is still there. Should a new one be there after all, its
    // script drops what carries the old token.
    if (!m_pageReady && !m_loadPending && !m_token.isEmpty()) {
        m_pageReady = true;
        deliverQueued();
    }
    const QUrl url = currentUrl();
    m_errorMessage = ok ? QString() : QStringLiteral("load failed: ") + url.toString();
    const QString scheme = url.scheme().toLower();
    if (!ok || (scheme != QLatin1String("http") && scheme != QLatin1String("https"))) {
        reportLoad(url, ok, ok ? 200 : 0);
        return;
    }
    // The engine does not tell the status of the main document: ask the server once more, without
    // following redirects, and report the load with that status.
    if (!m_probe)
        m_probe = new QNetworkAccessManager(this);
    QNetworkRequest request(url);
    request.setAttribute(QNetworkRequest::RedirectPolicyAttribute, QNetworkRequest::ManualRedirectPolicy);
    request.setTransferTimeout(10000);
    QNetworkReply* reply = m_probe->get(request);
    const quint64 generation = m_loadGeneration;
    connect(reply, &QNetworkReply::finished, this, [this, reply, url, generation] {
        reply->deleteLater();
        if (generation != m_loadGeneration)
            return;
        const int code = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
        reportLoad(url, true, code);
    });
}

void KxWebEngineBackend::reportLoad(const QUrl& url, bool ok, int httpCode)
{
    m_container->reportLoadFinished(url, ok, httpCode);
}

QUrl KxWebEngineBackend::currentUrl() const
{
    const QUrl url = m_page->url();
    return url.isEmpty() ? m_page->requestedUrl() : url;
}

QWidget* KxWebEngineBackend::browserWidget()
{
    return m_view;
}

QString KxWebEngineBackend::currentDocument() const
{
    return m_token;
}

QWebEnginePage* KxWebEngineBackend::page() const
{
    return m_page;
}

bool KxWebEngineBackend::isPageReady() const
{
    return m_pageReady;
}

QVariantList KxWebEngineBackend::answerCalls(const QString& token, const QJsonArray& calls)
{
    QVariantList answers { token };
    answers.reserve(1 + calls.size());
    const bool current = !token.isEmpty() && token == m_token;
    if (!current)
        KxLoggerLite::writeWarning(QString::fromLatin1(kTag), QStringLiteral("calls of an unknown document refused"));
    QPointer<KxWebEngineBackend> guard(this);
    for (int i = 0; i < calls.size(); i += 2) {
        const qint64 callId = callIdOf(calls.at(i));
        const QJsonValue text = i + 1 < calls.size() ? calls.at(i + 1) : QJsonValue();
        if (!current || !text.isString()) {
            answers.append(static_cast<double>(callId));
            answers.append(errorAnswer(current ? QStringLiteral("invalid call: call is not a text")
                                               : QStringLiteral("invalid call: unknown document")));
            continue;
        }
        answerCall(callId, callTextOf(text.toString()), answers);
        // A call may close the window that shows the page.
        if (!guard)
            break;
    }
    return answers;
}

void KxWebEngineBackend::answerCall(qint64 callId, const QString& callText, QVariantList& answers)
{
    QPointer<KxWebEngineBackend> guard(this);
    const bool bound = m_container->jsObject() != nullptr;
    m_captures.append({ callId, false, QString() });
    m_container->postFromPage(callText, callId);
    if (!guard)
        return;
    const Capture capture = m_captures.takeLast();
    answers.append(static_cast<double>(callId));
    if (capture.answered)
        answers.append(capture.payload);
    else
        // Nobody answered: the page's promise must not wait forever.
        answers.append(
            errorAnswer(bound ? QStringLiteral("call not answered") : QStringLiteral("no API object bound")));
}

void KxWebEngineBackend::documentReady(const QString& token)
{
    if (token.isEmpty() || token.size() > kMaxTokenLength) {
        KxLoggerLite::writeWarning(QString::fromLatin1(kTag), QStringLiteral("page connected without a token"));
        return;
    }
    if (token == m_token && m_pageReady)
        return;
    // Another document connects: the one before is gone, whether or not it said so when it left.
    const bool replaced = !m_token.isEmpty() && token != m_token;
    m_token = token;
    m_pageReady = true;
    m_loadPending = false;
    if (replaced)
        m_container->reportDocumentEnded();
    deliverQueued();
    emit pageConnected();
}

void KxWebEngineBackend::deliverQueued()
{
    const QList<QueuedMessage> queued = std::exchange(m_queued, {});
    int dropped = 0;
    for (const QueuedMessage& entry : queued) {
        if (entry.token.isEmpty() || entry.token == m_token)
            sendToPage(entry.message);
        else
            ++dropped;
    }
    if (dropped)
        KxLoggerLite::writeWarning(
            QString::fromLatin1(kTag), QStringLiteral("%1 messages for a document that is gone dropped").arg(dropped));
}

void KxWebEngineBackend::onLoadStarted()
{
    // The page navigates by itself (a link, a script, a reload): until a document connects,
    // what is sent waits. The document itself may stay (an answer without content, a download).
    if (!m_loadPending)
        endReadiness();
}

void KxWebEngineBackend::documentGone(const QString& token)
{
    if (token.isEmpty() || token != m_token)
        return;
    endReadiness();
    m_container->reportDocumentEnded();
}

void KxWebEngineBackend::endReadiness()
{
    if (!m_pageReady)
        return;
    m_pageReady = false;
    emit pageDisconnected();
}
