#include "stubbatchdownload.h"

#include "control/kpivrabasecontrol.h"

StubBatchDownload::StubBatchDownload()
{
    kpivraresnetwork::registerMetaTypes();
    control::BatchDownloadEmitters emitters;
    emitters.success = [this](const QString& id) { emit downloadSuccess(id); };
    emitters.error = [this](const QString& id, const kpivraresnetwork::DownloadFailInfo& info) {
        emit downloadError(id, info);
    };
    emitters.progress = [this](const QString& id, int percent) { emit downloadProgress(id, percent); };
    control::installBatchDownloadEmitters(emitters);
}

void StubBatchDownload::startBatchDownload(const QString& taskId, const QString& batchName,
                                           const QList<kpivraresnetwork::DownloadItem>& items, bool flag,
                                           const QString& extendText, const QVariantMap& extra)
{
    control::recordBatchDownloadStart({taskId, batchName, items, flag, extendText, extra});
}

bool StubBatchDownload::isBatchTask(const QString& id)
{
    return control::isBatchTask(id);
}

void StubBatchDownload::cancelBatchTask(const QString& id)
{
    control::recordBatchCancel(id);
}

bool StubBatchDownload::connectDownloadSuccess(QObject* receiver, const char* member, int type)
{
    return connect(this, SIGNAL(downloadSuccess(const QString&)), receiver, member,
                   static_cast<Qt::ConnectionType>(type));
}

bool StubBatchDownload::connectDownloadError(QObject* receiver, const char* member, int type)
{
    return connect(this, SIGNAL(downloadError(const QString&, DownloadFailInfo)), receiver, member,
                   static_cast<Qt::ConnectionType>(type));
}

bool StubBatchDownload::connectDownloadProgress(QObject* receiver, const char* member, int type)
{
    return connect(this, SIGNAL(downloadProgress(const QString&, int)), receiver, member,
                   static_cast<Qt::ConnectionType>(type));
}
