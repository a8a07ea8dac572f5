/*
 * Stands in for a resource handler: it logs each call in control, then replies with fields of the
 * type's script, keeping nothing itself but the type.
 */
#include "stubresourcehandler.h"

#include "control/resourcehandlercontrol.h"

#include <QFileInfo>

StubResourceHandler::StubResourceHandler(const QString& resType)
    : m_resType(resType)
{
}

QString StubResourceHandler::checkResource(const ResourceInfo& info)
{
    control::recordResourceHandlerCall(QStringLiteral("checkResource"), info);
    control::ResourceHandlerScript script;
    // The result is ignored here, unlike in isResourceReady: when no script is found, the reply is
    // whatever text the local script object then holds.
    control::resourceHandlerScript(m_resType, &script);
    return script.checkText;
}

void StubResourceHandler::prepareResource(const ResourceInfo& info)
{
    control::recordResourceHandlerCall(QStringLiteral("prepareResource"), info);
}

bool StubResourceHandler::isResourceReady(const ResourceInfo& info)
{
    control::recordResourceHandlerCall(QStringLiteral("isResourceReady"), info);
    control::ResourceHandlerScript script;
    if (!control::resourceHandlerScript(m_resType, &script))
        return false;
    if (script.ready)
        return true;
    // With ready unset, readiness follows the disk: the named path counts once a file exists
    // there, while a folder at that path does not.
    return !script.readyWhenFileExists.isEmpty() && QFileInfo(script.readyWhenFileExists).isFile();
}

KPivraBatchDownloadParam StubResourceHandler::fillDownloadParam(const ResourceInfo& info)
{
    control::recordResourceHandlerCall(QStringLiteral("fillDownloadParam"), info);
    control::ResourceHandlerScript script;
    control::resourceHandlerScript(m_resType, &script);
    return script.downloadParam;
}
