#include "qlolite/kxcommonwebwidget.h"

#include "plax/plaxdirs.h"
#include "qlolite/kcefcacheloadingwidget.h"
#include "qlolite/kxcommonjsapi.h"
#include "qlolite/kxloggerlite.h"
#include "qlolite/kxwebviewcontainer.h"

#include <QDir>
#include <QFile>
#include <QLayout>
#include <QStackedLayout>

namespace {

const char* const kTag = "KxCommonWebWidget";

QString builtInErrorPagePath()
{
    const QString folder = plax::dirs::root() + QStringLiteral("/qlolite/res");
    QDir().mkpath(folder);
    const QString path = folder + QStringLiteral("/error-net.html");
    if (!QFile::exists(path)) {
        QFile file(path);
        if (file.open(QIODevice::WriteOnly)) {
            file.write("<!DOCTYPE html><html><head><meta charset=\"utf-8\"><title>network error</title></head>"
                       "<body><h1>The page cannot be shown</h1></body></html>\n");
        }
    }
    return path;
}

} // namespace

KxCommonWebWidget::KxCommonWebWidget(QWidget* parent)
    : QWidget(parent)
{
}

KxCommonWebWidget::~KxCommonWebWidget()
{
    // The container goes first: it owns the API object and the browser, which may sit in the stack.
    delete m_container.data();
}

void KxCommonWebWidget::init(const QString& url, const QString&, bool, KxWebViewCefJsApiFlag flag)
{
    m_url = url;
    m_jsApiFlag = flag;
    if (!m_stack) {
        m_stack = new QStackedLayout(this);
        m_stack->setContentsMargins(0, 0, 0, 0);
        if (QWidget* waiting = createWaitingWidget()) {
            m_stack->addWidget(waiting);
            m_stack->setCurrentWidget(waiting);
        }
    }
    initWebView();
    loadWebView();
    adoptBrowserWidget();
}

int KxCommonWebWidget::webviewType() const
{
    return 0;
}

KxWebViewContainer* KxCommonWebWidget::container() const
{
    return m_container.data();
}

qlolite::KxCommonJsApi* KxCommonWebWidget::jsApi() const
{
    return m_jsApi.data();
}

QString KxCommonWebWidget::url() const
{
    return m_url;
}

QStackedLayout* KxCommonWebWidget::stackedLayout() const
{
    return m_stack;
}

void KxCommonWebWidget::setPageFlag(const QString& flag)
{
    m_pageFlag = flag;
}

QString KxCommonWebWidget::pageFlag() const
{
    return m_pageFlag;
}

bool KxCommonWebWidget::takeFocus() const
{
    return m_takeFocus;
}

void KxCommonWebWidget::setTakeFocus(bool take)
{
    m_takeFocus = take;
}

void KxCommonWebWidget::setNeedClone(bool needClone)
{
    m_needClone = needClone;
}

bool KxCommonWebWidget::needClone() const
{
    return m_needClone;
}

void KxCommonWebWidget::setDialogMode(bool on)
{
    m_dialogMode = on;
}

bool KxCommonWebWidget::isDialogMode() const
{
    return m_dialogMode;
}

bool KxCommonWebWidget::isCloseButtonHidden() const
{
    return m_closeButtonHidden;
}

void KxCommonWebWidget::closeWindow(int code)
{
    emit windowClosing(code);
    if (m_dialogMode)
        window()->close();
    else
        hide();
}

void KxCommonWebWidget::initWebView()
{
    if (m_container)
        return;
    m_container = new KxWebViewContainer(this);
    m_container->hide();
    m_jsApi = createJsApi(m_container, m_jsApiFlag);
    if (m_jsApi)
        m_jsApi->init();
    connect(m_container.data(), &KxWebViewContainer::browserCreated, this, &KxCommonWebWidget::adoptBrowserWidget);
    connect(m_container.data(), SIGNAL(browserCreated()), this, SLOT(onBrowserCreated()));
    connect(m_container.data(), SIGNAL(loadFinished(bool)), this, SLOT(onLoadedFinished(bool)));
    connect(
        m_container.data(), SIGNAL(loadFinishedWithCode(QUrl, int)), this, SLOT(onLoadedFinishedWithCode(QUrl, int)));
    connect(
        m_container.data(), SIGNAL(renderProcessTerminated(int)), this, SLOT(onCefRenderProcAbnormalTerminate(int)));
    connect(m_container.data(), SIGNAL(browserException(int)), this, SLOT(onBrowserException(int)));
    connect(m_container.data(), &KxWebViewContainer::browserWinMessage, this,
        [this](uint window, uint message, uint wp, uint lp) { cefWinMessage(window, message, wp, lp); });
}

void KxCommonWebWidget::loadWebView()
{
    if (m_container)
        m_container->createBrowser(m_url, 0, 0, QNetworkProxy(QNetworkProxy::DefaultProxy), QString(), QString());
}

QUrl KxCommonWebWidget::getErrorPage()
{
    return QUrl::fromLocalFile(builtInErrorPagePath());
}

QWidget* KxCommonWebWidget::createWaitingWidget()
{
    return new KCefCacheLoadingWidget(this, QString(), 0.0, true, false);
}

bool KxCommonWebWidget::eventFilter(QObject* watched, QEvent* event)
{
    if (m_filteredBrowser && watched == m_filteredBrowser.data() && webViewEventFilter(event))
        return true;
    return QWidget::eventFilter(watched, event);
}

bool KxCommonWebWidget::webViewEventFilter(QEvent*)
{
    return false;
}

void KxCommonWebWidget::cefWinMessage(uint, uint, uint, uint) { }

void KxCommonWebWidget::onKeyBoardEvent(int, int, int) { }

void KxCommonWebWidget::onWebLoadFinished()
{
    if (!m_stack || !m_container)
        return;
    if (QWidget* browser = m_container->browserWidget()) {
        if (m_stack->indexOf(browser) >= 0)
            m_stack->setCurrentWidget(browser);
    }
}

void KxCommonWebWidget::onHideCloseBtn()
{
    m_closeButtonHidden = true;
    emit closeButtonHidden();
}

void KxCommonWebWidget::onBrowserCreated()
{
    if (m_container)
        m_container->loadURL(QUrl(m_url));
}

void KxCommonWebWidget::onLoadedFinished(bool ok)
{
    if (!ok || !m_stack || !m_container)
        return;
    if (QWidget* browser = m_container->browserWidget())
        m_stack->setCurrentWidget(browser);
}

void KxCommonWebWidget::onBrowserException(int code)
{
    KxLoggerLite::writeWarning(QString::fromLatin1(kTag), QStringLiteral("browser exception %1").arg(code));
}

void KxCommonWebWidget::onLoadedFinishedWithCode(const QUrl&, int) { }

void KxCommonWebWidget::onCefRenderProcAbnormalTerminate(int type)
{
    KxLoggerLite::writeWarning(QString::fromLatin1(kTag), QStringLiteral("render process ended: %1").arg(type));
}

void KxCommonWebWidget::adoptBrowserWidget()
{
    if (!m_stack || !m_container)
        return;
    QWidget* browser = m_container->browserWidget();
    if (browser && browser != m_filteredBrowser.data()) {
        browser->installEventFilter(this);
        m_filteredBrowser = browser;
    }
    if (!browser || m_stack->indexOf(browser) >= 0)
        return;
    // The browser is shown in this widget's stack, not inside the hidden container.
    if (QLayout* layout = m_container->layout())
        layout->removeWidget(browser);
    m_stack->addWidget(browser);
}
