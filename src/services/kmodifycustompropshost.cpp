#include "services/kmodifycustompropshost.h"

#include "base/kpivrautils.h"

#include <QDateTime>
#include <QFileInfo>

namespace kpivra {
namespace KCustomPropsHelper {

KModifyCustomPropsHost::KModifyCustomPropsHost(
    const SuccessCallback& successCallback, const ErrorCallback& errorCallback, const QString& source)
    : m_onSuccess(successCallback)
    , m_onError(errorCallback)
    , m_source(source)
    , m_startTime(QDateTime::currentMSecsSinceEpoch())
{
}

void KModifyCustomPropsHost::onSuccess(const QString& source, const QString& output)
{
    if (!finish() || !m_onSuccess)
        return;
    m_onSuccess(source, output);
    reportCustomPropsModify(0, QStringLiteral("success"));
}

void KModifyCustomPropsHost::onError(const QString& source, KModifyCustomPropsErrorInfo info)
{
    if (!finish() || !m_onError)
        return;
    m_onError(source, info);
    reportCustomPropsModify(info.code, info.desc);
}

void KModifyCustomPropsHost::onTimeOut()
{
    if (!finish() || !m_onError)
        return;
    KModifyCustomPropsErrorInfo info;
    info.code = 5;
    info.desc = QStringLiteral("time out.");
    m_onError(m_source, info);
    reportCustomPropsModify(info.code, info.desc);
}

// Marked done before the callback runs, so a callback that spins an event loop cannot let a
// second slot answer.
bool KModifyCustomPropsHost::finish()
{
    if (m_done)
        return false;
    m_done = true;
    deleteLater();
    return true;
}

void KModifyCustomPropsHost::reportCustomPropsModify(int code, const QString& desc) const
{
    const QHash<QString, QString> params = {
        { QStringLiteral("file_path"), m_source },
        { QStringLiteral("file_size"), QString::number(QFileInfo(m_source).size()) },
        { QStringLiteral("time_cost"), QString::number(QDateTime::currentMSecsSinceEpoch() - m_startTime) },
        { QStringLiteral("code"), QString::number(code) },
        { QStringLiteral("desc"), desc },
    };
    KPivraUtils::postEvent(QStringLiteral("pivra_common_customprops_modify"), params, 0, 0, 1);
}

} // namespace KCustomPropsHelper
} // namespace kpivra
