#include "qlolite/kxjsapiskinhandler.h"

#include "qlolite/jsconstants.h"
#include "qlolite/kdrawhelper.h"
#include "qlolite/kxwebviewjscontext.h"

KxJSApiSkinHandler::KxJSApiSkinHandler(QObject* parent, KxWebViewAsynJSObject* jsObject)
    : KxWebViewJSApiHandler(parent, jsObject)
{
}

void KxJSApiSkinHandler::getSkinColorConfig(KxWebViewJSContext& ctx)
{
    Json::Value result(Json::objectValue);
    result["skinName"] = KDrawHelper::getCurrentSkinNameFromTheme().toStdString();
    result["method"] = ctx.method().toStdString();
    ctx.result()[g_str_callstatus] = g_str_ok;
    ctx.result()["result"] = result;
}
