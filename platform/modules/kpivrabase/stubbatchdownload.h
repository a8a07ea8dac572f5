#pragma once

#include "base/ikpivrabatchdownload.h"

#include <QHash>
#include <QObject>
#include <QVector>

class QNetworkAccessManager;
class QNetworkReply;

// Batch downloads of the stand-in module. Every start and cancel is recorded in control. A task whose
// items carry URLs downloads them for real (loopback HTTP only) into each item's savePath folder and
// emits progress, then success or error, on the thread that started it, never inside
// startBatchDownload. A task without any URL is left to the test (control::emitBatchDownload*), and a
// failure set in control for the task id replaces the download. Lives as long as the module.
class StubBatchDownload : public QObject, public IKPivraBatchDownload {
    Q_OBJECT
public:
    StubBatchDownload();
    ~StubBatchDownload() override;

    void startBatchDownload(const QString& taskId, const QString& batchName,
        const QList<kpivraresnetwork::DownloadItem>& items, bool flag, const QString& extendText,
        const QVariantMap& extra) override;
    bool isBatchTask(const QString& id) override;
    void cancelBatchTask(const QString& id) override;
    bool connectDownloadSuccess(QObject* receiver, const char* member, int type) override;
    bool connectDownloadError(QObject* receiver, const char* member, int type) override;
    bool connectDownloadProgress(QObject* receiver, const char* member, int type) override;

signals:
    void downloadSuccess(const QString& id);
    void downloadError(const QString& id, DownloadFailInfo info);
    void downloadProgress(const QString& id, int percent);

private:
    struct Task {
        quint64 serial = 0;
        bool flag = false;
        QList<kpivraresnetwork::DownloadItem> items;
        QVector<QNetworkReply*> replies; // null once the item is done
        QVector<qint64> received;
        QVector<qint64> total;
        int remaining = 0;
        int lastPercent = -1;
    };

    void failLater(const QString& taskId, quint64 serial, const kpivraresnetwork::DownloadFailInfo& info);
    void onItemProgress(const QString& taskId, quint64 serial, int index, qint64 received, qint64 total);
    void onItemFinished(const QString& taskId, quint64 serial, int index);
    // Ends the task: emits the outcome while isBatchTask still knows it, then forgets it.
    void finishTask(const QString& taskId, quint64 serial, bool ok, const kpivraresnetwork::DownloadFailInfo& info);
    void abortReplies(Task& task);
    Task* findTask(const QString& taskId, quint64 serial);

    QNetworkAccessManager* m_network = nullptr;
    QHash<QString, Task> m_tasks;
    quint64 m_nextSerial = 1;
};
