#include "qlolite/kxjsapiutilhandler.h"

#include "control/qlolitecontrol.h"
#include "qlolite/jsconstants.h"
#include "qlolite/jsonhelper.h"
#include "qlolite/kxwebviewjscontext.h"

#include <QDesktopServices>
#include <QFileInfo>
#include <QUrl>

namespace {

void answerOk(KxWebViewJSContext& ctx)
{
    ctx.result()[g_str_callstatus] = g_str_ok;
}

} // namespace

KxJSApiUtilHandler::KxJSApiUtilHandler(QObject* parent, KxWebViewAsynJSObject* jsObject)
    : KxWebViewJSApiHandler(parent, jsObject)
{
}

void KxJSApiUtilHandler::innerOpenUrl(KxWebViewJSContext& ctx)
{
    const QVariantMap args = parseContextArgs(ctx);
    control::recordUtilCall(QStringLiteral("innerOpenUrl"), args);
    QDesktopServices::openUrl(QUrl(args.value(QStringLiteral("url")).toString()));
    answerOk(ctx);
}

void KxJSApiUtilHandler::isFileExist(KxWebViewJSContext& ctx)
{
    const QVariantMap args = parseContextArgs(ctx);
    control::recordUtilCall(QStringLiteral("isFileExist"), args);
    answerOk(ctx);
    ctx.result()["result"] = QFileInfo::exists(args.value(QStringLiteral("path")).toString());
}

void KxJSApiUtilHandler::openUrl(KxWebViewJSContext& ctx)
{
    control::recordUtilCall(QStringLiteral("openUrl"), parseContextArgs(ctx));
    answerOk(ctx);
}

void KxJSApiUtilHandler::support(KxWebViewJSContext& ctx)
{
    control::recordUtilCall(QStringLiteral("support"), parseContextArgs(ctx));
    answerOk(ctx);
    ctx.result()["result"] = true;
}

void KxJSApiUtilHandler::getPrivilegeSwitch(KxWebViewJSContext& ctx)
{
    control::recordUtilCall(QStringLiteral("getPrivilegeSwitch"), parseContextArgs(ctx));
    answerOk(ctx);
}

void KxJSApiUtilHandler::openPivraPage(KxWebViewJSContext& ctx)
{
    control::recordUtilCall(QStringLiteral("openPivraPage"), parseContextArgs(ctx));
    answerOk(ctx);
}

void KxJSApiUtilHandler::download(KxWebViewJSContext& ctx)
{
    control::recordUtilCall(QStringLiteral("download"), parseContextArgs(ctx));
    answerOk(ctx);
}
