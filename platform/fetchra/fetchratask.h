#pragma once

#include "fetchra/fetchratypes.h"

#include <QObject>
#include <QPointer>

class FetchraMgr;
class QNetworkAccessManager;

// Runs one task of the download manager over HTTP and reports once through its signals, on the
// thread it lives on. Whoever created it deletes it.
class FetchraTask : public QObject {
    Q_OBJECT
public:
    explicit FetchraTask(QObject* parent = nullptr);
    ~FetchraTask() override;

    // Binds the task to an id of manager (the default manager when null).
    void attach(TASKID id, FetchraMgr* manager);
    TASKID taskId() const;
    void run();
    QString responseBody() const;

signals:
    void onSuccess(TASKID id, const QString& body);
    void onError(TASKID id, FetchraErrorInfo info);

private:
    TASKID m_id = 0;
    FetchraMgr* m_manager = nullptr;
    QNetworkAccessManager* m_network = nullptr;
    QString m_body;
};
