#pragma once

#include "base/ikpivrabatchdownload.h"

#include <QObject>

// Batch downloads: records starts and cancels; tests make it emit through control.
class StubBatchDownload : public QObject, public IKPivraBatchDownload
{
    Q_OBJECT
public:
    StubBatchDownload();

    void startBatchDownload(const QString& taskId, const QString& batchName,
                            const QList<kpivraresnetwork::DownloadItem>& items, bool flag,
                            const QString& extendText, const QVariantMap& extra) override;
    bool isBatchTask(const QString& id) override;
    void cancelBatchTask(const QString& id) override;
    bool connectDownloadSuccess(QObject* receiver, const char* member, int type) override;
    bool connectDownloadError(QObject* receiver, const char* member, int type) override;
    bool connectDownloadProgress(QObject* receiver, const char* member, int type) override;

signals:
    void downloadSuccess(const QString& id);
    void downloadError(const QString& id, DownloadFailInfo info);
    void downloadProgress(const QString& id, int percent);
};
