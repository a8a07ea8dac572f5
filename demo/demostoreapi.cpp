#include "demostoreapi.h"

#include "coreapp/kcoreapplication.h"
#include "coreapp/kdomainmgr.h"
#include "qlolite/jsconstants.h"
#include "qlolite/jsonhelper.h"
#include "qlolite/kxwebviewcontainer.h"
#include "qlolite/kxwebviewjscontext.h"

#include <QPointer>
#include <QTimer>
#include <QUrl>

namespace {

constexpr int kLaterDelayMs = 200;

QString stringParam(const KxWebViewJSContext& ctx, const char* key)
{
    const Json::Value& params = ctx.params();
    if (!params.isObject() || !params[key].isString())
        return QString();
    return QString::fromStdString(params[key].asString());
}

void setError(KxWebViewJSContext& ctx, const char* message)
{
    ctx.result()[g_str_callstatus] = g_str_error;
    ctx.result()[g_str_errormsg] = message;
}

} // namespace

DemoStoreApi::DemoStoreApi(KxWebViewContainer* container)
    : KPivraJsApiLite(container, container)
{
}

QWidget* DemoStoreApi::createNewUrlWidget(const QString& url, const QVariantMap&)
{
    // Goes with the demo's own window at the latest.
    KxWebViewContainer* own = webViewContainer();
    auto* window = new KxWebViewContainer(own ? own->window() : nullptr);
    window->setObjectName(QStringLiteral("demoUrlWindow"));
    window->setWindowTitle(url);
    window->resize(640, 420);
    window->loadURL(QUrl(url));
    return window;
}

void DemoStoreApi::queueNotice(KxWebViewJSContext& ctx)
{
    ensureNotifyJsActionAndData(stringParam(ctx, "action"), stringParam(ctx, "data"));
    ctx.result()[g_str_callstatus] = g_str_ok;
}

void DemoStoreApi::getAppInfo(KxWebViewJSContext& ctx)
{
    KCoreApplication* app = KCoreApplication::instance();
    const QString serverUrl
        = app && app->getDomainMgr() ? app->getDomainMgr()->getDomainUrl(QStringLiteral("pivraapivym")) : QString();
    ctx.result()[g_str_callstatus] = g_str_ok;
    ctx.result()["name"] = "pivra demo";
    ctx.result()["version"] = PIVRA_DEMO_VERSION;
    ctx.result()["serverUrl"] = serverUrl.toStdString();
}

void DemoStoreApi::echo(KxWebViewJSContext& ctx)
{
    ctx.result()[g_str_callstatus] = g_str_ok;
    ctx.result()["echo"] = ctx.params();
}

void DemoStoreApi::pushNotice(KxWebViewJSContext& ctx)
{
    const QString callback = stringParam(ctx, "callback");
    if (!isValidFunctionName(callback)) {
        setError(ctx, "callback must be a dotted function name");
        return;
    }
    const QString text = stringParam(ctx, "text");
    Json::Value notice(Json::objectValue);
    notice["notice"] = text.toStdString();
    const QString noticeJson = JsonHelper::jsonValueToString(notice);
    QPointer<DemoStoreApi> self(this);
    QTimer::singleShot(0, this, [self, callback, text, noticeJson] {
        if (!self)
            return;
        self->callbackToJS(callback, noticeJson);
        self->callbackToJSRaw(callback, text);
    });
    ctx.result()[g_str_callstatus] = g_str_ok;
    ctx.result()["queued"] = true;
}

void DemoStoreApi::later(KxWebViewJSContext& ctx)
{
    const QString stored = ctx.toJsonText();
    QTimer::singleShot(kLaterDelayMs, this, [this, stored] {
        KxWebViewJSContext answer(stored);
        answer.result()[g_str_callstatus] = g_str_ok;
        answer.result()["later"] = true;
        answer.result()["echo"] = answer.params();
        publishResult(answer);
    });
    ctx.result()[g_str_callstatus] = g_str_ok;
    ctx.result()["pending"] = true;
}

void DemoStoreApi::scenarioDone(KxWebViewJSContext& ctx)
{
    const Json::Value& params = ctx.params();
    const bool ok = params.isObject() && params["ok"].isBool() && params["ok"].asBool();
    QStringList failures;
    if (params.isObject() && params["failures"].isArray()) {
        for (const Json::Value& failure : params["failures"])
            failures.append(failure.isString() ? QString::fromStdString(failure.asString())
                                               : JsonHelper::jsonValueToString(failure));
    }
    ctx.result()[g_str_callstatus] = g_str_ok;
    emit scenarioFinished(ok && failures.isEmpty(), failures);
}
