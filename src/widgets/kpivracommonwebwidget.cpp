#include "widgets/kpivracommonwebwidget.h"

#include "base/ikpivraaccount.h"
#include "base/ikpivracorelite.h"
#include "base/ikpivrauserinfo.h"
#include "base/kclock.h"
#include "base/klogtags.h"
#include "base/kmoduleutils.h"
#include "base/kpivrabaselib.h"
#include "base/kpivracorelitelib.h"
#include "base/kpivrautils.h"
#include "base/kprocessstate.h"
#include "plax/plaxdirs.h"
#include "plax/plaxi18n.h"
#include "plax/plaxproduct.h"
#include "qlolite/jsonhelper.h"
#include "qlolite/kcefcacheloadingwidget.h"
#include "qlolite/kdcinfoc.h"
#include "qlolite/kliteskeletonwaitingwidgetbase.h"
#include "qlolite/kskin.h"
#include "qlolite/kxcommonjsapi.h"
#include "qlolite/kxloggerlite.h"
#include "qlolite/kxnamedobjectinjector.h"
#include "qlolite/kxqlojscore.h"
#include "qlolite/kxwebviewcontainer.h"
#include "qlolite/kxwebviewhost.h"

#include <QCoreApplication>
#include <QDateTime>
#include <QDir>
#include <QEvent>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QNetworkCookie>
#include <QNetworkProxy>
#include <QStackedLayout>

namespace {

const char kModuleAnchor = 0;

QString libraryModuleName()
{
    return plax::dirs::getModuleName(&kModuleAnchor);
}

IKPivraAccount* pivraAccount()
{
    IKPivraCoreLite* coreLite = getPivraCoreLite();
    return coreLite ? coreLite->account() : nullptr;
}

bool hasSignal(const QObject* object, const char* signature)
{
    return object && object->metaObject()->indexOfSignal(QMetaObject::normalizedSignature(signature)) >= 0;
}

QString pivraWebCacheDir()
{
    static const QString product = [] {
        const QString value = plax::orvix::value(QStringLiteral("PluginPlatformProductName"), QStringLiteral("value"));
        return value.isEmpty() ? QStringLiteral("vym") : value;
    }();
    const QString folder = plax::dirs::morvaneHome() + QLatin1Char('/') + product + QStringLiteral("/addons/data/")
        + QStringLiteral("win-i386");
    QDir().mkpath(folder);
    const QString cacheDir = QDir::toNativeSeparators(folder + QDir::separator() + QStringLiteral("pivras"));
    QDir().mkpath(cacheDir);
    return cacheDir;
}

// The localised error page below "<folder of the module>/mui/", or an empty URL.
QUrl localisedErrorPage(const QString& moduleName)
{
    const QString folder = QFileInfo(GetModulePath(moduleName)).absolutePath() + QStringLiteral("/mui/");
    const QStringList paths
        = plax::i18n::getFilePaths(folder, QStringLiteral("res/web/common/error-net.html"), QString());
    if (paths.isEmpty() || paths.first().isEmpty())
        return QUrl();
    return QUrl::fromLocalFile(QDir::fromNativeSeparators(paths.first()));
}

// Set by the first showWebWidget of the process, whatever that call posts.
bool g_firstShowDone = false;
[[maybe_unused]] const bool g_resetRegistered = (KProcessState::registerReset([] { g_firstShowDone = false; }), true);

} // namespace

KPivraCommonWebWidget::KPivraCommonWebWidget(QWidget* parent, const QString& name, pivra::base::KPivraWidgetType type)
    : KxCommonWebWidget(parent)
    , m_widgetType(type)
    , m_name(name)
    , loadStartMs(KClock::nowMs())
    , m_profiler(name)
{
    bool ok = false;
    const QVariant timeout = plax::dunq::value(QStringLiteral("vymoffice/plugins/webwidget/timeout"));
    const int value = timeout.toInt(&ok);
    timeoutMs = timeout.isValid() && ok ? value : 20000;

    setPageFlag(QStringLiteral("PivraPage"));
    setProperty("qtspyName", QStringLiteral("PivraCommonWebWidget"));

    if (QCoreApplication* app = QCoreApplication::instance()) {
        if (KSkin* skin = app->findChild<KSkin*>())
            connect(skin, &KSkin::skinChanged, this, &KPivraCommonWebWidget::onSkinChanged, Qt::UniqueConnection);
    }
    if (IKPivraUserInfo* userInfo = getPivraUserInfo())
        userInfo->addUserInfoListener(libraryModuleName(), this);
    if (IKPivraAccount* account = pivraAccount())
        account->watchAccountChange(this, "1updateCookies()");
}

KPivraCommonWebWidget::~KPivraCommonWebWidget()
{
    if (IKPivraUserInfo* userInfo = getPivraUserInfo())
        userInfo->removeUserInfoListener(this);
    delayedClosures.clear();
}

void KPivraCommonWebWidget::init(const QString& url, const QString& appid, bool needClone, KxWebViewCefJsApiFlag flag)
{
    m_appid = appid;
    loadStartMs = KClock::nowMs();
    m_profiler.cefCreateStart();
    startLoadMonitor();
    logWebWidgetInfo(QStringLiteral("[%1] init appid: %2, url: %3").arg(m_name, appid, url));
    KxCommonWebWidget::init(url, appid, needClone, flag);
}

bool KPivraCommonWebWidget::isInPivraEmbedQhPanel() const
{
    return false;
}

pivra::base::KPivraWidgetType KPivraCommonWebWidget::widgetType()
{
    return m_widgetType;
}

QString KPivraCommonWebWidget::getMainUrl()
{
    return url();
}

QString KPivraCommonWebWidget::getCookiePath()
{
    return QString();
}

void KPivraCommonWebWidget::initWebView()
{
    KxCommonWebWidget::initWebView();
    QObject* api = jsApi();
    // Connected by signature: any API object with these signals will do.
    if (hasSignal(api, "sig_notifyWebPerfCollect()"))
        connect(api, SIGNAL(sig_notifyWebPerfCollect()), this, SLOT(onNotifyWebPerfCollect()), Qt::UniqueConnection);
    if (hasSignal(api, "sig_queryUserAccountInfoState()"))
        connect(api, SIGNAL(sig_queryUserAccountInfoState()), this, SLOT(onQueryUserAccountInfoState()),
            Qt::UniqueConnection);
}

void KPivraCommonWebWidget::loadWebView()
{
    KxWebViewContainer* view = container();
    if (!view)
        return;
    const QNetworkProxy proxy(QNetworkProxy::DefaultProxy, QString(), 0, QString(), QString());
    view->createBrowser(getMainUrl(), 1, 1, proxy, pivraWebCacheDir(), getCookiePath());
    if (QWidget* browser = view->browserWidget()) {
        browser->setProperty("EnableMouseDownEditMenu", true);
        browser->setProperty("ResetCocoaMenuBar", true);
    }
}

void KPivraCommonWebWidget::onBrowserCreated()
{
    logWebWidgetInfo(QStringLiteral("[%1] onBrowserCreated").arg(m_name));
    KxWebViewHost::instance()->addInstance(pageFlag(), container(), QString());
    if (container()) {
        if (!errorPageMode) {
            m_profiler.cefCreateDone();
        } else {
            showTransit();
            startLoadMonitor();
            KxCommonWebWidget::onBrowserCreated();
            errorPageMode = false;
            m_profiler.cefLoadStart();
        }
    }
    updateCookies();
}

void KPivraCommonWebWidget::loadMainPage()
{
    logWebWidgetInfo(QStringLiteral("[%1] loadMainPage").arg(m_name));
    KxWebViewContainer* view = container();
    if (!view)
        return;
    if (takeFocus())
        view->setFocusPolicy(0);
    view->loadURL(QUrl(url(), QUrl::TolerantMode));
}

void KPivraCommonWebWidget::onLoadedFinished(bool ok)
{
    KxWebViewContainer* view = container();
    const QString message = view ? view->getCurrentErrorMessage() : QString();
    logWebWidgetInfo(QStringLiteral("[%1] onLoadedFinished status: %2, message: %3")
                         .arg(m_name, QString::number(ok ? 1 : 0), message));
    m_profiler.cefLoadDone();
    if (!ok)
        m_profiler.webLoadFailed(message);
    if (!errorPageMode) {
        if (!ok && view)
            loadErrorPage();
    } else if (ok) {
        showWebWidget();
    } else if (view) {
        KxLoggerLite::writeInfo(pivra::logtag::commonWebWidget, QStringLiteral("load error page failed."));
    }
}

void KPivraCommonWebWidget::onLoadedFinishedWithCode(const QUrl& pageUrl, int code)
{
    logWebWidgetInfo(QStringLiteral("[%1] onLoadedFinishedWithCode code: %2 url: %3")
                         .arg(m_name, QString::number(code), pageUrl.toString()));
    KxWebViewContainer* view = container();
    if (!view || pageUrl.toString() != view->currentUrl().toString() || errorPageMode)
        return;
    if (code == 404 || code == 302 || code == 503) {
        m_profiler.webLoadFailed(QStringLiteral("error code: %1").arg(code));
        loadErrorPage();
    }
}

void KPivraCommonWebWidget::onLoadedTimeout()
{
    logWebWidgetInfo(QStringLiteral("[%1] onLoadedTimeout timeout: %2ms, url: %3, status: %4")
                         .arg(m_name, QString::number(timeoutMs), url(),
                             pageReady ? QStringLiteral("ready") : QStringLiteral("loading")));
    m_profiler.webLoadFailed(QStringLiteral("timeout %1").arg(timeoutMs));
    loadErrorPage();
}

void KPivraCommonWebWidget::onCefRenderProcAbnormalTerminate(int type)
{
    m_profiler.webLoadFailed(QStringLiteral("cef render error"));
    logWebWidgetInfo(QStringLiteral("[%1] onCefRenderProcAbnormalTerminate type: %2").arg(m_name).arg(type));
    loadErrorPage();
}

void KPivraCommonWebWidget::onBrowserException(int code)
{
    m_profiler.webLoadFailed(QStringLiteral("cef browser error"));
    KxCommonWebWidget::onBrowserException(code);
}

void KPivraCommonWebWidget::loadErrorPage()
{
    logWebWidgetInfo(QStringLiteral("[%1] loadErrorPage").arg(m_name));
    stopLoadMonitor();
    if (KxWebViewContainer* view = container()) {
        view->loadURL(getErrorPage());
        disconnect(view, SIGNAL(loadFinished(bool)), this, SLOT(onLoadedFinished(bool)));
        // Unique: a second failure while the error page loads must not show it twice.
        connect(view, SIGNAL(loadFinished(bool)), this, SLOT(onErrorPageLoadedFinished(bool)), Qt::UniqueConnection);
    }
    errorPageMode = true;
}

QUrl KPivraCommonWebWidget::getErrorPage()
{
    QUrl page = localisedErrorPage(QStringLiteral("kpivracore"));
    // The store's library is loaded as "kpivracorelite"; its folder holds the page where no
    // "kpivracore" is installed.
    if (page.isEmpty())
        page = localisedErrorPage(QStringLiteral("kpivracorelite"));
    return page.isEmpty() ? KxCommonWebWidget::getErrorPage() : page;
}

void KPivraCommonWebWidget::onErrorPageLoadedFinished(bool ok)
{
    if (!ok)
        return;
    // A receiver of loadFinished may delete this widget.
    QPointer<KPivraCommonWebWidget> self(this);
    showWebWidget();
    if (!self)
        return;
    if (KxWebViewContainer* view = container()) {
        connect(view, SIGNAL(loadFinished(bool)), this, SLOT(onLoadedFinished(bool)), Qt::UniqueConnection);
        disconnect(view, SIGNAL(loadFinished(bool)), this, SLOT(onErrorPageLoadedFinished(bool)));
    }
}

void KPivraCommonWebWidget::showWebWidget()
{
    logWebWidgetInfo(QStringLiteral("[%1] showWebWidget").arg(m_name));
    if (!g_firstShowDone) {
        g_firstShowDone = true;
        const QVariant startLoadTime = property("startLoadTime");
        if (startLoadTime.isValid() && startLoadTime.toULongLong() != 0 && KDcInfoC::instance()) {
            const qint64 now = KClock::nowMs();
            QHash<QString, QString> params;
            params.insert(QStringLiteral("plugin_name"), m_name);
            params.insert(QStringLiteral("plugin_pageload"), QString::number(now - loadStartMs));
            params.insert(QStringLiteral("contain_download"), property("needDownload").toString());
            params.insert(QStringLiteral("plugin_total"),
                QString::number(now - static_cast<qint64>(startLoadTime.toULongLong())));
            params.insert(QStringLiteral("version"), QStringLiteral("1.0"));
            KPivraUtils::postEvent(QStringLiteral("pivra_common_plugin_show"), params, 0, 0, 1);
            setProperty("startLoadTime", QVariant());
        }
    }
    if (!errorPageMode)
        m_profiler.webLoadDone();
    QStackedLayout* stack = qobject_cast<QStackedLayout*>(layout());
    KxWebViewContainer* view = container();
    if (stack && view && view->browserWidget())
        stack->setCurrentWidget(view->browserWidget());
    pageReady = true;
    QPointer<KPivraCommonWebWidget> self(this);
    runDelayClosure();
    if (!self)
        return;
    stopLoadMonitor();
    emit loadFinished(true);
}

void KPivraCommonWebWidget::showTransit()
{
    QStackedLayout* stack = qobject_cast<QStackedLayout*>(layout());
    if (stack && waitingWidget)
        stack->setCurrentWidget(waitingWidget);
}

void KPivraCommonWebWidget::OnBackGround()
{
    errorPageMode = false;
    pageReady = false;
    showTransit();
}

QWidget* KPivraCommonWebWidget::createWaitingWidget()
{
    auto* widget = new KCefCacheLoadingWidget(this, QString(), 0.0, true, false);
    waitingWidget = widget;
    widget->installEventFilter(this);
    loadStartMs = KClock::nowMs();
    return widget;
}

bool KPivraCommonWebWidget::eventFilter(QObject* watched, QEvent* event)
{
    if (KDcInfoC::instance() && event->type() == QEvent::Hide && waitingWidget && watched == waitingWidget) {
        QHash<QString, QString> params;
        params.insert(QStringLiteral("plugin_name"), m_name);
        params.insert(QStringLiteral("time"), QString::number(KClock::nowMs() - loadStartMs));
        // The waiting widget also goes when the error page replaces the page: that is no success.
        params.insert(QStringLiteral("result"), errorPageMode ? QStringLiteral("fail") : QStringLiteral("success"));
        params.insert(QStringLiteral("version"), QStringLiteral("2.0"));
        KPivraUtils::postEvent(QStringLiteral("pivra_common_plugin_load"), params, 0, 0, 1);
        waitingWidget->removeEventFilter(this);
    }
    return KxCommonWebWidget::eventFilter(watched, event);
}

void KPivraCommonWebWidget::callbackToJS(QString callback, QString data, bool flag)
{
    QPointer<KPivraCommonWebWidget> guard(this);
    auto closure = [guard, callback, data, flag] {
        if (!guard)
            return;
        if (qlolite::KxCommonJsApi* api = guard->jsApi())
            api->callbackToJS(callback, data, flag);
    };
    if (pageReady)
        closure();
    else
        delayedClosures.push_back(closure);
}

// cppcheck-suppress passedByValue ; the published slot takes its texts by value
void KPivraCommonWebWidget::callbackToJS(QString callback, QString data)
{
    callbackToJS(callback, data, true);
}

// cppcheck-suppress passedByValue ; the published slot takes its texts by value
void KPivraCommonWebWidget::callbackToJS(QString callback, QVariantMap map)
{
    if (!jsApi())
        return;
    callbackToJS(callback, qlolite::KxCommonJsApi::formatResult(QVariant(map)), true);
}

void KPivraCommonWebWidget::callOnLoadFinish(std::function<void()> closure)
{
    if (!closure)
        return;
    if (pageReady)
        closure();
    else
        delayedClosures.push_back(std::move(closure));
}

void KPivraCommonWebWidget::runDelayClosure()
{
    // Each closure leaves the queue before it runs: one that makes the page ready again drains the
    // rest itself instead of running itself once more.
    QPointer<KPivraCommonWebWidget> self(this);
    while (!delayedClosures.empty()) {
        std::function<void()> closure = std::move(delayedClosures.front());
        delayedClosures.pop_front();
        closure();
        if (!self)
            return;
    }
}

void KPivraCommonWebWidget::onScriptReady()
{
    logWebWidgetInfo(QStringLiteral("[%1] onScriptReady").arg(m_name));
    m_profiler.scriptLoadDone();
    pageReady = true;
    runDelayClosure();
}

void KPivraCommonWebWidget::onNotifyWebPerfCollect()
{
    m_profiler.scriptLoadDone();
}

void KPivraCommonWebWidget::onQueryUserAccountInfoState()
{
    if (IKPivraUserInfo* userInfo = getPivraUserInfo())
        userInfo->addUserInfoListener(libraryModuleName(), this);
}

void KPivraCommonWebWidget::NotifyDisplay()
{
    if (pageReady)
        callbackToJS(QStringLiteral("notifyDisplay"), QString(), true);
}

int KPivraCommonWebWidget::GetWidgetType()
{
    return static_cast<int>(m_widgetType);
}

void KPivraCommonWebWidget::setWidgetType(pivra::base::KPivraWidgetType type)
{
    m_widgetType = type;
}

void KPivraCommonWebWidget::onSkinChanged()
{
    if (qlolite::KxCommonJsApi* api = jsApi())
        api->callbackToJS(QStringLiteral("onSkinChanged"), QString(), true);
    if (auto* skeleton = qobject_cast<KLiteSkeletonWaitingWidgetBase*>(waitingWidget.data()))
        skeleton->refreshSkin();
}

void KPivraCommonWebWidget::allInfoUpdate(const QVariantMap& info)
{
    QJsonObject object;
    object.insert(QStringLiteral("callstatus"), QStringLiteral("ok"));
    object.insert(QStringLiteral("result"), QJsonObject::fromVariantMap(info));
    callbackToJS(QStringLiteral("onAllInfoUpdate"), JsonHelper::convertQJsonToString(object), true);
    // The map holds the user's data: the log gets its keys only.
    const QString keys
        = QString::fromUtf8(QJsonDocument(QJsonArray::fromStringList(info.keys())).toJson(QJsonDocument::Compact));
    KxLoggerLite::writeInfo(libraryModuleName(),
        QStringLiteral("KPivraCommonWebWidget::onAllInfoUpdate callback to js") + QLatin1Char(' ') + keys);
}

// cppcheck-suppress passedByValue ; the published slot takes its texts by value
void KPivraCommonWebWidget::injectJsObject(QString objectName, QVariantMap map)
{
    if (objectName.isEmpty() || map.isEmpty())
        return;
    KxQLOJSCore* core = GetQLOJSCore();
    KxNamedObjectInjector* injector = core ? core->namedObjectInjector() : nullptr;
    if (!injector)
        return;
    for (auto it = map.cbegin(); it != map.cend(); ++it) {
        injector->setObjectValue(it.key(),
            QStringLiteral("%1=%2").arg(it.key(), JsonHelper::convertVariantToString(it.value())), objectName,
            QStringLiteral("top"), QStringLiteral("false"));
    }
    injector->release();
}

void KPivraCommonWebWidget::setLoadInfo(const QVariantMap& info)
{
    for (auto it = info.cbegin(); it != info.cend(); ++it)
        setProperty(it.key().toLatin1().constData(), it.value());
}

void KPivraCommonWebWidget::updateCookies()
{
    addCookies(QStringLiteral("home"));
}

void KPivraCommonWebWidget::addCookies(const QString& domainName)
{
    if (domainName.isEmpty())
        return;
    IKPivraAccount* account = pivraAccount();
    KxWebViewContainer* view = container();
    if (!account || !account->isLoggedIn() || !view)
        return;
    const QString urlText = KPivraUtils::domainUrl(domainName);
    if (urlText.isEmpty())
        return;
    const QString domain = KPivraUtils::cookieDomain(urlText);
    if (domain.isEmpty())
        return;
    const QUrl cookieUrl(urlText);
    // The scheme decides, in any letter case.
    const bool secure = cookieUrl.scheme().compare(QLatin1String("https"), Qt::CaseInsensitive) == 0;
    const QDateTime expiration = QDateTime::fromMSecsSinceEpoch(KClock::nowMs()).addDays(7);
    const QStringList parts = account->loginCookieText().split(QLatin1Char(';'), Qt::KeepEmptyParts);
    for (const QString& part : parts) {
        const int equals = part.indexOf(QLatin1Char('='));
        if (equals < 0)
            continue;
        const QString name = part.left(equals);
        const QString value = part.mid(equals + 1);
        if (name.isEmpty() || value.isEmpty())
            continue;
        QNetworkCookie cookie(name.toUtf8(), value.toUtf8());
        cookie.setExpirationDate(expiration);
        cookie.setDomain(domain);
        cookie.setPath(QStringLiteral("/"));
        cookie.setHttpOnly(true);
        cookie.setSecure(secure);
        view->deleteCookie(cookieUrl, name, {});
        view->setCookie(cookieUrl, cookie, {});
    }
}

void KPivraCommonWebWidget::startLoadMonitor() { }

void KPivraCommonWebWidget::stopLoadMonitor() { }

void KPivraCommonWebWidget::logWebWidgetInfo(const QString& text) const
{
    KxLoggerLite::writeInfo(pivra::logtag::commonWebWidget, text);
}
