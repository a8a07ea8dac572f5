#pragma once

#include "base/kpivrabatchdownloadparam.h"
#include "base/resourceinfo.h"

#include <QList>
#include <QString>

// Scripts the core-lite stand-in's resource handlers, one per resource type, and records their calls.
// A type without a script has no handler (resourceHandler() returns null).
namespace control {

struct ResourceHandlerScript

{
    QString checkText; // answer of checkResource; empty lets the apply go on
    bool ready = false; // answer of isResourceReady
    QString readyWhenFileExists; // when set, isResourceReady is also true once this file exists
    KPivraBatchDownloadParam downloadParam; // answer of fillDownloadParam
};

void setResourceHandlerScript(const QString& resType, const ResourceHandlerScript& script);
void removeResourceHandlerScript(const QString& resType);
// False when the type has no script.
bool resourceHandlerScript(const QString& resType, ResourceHandlerScript* script);

// One call of a handler: "checkResource", "prepareResource", "isResourceReady" or "fillDownloadParam".
struct ResourceHandlerCall {
    QString method;
    ResourceInfo info;
};
QList<ResourceHandlerCall> resourceHandlerCalls();
void recordResourceHandlerCall(const QString& method, const ResourceInfo& info);

void clearResourceHandlers();

} // namespace control
