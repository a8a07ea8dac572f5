#pragma once

#include "qlolite/kpivraresnetworktypes.h"

#include <QList>
#include <QString>
#include <QVariantMap>

class QObject;

// Batch downloads of the store's base library; outcomes arrive only through the connected signals.
class IKPivraBatchDownload {
public:
    virtual ~IKPivraBatchDownload() = default;

    virtual void startBatchDownload(const QString& taskId, const QString& batchName,
        const QList<kpivraresnetwork::DownloadItem>& items, bool flag, const QString& extendText,
        const QVariantMap& extra)
        = 0;
    virtual bool isBatchTask(const QString& id) = 0;
    virtual void cancelBatchTask(const QString& id) = 0;

    // Each connects one signal, (id), (id, DownloadFailInfo) or (id, int percent), to a member text.
    virtual bool connectDownloadSuccess(QObject* receiver, const char* member, int type) = 0;
    virtual bool connectDownloadError(QObject* receiver, const char* member, int type) = 0;
    virtual bool connectDownloadProgress(QObject* receiver, const char* member, int type) = 0;
};
