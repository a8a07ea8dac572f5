#pragma once

#include "qlolite/kpivraresnetworktypes.h"

#include <QByteArray>
#include <QList>
#include <QString>
#include <QUrl>
#include <QVariantMap>

#include <functional>

// State of the kpivrabase stand-in module, shared with the tests.
namespace control {

// ---- batch download
struct BatchDownloadStart {
    QString taskId;
    QString batchName;
    QList<kpivraresnetwork::DownloadItem> items;
    bool flag = false;
    QString extendText;
    QVariantMap extra;
};

QList<BatchDownloadStart> batchDownloadStarts();
void recordBatchDownloadStart(const BatchDownloadStart& start);
QStringList cancelledBatchTasks();
void recordBatchCancel(const QString& id);
void setBatchTask(const QString& id, bool isBatch);
bool isBatchTask(const QString& id);

// The module's signal emitters, installed by the module when its service is first made.
struct BatchDownloadEmitters {
    std::function<void(const QString&)> success;
    std::function<void(const QString&, const kpivraresnetwork::DownloadFailInfo&)> error;
    std::function<void(const QString&, int)> progress;
};
void installBatchDownloadEmitters(const BatchDownloadEmitters& emitters);
// Make the service emit as if a download advanced, succeeded or failed (on the calling thread).
void emitBatchDownloadSuccess(const QString& taskId);
void emitBatchDownloadError(const QString& taskId, const kpivraresnetwork::DownloadFailInfo& info);
void emitBatchDownloadProgress(const QString& taskId, int percent);
// The next start of taskId fails with info (on a later turn of the event loop) instead of downloading.
void setBatchDownloadFailure(const QString& taskId, const kpivraresnetwork::DownloadFailInfo& info);
// Takes the failure set for taskId; false when there is none.
bool takeBatchDownloadFailure(const QString& taskId, kpivraresnetwork::DownloadFailInfo* info);

// ---- network
struct NetworkRequest {
    QUrl url;
    QVariantMap args;
    int method = 0;
    int timeoutMs = 0;
};
QList<NetworkRequest> networkRequests();
void recordNetworkRequest(const NetworkRequest& request);
// Requests give up after at most ms without an answer (0: after the time-out each asks for), so a
// test can reach a client time-out without waiting for it. The recorded time-out stays the asked one.
void setNetworkTimeoutLimit(int ms);
int networkTimeoutLimit();

struct PluginLoadRequest

{
    QString name;
    std::function<void(bool)> onFinished;
    std::function<void(double)> onProgress;
};
void recordPluginLoadRequest(const PluginLoadRequest& request);
QList<PluginLoadRequest> pluginLoadRequests();
// Answers the oldest pending plug-in load of that name; false when there is none.
bool finishPluginLoad(const QString& name, bool ok);
bool progressPluginLoad(const QString& name, double fraction);

// ---- clearing
void clearKpivrabase();

} // namespace control
