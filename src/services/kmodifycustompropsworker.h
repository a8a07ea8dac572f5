#pragma once

#include "services/kcustompropshelper.h"

#include <QHash>
#include <QObject>
#include <QString>

namespace kpivra {
namespace KCustomPropsHelper {

// Writes one copy on the thread it was moved to, emits exactly one of its signals (meant for
// blocking-queued connections), then quits that thread. Made without parent; deleted when its
// thread finishes.
class KModifyCustomPropsWorker : public QObject {
    Q_OBJECT
public:
    KModifyCustomPropsWorker(
        const QString& source, const QString& output, const QHash<QString, QString>& props, int ioSleepMs);

Q_SIGNALS:
    void onSuccess(const QString& source, const QString& output);
    void onError(const QString& source, KModifyCustomPropsErrorInfo info);

public Q_SLOTS:
    void process();

private:
    QString m_source;
    QString m_output;
    QHash<QString, QString> m_props;
    int m_ioSleepMs = 0;
};

} // namespace KCustomPropsHelper
} // namespace kpivra
