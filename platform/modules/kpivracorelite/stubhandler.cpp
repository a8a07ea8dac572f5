#include "stubhandler.h"

#include "qlolite/kxwebviewjscontext.h"

StubHandler::StubHandler(const QString& name, QObject* parent, KxWebViewAsynJSObject* jsObject)
    : KxWebViewJSApiHandler(parent, jsObject)
    , m_name(name)
{
    setObjectName(name);
}

QString StubHandler::handlerName() const
{
    return m_name;
}

void StubHandler::echo(KxWebViewJSContext& ctx)
{
    ctx.result()["callstatus"] = "ok";
    ctx.result()["handler"] = m_name.toStdString();
    ctx.result()["params"] = ctx.params();
}
