#pragma once

#include "services/kcustompropshelper.h"

#include <QObject>
#include <QString>

namespace kpivra {
namespace KCustomPropsHelper {

// Lives on the caller's thread and gives the one answer of a call: the first of its slots to run
// calls the matching callback, posts the telemetry event and deletes the host later; the others
// do nothing. Made without parent.
class KModifyCustomPropsHost : public QObject {
    Q_OBJECT
public:
    KModifyCustomPropsHost(
        const SuccessCallback& successCallback, const ErrorCallback& errorCallback, const QString& source);

public Q_SLOTS:
    void onSuccess(const QString& source, const QString& output);
    void onError(const QString& source, KModifyCustomPropsErrorInfo info);
    void onTimeOut();

private:
    bool finish();
    void reportCustomPropsModify(int code, const QString& desc) const;

    SuccessCallback m_onSuccess;
    ErrorCallback m_onError;
    bool m_done = false;
    QString m_source;
    qint64 m_startTime = 0;
};

} // namespace KCustomPropsHelper
} // namespace kpivra
