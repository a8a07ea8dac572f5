#include "jsapi/kpivracommonjsapi.h"

#include "base/ikpivrabatchdownload.h"
#include "base/ikpivracorelite.h"
#include "base/ikpivrashellthemestylehelper.h"
#include "base/kmoduleutils.h"
#include "base/kpivrabaselib.h"
#include "base/kpivracorelitelib.h"
#include "base/kpivrautils.h"
#include "coreapp/kcoreapplication.h"
#include "coreapp/kuserinfonotifier.h"
#include "jsapi/handlers/kpivrajsutilhandler.h"
#include "jsapi/pageanswer.h"
#include "qlolite/jsconstants.h"
#include "qlolite/jsonhelper.h"
#include "qlolite/kxwebviewcontainer.h"
#include "qlolite/kxwebviewjscontext.h"

#include <QJsonDocument>
#include <QJsonObject>
#include <QMetaObject>
#include <QWidget>

namespace {

const QStringList kCoreLiteHandlerNames = {
    QStringLiteral("common.payment"),
    QStringLiteral("common.event"),
    QStringLiteral("common.plugin"),
    QStringLiteral("pivra.vesk.ai"),
};

void registerMetaTypesOnce()
{
    static const bool registered = [] {
        qRegisterMetaType<ResourceInfo>("ResourceInfo");
        qRegisterMetaType<ApplyResultInfo>("ApplyResultInfo");
        qRegisterMetaType<KPivraBatchDownloadParam>("KPivraBatchDownloadParam");
        qRegisterMetaType<pivra::FunctionError>("pivra::FunctionError");
        kpivraresnetwork::registerMetaTypes();
        return true;
    }();
    Q_UNUSED(registered)
}

} // namespace

KPivraCommonJsApi::KPivraCommonJsApi(KxWebViewContainer* container, QWidget* host)
    : qlolite::KxCommonJsApi(container)
    , m_hostWidget(host)
{
    registerMetaTypesOnce();
    // What a document set up ends with it: its push function and the event streams it opened.
    if (container) {
        connect(container, &KxWebViewContainer::documentEnded, this, &KPivraCommonJsApi::forgetPushHandler);
        connect(container, &KxWebViewContainer::documentEnded, this, &KPivraCommonJsApi::closeEventStreams);
    }
    if (KCoreApplication* app = KCoreApplication::instance()) {
        if (KUserInfoNotifier* notifier = app->userInfoNotifier())
            connect(notifier, &KUserInfoNotifier::userInfoChange, this, &KPivraCommonJsApi::onUserInfoChange);
    }
    if (IKPivraBatchDownload* batch = getPivraBatchDownload()) {
        batch->connectDownloadSuccess(this, "1onResDownloadSuccess(const QString&)", 0);
        batch->connectDownloadError(this, "1onResDownloadError(const QString&, DownloadFailInfo)", 0);
        batch->connectDownloadProgress(this, "1onUpdateResDownloadProgress(const QString&, int)", 0);
    }
}

KPivraCommonJsApi::~KPivraCommonJsApi()
{
    closeEventStreams();
}

void KPivraCommonJsApi::init()
{
    const QString skinConfigPath = getSkinConfigPath();
    if (IKPivraCoreLite* coreLite = getPivraCoreLite()) {
        if (IKPivraShellThemeStyleHelper* theme = coreLite->shellThemeStyleHelper())
            theme->initThemeStyle(getModuleName(), skinConfigPath);
    }
    qlolite::KxCommonJsApi::init();
}

void KPivraCommonJsApi::initHandlers()
{
    KxWebViewAsynJSObject::initHandlers();
    initPivraResourceHandler();
    if (IKPivraCoreLite* coreLite = getPivraCoreLite()) {
        for (const QString& name : kCoreLiteHandlerNames)
            setHandler(name, coreLite->createHandler(name, this, this));
    }
}

QWidget* KPivraCommonJsApi::createNewUrlWidget(const QString&, const QVariantMap&)
{
    return nullptr;
}

QString KPivraCommonJsApi::getLocalStoragePath()
{
    return KPivraUtils::localStorageDbPath(getModuleName());
}

QString KPivraCommonJsApi::getSkinConfigPath()
{
    return QString();
}

void KPivraCommonJsApi::CallbackToJS(const QString& callback, const QString& json, bool flag)
{
    callbackToJS(callback, json, flag);
}

QWidget* KPivraCommonJsApi::GetHostWidget()
{
    return hostWidget();
}

QString KPivraCommonJsApi::GetModuleName()
{
    return getModuleName();
}

void KPivraCommonJsApi::NotifyJsHidePreview()
{
    notifyJsHidePreview();
}

QWidget* KPivraCommonJsApi::hostWidget() const
{
    return m_hostWidget.data();
}

void KPivraCommonJsApi::ensureNotifyJsActionAndData(const QString& action, const QString& data)
{
    if (hasPushHandler())
        notifyJsActionAndDataObject(action, data);
    else
        pendingPushes.append({ action, data });
}

void KPivraCommonJsApi::notifyJsActionAndDataObject(const QString& action, const QString& data)
{
    const QJsonDocument doc = QJsonDocument::fromJson(data.toUtf8());
    QJsonObject message;
    message.insert(QStringLiteral("action"), action);
    message.insert(QStringLiteral("params"), doc.isObject() ? doc.object() : QJsonObject());
    if (!hasPushHandler())
        return;
    const DocumentScope scope(this, m_pushDocument);
    callbackToJS(pushUIEventHandler, JsonHelper::convertQJsonToString(message), true);
}

bool KPivraCommonJsApi::hasPushHandler()
{
    if (pushUIEventHandler.isEmpty())
        return false;
    const KxWebViewContainer* container = webViewContainer();
    if (container && !m_pushDocument.isEmpty() && m_pushDocument != container->currentDocument()) {
        forgetPushHandler();
        return false;
    }
    return true;
}

void KPivraCommonJsApi::forgetPushHandler()
{
    // Pushes wait for the next document to register its own function.
    pushHandlerRegistered = false;
    pushUIEventHandler.clear();
    m_pushDocument.clear();
}

void KPivraCommonJsApi::notifyCallback(const QString& callback, const QVariantMap& map)
{
    QVariantMap answer;
    answer.insert(QStringLiteral("callstatus"), QStringLiteral("ok"));
    answer.insert(QStringLiteral("result"), map);
    callbackToJS(callback, JsonHelper::variantMapSerialize(answer), true);
}

void KPivraCommonJsApi::notifyJsHidePreview() { }

QString KPivraCommonJsApi::getModuleName()
{
    return QStringLiteral("pivra");
}

QString KPivraCommonJsApi::getModuleVersion()
{
    return pivraModuleVersion();
}

QString KPivraCommonJsApi::getFeedBackUrl()
{
    return QString();
}

void KPivraCommonJsApi::insertOnlineResource(const ResourceInfo&) { }

void KPivraCommonJsApi::beforeOpenPivraResourceShop() { }

IKPivraResourceHandler* KPivraCommonJsApi::getResourceHandler(const QString& resType)
{
    IKPivraCoreLite* coreLite = getPivraCoreLite();
    return coreLite ? coreLite->resourceHandler(resType) : nullptr;
}

void KPivraCommonJsApi::registDone()
{
    while (!pendingPushes.isEmpty()) {
        const QPair<QString, QString> push = pendingPushes.takeFirst();
        notifyJsActionAndDataObject(push.first, push.second);
    }
}

void KPivraCommonJsApi::beforeApplyLocalRes(const ResourceInfo&) { }

void KPivraCommonJsApi::beforeDownloadAndApplyOnlineRes(const QVariantMap&) { }

void KPivraCommonJsApi::afterDownloadAndApplyOnlineRes(const ResourceInfo&) { }

bool KPivraCommonJsApi::getDownloadResData(const QVariantMap&, KPivraBatchDownloadParam&)
{
    return false;
}

void KPivraCommonJsApi::publishMsg(pivra::FunctionError, const QString&) { }

void KPivraCommonJsApi::registPushUIEventHandler(KxWebViewJSContext& ctx)
{
    const QVariantMap args = parseContextArgs(ctx);
    const QString handler = args.value(QStringLiteral("handler")).toString();
    if (args.isEmpty() || handler.isEmpty())
        return;
    // A name the page could not be called by would spend the queued notifications on nothing.
    if (!isValidFunctionName(handler)) {
        pageanswer::setError(ctx, "invalid handler name");
        return;
    }
    pushHandlerRegistered = true;
    pushUIEventHandler = handler;
    m_pushDocument = ctx.document();
    registDone();
}

void KPivraCommonJsApi::forwardToHoverHandler(const char* method, KxWebViewJSContext& ctx)
{
    KxWebViewJSApiHandler* handler = findHandler(QStringLiteral("common.hoverhandler.")).second;
    if (!handler)
        return;
    QMetaObject::invokeMethod(handler, method, Qt::DirectConnection, QGenericArgument("KxWebViewJSContext&", &ctx));
}

void KPivraCommonJsApi::showHoverPreview(KxWebViewJSContext& ctx)
{
    forwardToHoverHandler("showHoverPreview", ctx);
}

void KPivraCommonJsApi::hideHoverPreview(KxWebViewJSContext& ctx)
{
    forwardToHoverHandler("hideHoverPreview", ctx);
}

void KPivraCommonJsApi::getHoverPreviewStatus(KxWebViewJSContext& ctx)
{
    forwardToHoverHandler("getHoverPreviewStatus", ctx);
}

void KPivraCommonJsApi::getMatchParams(KxWebViewJSContext& ctx)
{
    pageanswer::setError(ctx, "not support.");
}

void KPivraCommonJsApi::dispatchMethod(KxWebViewJSContext&) { }

void KPivraCommonJsApi::showUserInfoTips(KxWebViewJSContext&) { }

KPivraJsUtilHandler* KPivraCommonJsApi::pivraUtilHandler() const
{
    return qobject_cast<KPivraJsUtilHandler*>(findHandler(QStringLiteral("pivra.util.")).second);
}
