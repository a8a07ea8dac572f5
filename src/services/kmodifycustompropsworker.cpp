#include "services/kmodifycustompropsworker.h"

#include "qlolite/kxloggerlite.h"
#include "services/kcustompropspackage.h"

#include <QFile>
#include <QFileInfo>
#include <QThread>

namespace kpivra {
namespace KCustomPropsHelper {

KModifyCustomPropsWorker::KModifyCustomPropsWorker(
    const QString& source, const QString& output, const QHash<QString, QString>& props, int ioSleepMs)
    : m_source(source)
    , m_output(output)
    , m_props(props)
    , m_ioSleepMs(ioSleepMs)
{
}

void KModifyCustomPropsWorker::process()
{
    const KModifyCustomPropsErrorInfo info = modifyCustomProps(m_source, m_output, m_props, m_ioSleepMs);
    if (info.code == 0) {
        Q_EMIT onSuccess(m_source, m_output);
    } else {
        KxLoggerLite::writeError(QStringLiteral("KCustomPropsHelper"),
            QStringLiteral("modifying %1 failed: %2 %3").arg(m_source).arg(info.code).arg(info.desc));
        // A failed call never leaves a half-written copy.
        if (QFileInfo(m_output).isFile())
            QFile::remove(m_output);
        Q_EMIT onError(m_source, info);
    }
    thread()->quit();
}

} // namespace KCustomPropsHelper
} // namespace kpivra
