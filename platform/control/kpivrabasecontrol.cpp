#include "control/kpivrabasecontrol.h"

#include <QHash>
#include <QMutex>
#include <QMutexLocker>
#include <QSet>

namespace control {
namespace {

struct BaseState

{
    QMutex mutex;
    QList<BatchDownloadStart> starts;
    QStringList cancels;
    QSet<QString> batchTasks;
    BatchDownloadEmitters emitters;
    QHash<QString, kpivraresnetwork::DownloadFailInfo> failures;
    QList<NetworkRequest> requests;
    QList<PluginLoadRequest> pluginLoads;
    int timeoutLimitMs = 0;
};

BaseState& state()
{
    static BaseState s;
    return s;
}

// Returns a copy, so the lock is gone before the emit functions below call anything. An emitter
// run under the lock would block as soon as its receiver used this state.
BatchDownloadEmitters emitters()
{
    QMutexLocker lock(&state().mutex);
    return state().emitters;
}

} // namespace

QList<BatchDownloadStart> batchDownloadStarts()
{
    QMutexLocker lock(&state().mutex);
    return state().starts;
}

void recordBatchDownloadStart(const BatchDownloadStart& start)
{
    QMutexLocker lock(&state().mutex);
    state().starts.append(start);
}

QStringList cancelledBatchTasks()
{
    QMutexLocker lock(&state().mutex);
    return state().cancels;
}

void recordBatchCancel(const QString& id)
{
    QMutexLocker lock(&state().mutex);
    state().cancels.append(id);
}

void setBatchTask(const QString& id, bool isBatch)
{
    QMutexLocker lock(&state().mutex);
    if (isBatch)
        state().batchTasks.insert(id);
    else
        state().batchTasks.remove(id);
}

bool isBatchTask(const QString& id)
{
    QMutexLocker lock(&state().mutex);
    return state().batchTasks.contains(id);
}

void installBatchDownloadEmitters(const BatchDownloadEmitters& e)
{
    QMutexLocker lock(&state().mutex);
    state().emitters = e;
}

void emitBatchDownloadSuccess(const QString& taskId)
{
    // Before the module has installed its emitters the function is empty, and the signal is
    // silently dropped.
    if (auto f = emitters().success)
        f(taskId);
}

void emitBatchDownloadError(const QString& taskId, const kpivraresnetwork::DownloadFailInfo& info)
{
    if (auto f = emitters().error)
        f(taskId, info);
}

void emitBatchDownloadProgress(const QString& taskId, int percent)
{
    if (auto f = emitters().progress)
        f(taskId, percent);
}

void setBatchDownloadFailure(const QString& taskId, const kpivraresnetwork::DownloadFailInfo& info)
{
    QMutexLocker lock(&state().mutex);
    // A second failure set for the same task replaces the first; they do not queue up.
    state().failures.insert(taskId, info);
}

bool takeBatchDownloadFailure(const QString& taskId, kpivraresnetwork::DownloadFailInfo* info)
{
    // Look-up and removal share one lock, so a failure is handed out once: after one set, the
    // first take returns true and the next false.
    QMutexLocker lock(&state().mutex);
    const auto it = state().failures.find(taskId);
    if (it == state().failures.end())
        return false;
    // A null info is allowed and just discards the failure. The copy has to come before the erase,
    // which makes the iterator invalid.
    if (info)
        *info = *it;
    state().failures.erase(it);
    return true;
}

QList<NetworkRequest> networkRequests()
{
    QMutexLocker lock(&state().mutex);
    return state().requests;
}

void recordNetworkRequest(const NetworkRequest& request)
{
    QMutexLocker lock(&state().mutex);
    state().requests.append(request);
}

void setNetworkTimeoutLimit(int ms)
{
    QMutexLocker lock(&state().mutex);
    state().timeoutLimitMs = ms;
}

int networkTimeoutLimit()
{
    QMutexLocker lock(&state().mutex);
    return state().timeoutLimitMs;
}

void recordPluginLoadRequest(const PluginLoadRequest& request)
{
    QMutexLocker lock(&state().mutex);
    state().pluginLoads.append(request);
}

QList<PluginLoadRequest> pluginLoadRequests()
{
    QMutexLocker lock(&state().mutex);
    return state().pluginLoads;
}

bool finishPluginLoad(const QString& name, bool ok)
{
    std::function<void(bool)> callback;
    {
        QMutexLocker lock(&state().mutex);
        // Searches from the front, where the oldest load is. With loads a, b, a waiting, finishing
        // a removes the first and leaves b, a.
        for (int i = 0; i < state().pluginLoads.size(); ++i) {
            if (state().pluginLoads[i].name == name) {
                callback = state().pluginLoads[i].onFinished;
                state().pluginLoads.removeAt(i);
                break;
            }
        }
    }
    if (callback)
        callback(ok);
    // Tells whether a callback was called, so a load recorded without onFinished is removed but
    // gives false.
    return static_cast<bool>(callback);
}

bool progressPluginLoad(const QString& name, double fraction)
{
    std::function<void(double)> callback;
    {
        QMutexLocker lock(&state().mutex);
        for (const PluginLoadRequest& r : state().pluginLoads) {
            if (r.name == name) {
                // Unlike finishing, progress leaves the load in the list, so it can be reported
                // many times before the load is finished.
                callback = r.onProgress;
                break;
            }
        }
    }
    if (callback)
        callback(fraction);
    return static_cast<bool>(callback);
}

// Plug-in loads still waiting are dropped without their callbacks being called. The emitters stay
// installed, so the emit functions go on working after a clear.
void clearKpivrabase()
{
    QMutexLocker lock(&state().mutex);
    state().starts.clear();
    state().cancels.clear();
    state().batchTasks.clear();
    state().failures.clear();
    state().requests.clear();
    state().pluginLoads.clear();
    state().timeoutLimitMs = 0;
}

} // namespace control
