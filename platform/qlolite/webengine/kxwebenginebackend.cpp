#include "qlolite/webengine/kxwebenginebackend.h"

#include "qlolite/jsconstants.h"
#include "qlolite/kxloggerlite.h"
#include "qlolite/kxwebviewcontainer.h"
#include "qlolite/webengine/kxwebenginebridge.h"
#include "qlolite/webengine/kxwebengineview.h"

#include <QFile>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QTimer>
#include <QWebEngineCookieStore>
#include <QJsonDocument>
#include <QJsonObject>
#include <QVBoxLayout>
#include <QWebChannel>
#include <QWebEnginePage>
#include <QWebEngineProfile>
#include <QWebEngineScript>
#include <QWebEngineScriptCollection>
#include <QWebEngineView>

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
        + readResource(QStringLiteral(":/qtwebchannel/qwebchannel.js")) + QStringLiteral("\n;\n")
        + readResource(QStringLiteral(":/pivra/webengine/pivrabridge.js")) + QStringLiteral("\n})();\n");
    return source;
}

qint64 callIdOf(const QString& callText)
{
    const QJsonValue id = QJsonDocument::fromJson(callText.toUtf8()).object().value(QStringLiteral("id"));
    return id.isDouble() ? static_cast<qint64>(id.toDouble()) : -1;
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
    , m_bridge(new KxWebEngineBridge)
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

    connect(m_bridge, &KxWebEngineBridge::callPosted, this, &KxWebEngineBackend::onCallPosted);
    connect(m_bridge, &KxWebEngineBridge::pageReady, this, &KxWebEngineBackend::onPageReady);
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
    if (!m_pageReady || !m_bridge) {
        if (m_queued.size() >= MaxQueuedMessages) {
            KxLoggerLite::writeWarning(
                QString::fromLatin1(kTag), QStringLiteral("page not connected, message dropped"));
            m_queued.removeFirst();
        }
        m_queued.append(message);
        return;
    }
    m_bridge->sendMessage(message.kind, message.callId, message.function, message.payload);
}

void KxWebEngineBackend::loadUrl(const QUrl& url)
{
    // Messages from now on belong to the new document; they wait until it connects.
    m_pageReady = false;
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

QWebEnginePage* KxWebEngineBackend::page() const
{
    return m_page;
}

bool KxWebEngineBackend::isPageReady() const
{
    return m_pageReady;
}

void KxWebEngineBackend::onCallPosted(const QString& callText)
{
    const bool answered = m_container->jsObject() != nullptr;
    m_container->postFromPage(callText);
    if (!answered) {
        // Nobody answers: the page's promise must not wait forever.
        QJsonObject result;
        result.insert(QString::fromLatin1(g_str_callstatus), QString::fromLatin1(g_str_error));
        result.insert(QString::fromLatin1(g_str_errormsg), QStringLiteral("no API object bound"));
        m_container->sendToPage({ KxPageMessage::Result, callIdOf(callText), QString(),
            QString::fromUtf8(QJsonDocument(result).toJson(QJsonDocument::Compact)) });
    }
}

void KxWebEngineBackend::onPageReady()
{
    m_pageReady = true;
    const QList<KxPageMessage> queued = std::exchange(m_queued, {});
    for (const KxPageMessage& message : queued)
        sendToPage(message);
}
