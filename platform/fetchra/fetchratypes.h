#pragma once

#include <QMetaType>
#include <QString>

// The download manager's task id.
typedef quint64 TASKID;

// A failed task's record.
struct FetchraErrorInfo {
    int errorCode = 0;
    int httpStatusCode = 0;
    int retryCount = 0;
    qint64 bytesReceived = 0;
    QString url;
    QString description;
};

Q_DECLARE_METATYPE(FetchraErrorInfo)
