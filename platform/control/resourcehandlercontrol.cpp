#include "control/resourcehandlercontrol.h"

#include <QHash>
#include <QMutex>
#include <QMutexLocker>

namespace control {
namespace {

struct ResourceHandlerState

{
    QMutex mutex;
    QHash<QString, ResourceHandlerScript> scripts;
    QList<ResourceHandlerCall> calls;
};

ResourceHandlerState& state()
{
    static ResourceHandlerState s;
    return s;
}

} // namespace

void setResourceHandlerScript(const QString& resType, const ResourceHandlerScript& script)
{
    QMutexLocker lock(&state().mutex);
    state().scripts.insert(resType, script);
}

void removeResourceHandlerScript(const QString& resType)
{
    QMutexLocker lock(&state().mutex);
    state().scripts.remove(resType);
}

bool resourceHandlerScript(const QString& resType, ResourceHandlerScript* script)
{
    QMutexLocker lock(&state().mutex);
    const auto it = state().scripts.constFind(resType);
    if (it == state().scripts.constEnd())
        return false;
    if (script)
        *script = *it;
    return true;
}

QList<ResourceHandlerCall> resourceHandlerCalls()
{
    QMutexLocker lock(&state().mutex);
    return state().calls;
}

void recordResourceHandlerCall(const QString& method, const ResourceInfo& info)
{
    QMutexLocker lock(&state().mutex);
    state().calls.append({ method, info });
}

void clearResourceHandlers()
{
    QMutexLocker lock(&state().mutex);
    state().scripts.clear();
    state().calls.clear();
}

} // namespace control
