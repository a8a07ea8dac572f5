#pragma once

#include "services/kcustompropshelper.h"
#include "services/kcustompropspackage.h"

#include <QHash>
#include <QObject>
#include <QString>

namespace kpivra {
namespace KCustomPropsHelper {

// Writes one copy on the thread it was moved to (or reuses a current one), emits exactly one of
// its signals (meant for blocking-queued connections), then quits that thread. Work on one output
// path runs one call at a time, answer included, so a success means the copy holds this call's
// properties when the answer is given. Made without parent; deleted when its thread finishes.
class KModifyCustomPropsWorker : public QObject {
    Q_OBJECT
public:
    KModifyCustomPropsWorker(const QString& source, const QString& output, const QHash<QString, QString>& props,
        const KCustomPropsLimits& limits);

Q_SIGNALS:
    void onSuccess(const QString& source, const QString& output);
    void onError(const QString& source, KModifyCustomPropsErrorInfo info);

public Q_SLOTS:
    void process();

private:
    QString m_source;
    QString m_output;
    QHash<QString, QString> m_props;
    KCustomPropsLimits m_limits;
};

} // namespace KCustomPropsHelper
} // namespace kpivra
