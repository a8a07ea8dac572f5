#include "control/appscontrol.h"

#include <QMap>
#include <QMutex>
#include <QMutexLocker>

namespace control {
namespace {

struct AppsState {
    QMutex mutex;
    bool managerAvailable = true;
    bool runnerAvailable = true;
    bool runResult = true;
    QMap<QString, AppConfig> apps;
    QList<AppRun> runs;
};

AppsState& state()
{
    static AppsState s;
    return s;
}

} // namespace

void setAppManagerAvailable(bool available)
{
    QMutexLocker lock(&state().mutex);
    state().managerAvailable = available;
}

bool appManagerAvailable()
{
    QMutexLocker lock(&state().mutex);
    return state().managerAvailable;
}

void setAppRunnerAvailable(bool available)
{
    QMutexLocker lock(&state().mutex);
    state().runnerAvailable = available;
}

bool appRunnerAvailable()
{
    QMutexLocker lock(&state().mutex);
    return state().runnerAvailable;
}

void addApp(const QString& appId, const AppConfig& config)
{
    QMutexLocker lock(&state().mutex);
    state().apps.insert(appId, config);
}

bool hasApp(const QString& appId)
{
    QMutexLocker lock(&state().mutex);
    return state().apps.contains(appId);
}

AppConfig appConfig(const QString& appId)
{
    QMutexLocker lock(&state().mutex);
    // An unknown id gives a default AppConfig, whose available is true, so hasApp() is what tells
    // a missing app from a plain one.
    return state().apps.value(appId);
}

void setAppRunResult(bool result)
{
    QMutexLocker lock(&state().mutex);
    state().runResult = result;
}

bool recordAppRun(const AppRun& run)
{
    QMutexLocker lock(&state().mutex);
    // The launch is recorded even when the answer is false, so refused launches show up in
    // appRuns() too.
    state().runs.append(run);
    return state().runResult;
}

QList<AppRun> appRuns()
{
    QMutexLocker lock(&state().mutex);
    return state().runs;
}

void clearApps()
{
    QMutexLocker lock(&state().mutex);
    state().apps.clear();
    state().runs.clear();
    state().managerAvailable = true;
    state().runnerAvailable = true;
    state().runResult = true;
}

} // namespace control
