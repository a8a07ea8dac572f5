#include "qlolite/kxheadlessbackend.h"

#include "control/webviewcontrol.h"
#include "qlolite/kxheadlessbrowserwidget.h"
#include "qlolite/kxwebviewcontainer.h"

#include <QTimer>

KxHeadlessBackend::KxHeadlessBackend(KxWebViewContainer* container)
    : m_container(container)
{
}

KxHeadlessBackend::~KxHeadlessBackend()
{
    delete m_browser.data();
}

void KxHeadlessBackend::sendToPage(const KxPageMessage&) { }

void KxHeadlessBackend::loadUrl(const QUrl& url)
{
    startDocument();
    m_url = url;
    m_errorMessage.clear();
    if (auto* browser = qobject_cast<KxHeadlessBrowserWidget*>(m_browser.data()))
        browser->setUrl(url);
    scheduleLoadReport(false);
}

QUrl KxHeadlessBackend::currentUrl() const
{
    return m_url;
}

QWidget* KxHeadlessBackend::browserWidget()
{
    return m_browser.data();
}

QString KxHeadlessBackend::currentDocument() const
{
    return QStringLiteral("headless-%1").arg(m_document);
}

void KxHeadlessBackend::createBrowser(const KxBrowserSettings& settings)
{
    if (!m_browser)
        m_browser = new KxHeadlessBrowserWidget(m_container);
    startDocument();
    m_url = settings.url;
    m_errorMessage.clear();
    static_cast<KxHeadlessBrowserWidget*>(m_browser.data())->setUrl(m_url);
    scheduleLoadReport(true);
}

void KxHeadlessBackend::startDocument()
{
    ++m_document;
    if (m_container)
        m_container->reportDocumentEnded();
}

void KxHeadlessBackend::setCookie(const QUrl&, const QNetworkCookie& cookie, std::function<void(bool)> done)
{
    for (int i = m_cookies.size() - 1; i >= 0; --i) {
        if (m_cookies[i].hasSameIdentifier(cookie))
            m_cookies.removeAt(i);
    }
    m_cookies.append(cookie);
    if (done && m_container)
        QTimer::singleShot(0, m_container, [done] { done(true); });
}

void KxHeadlessBackend::deleteCookie(const QUrl&, const QString& name, std::function<void(bool)> done)
{
    for (int i = m_cookies.size() - 1; i >= 0; --i) {
        if (m_cookies[i].name() == name.toUtf8())
            m_cookies.removeAt(i);
    }
    if (done && m_container)
        QTimer::singleShot(0, m_container, [done] { done(true); });
}

QString KxHeadlessBackend::currentErrorMessage() const
{
    return m_errorMessage;
}

QList<QNetworkCookie> KxHeadlessBackend::cookies() const
{
    return m_cookies;
}

void KxHeadlessBackend::scheduleLoadReport(bool reportCreation)
{
    if (!m_container)
        return;
    // A newer load replaces the one under way, whose result is then never reported.
    const quint64 generation = ++m_loadGeneration;
    const QUrl url = m_url;
    KxWebViewContainer* container = m_container;
    QTimer::singleShot(0, container, [this, container, generation, url, reportCreation] {
        QPointer<KxWebViewContainer> guard(container);
        if (reportCreation)
            container->reportBrowserCreated();
        if (!guard || generation != m_loadGeneration)
            return;
        const control::HeadlessLoadResult result = control::headlessLoadResult(url.toString());
        if (!result.report)
            return;
        m_errorMessage = result.ok ? QString() : result.errorMessage;
        container->reportLoadFinished(url, result.ok, result.httpCode);
    });
}
