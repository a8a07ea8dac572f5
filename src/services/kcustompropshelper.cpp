#include "services/kcustompropshelper.h"

#include "base/klogtags.h"
#include "base/kprocessstate.h"
#include "plax/kpluginssettings.h"
#include "qlolite/kxloggerlite.h"
#include "services/kcustompropspackage.h"
#include "services/kmodifycustompropshost.h"
#include "services/kmodifycustompropsworker.h"

#include <QCoreApplication>
#include <QDateTime>
#include <QDir>
#include <QFileInfo>
#include <QThread>
#include <QTimer>

#include <algorithm>

namespace kpivra {
namespace KCustomPropsHelper {

namespace {

// Swapping the document being copied is a developer aid; the settings store is writable from
// outside the library, so release builds ignore "debugFilePath".
#ifdef QT_NO_DEBUG
constexpr bool kDebugFileSwapAllowed = false;
#else
constexpr bool kDebugFileSwapAllowed = true;
#endif

QVariant customPropsSetting(const QString& key, const QVariant& defaultValue)
{
    plax::KPluginsSettings settings(plax::KPluginsSettings::UserScope);
    settings.beginGroup(QStringLiteral("kpivracommon"));
    settings.beginGroup(QStringLiteral("kcustomprops"));
    return settings.value(key, defaultValue);
}

bool isCustomPropsDebug()
{
    static KProcessCached<bool> debug([] { return customPropsSetting(QStringLiteral("debug"), false).toBool(); });
    return debug.get();
}

void registerErrorInfoTypedef()
{
    static const bool registered = [] {
        qRegisterMetaType<KModifyCustomPropsErrorInfo>("kpivra::KModifyCustomPropsErrorInfo");
        qRegisterMetaType<KModifyCustomPropsErrorInfo>("KModifyCustomPropsErrorInfo");
        return true;
    }();
    Q_UNUSED(registered)
}

KModifyCustomPropsErrorInfo errorInfo(int code, const QString& desc)
{
    KModifyCustomPropsErrorInfo info;
    info.code = code;
    info.desc = desc;
    return info;
}

KModifyCustomPropsHost* createModifyHost(
    const SuccessCallback& onSuccess, const ErrorCallback& onError, const QString& source)
{
    return new KModifyCustomPropsHost(onSuccess, onError, source);
}

// The copy goes into one folder beside the source: a name that is empty, names the source's
// own folder or its parent, or holds a separator or drive would lead elsewhere.
bool isPlainFolderName(const QString& subDir)
{
    return !subDir.isEmpty() && subDir != QLatin1String(".") && subDir != QLatin1String("..")
        && !subDir.contains(QLatin1Char('/')) && !subDir.contains(QLatin1Char('\\'))
        && !subDir.contains(QLatin1Char(':')) && !subDir.contains(QChar(0));
}

KCustomPropsLimits customPropsLimits()
{
    KCustomPropsLimits limits;
    if (isCustomPropsDebug())
        limits.ioSleepMs = customPropsSetting(QStringLiteral("debugIOSleepMs"), 0).toInt();
    bool valid = false;
    const int maxPartBytes = customPropsSetting(QStringLiteral("maxPartBytes"), limits.maxPartBytes).toInt(&valid);
    if (valid && maxPartBytes > 0)
        limits.maxPartBytes = maxPartBytes;
    return limits;
}

void startModifyCustomProps(const QString& source, const QString& subDir, const QHash<QString, QString>& props,
    const SuccessCallback& onSuccess, const ErrorCallback& onError, int timeoutMs)
{
    const QFileInfo sourceInfo(source);
    if (!sourceInfo.exists()) {
        if (onError)
            onError(source, errorInfo(1, QStringLiteral("file %1 not found").arg(source)));
        return;
    }
    const QString folder = sourceInfo.absolutePath() + QDir::separator() + subDir;
    const QString output = folder + QDir::separator() + sourceInfo.fileName();
    const KModifyCustomPropsErrorInfo copyFailed
        = errorInfo(2, QStringLiteral("file %1 to %2 copy failed").arg(source, output));
    if (!isPlainFolderName(subDir)) {
        KxLoggerLite::writeWarning(
            pivra::logtag::customProps, QStringLiteral("folder %1 for the copy of %2 refused").arg(subDir, source));
        if (onError)
            onError(source, copyFailed);
        return;
    }
    if (!QFileInfo::exists(folder))
        QDir().mkdir(folder);
    // A folder that leads back to the source (a link) must not have the source replaced.
    const QFileInfo outputInfo(output);
    if (outputInfo.exists() && outputInfo.canonicalFilePath() == sourceInfo.canonicalFilePath()) {
        KxLoggerLite::writeWarning(
            pivra::logtag::customProps, QStringLiteral("copy of %1 would replace it").arg(source));
        if (onError)
            onError(source, copyFailed);
        return;
    }

    // Whether an existing copy is current is decided by the worker, which reads it.
    auto* worker = new KModifyCustomPropsWorker(source, output, props, customPropsLimits());
    KModifyCustomPropsHost* host = createModifyHost(onSuccess, onError, source);
    registerErrorInfoTypedef();
    auto* thread = new QThread();
    worker->moveToThread(thread);
    // The thread object is released from the application's thread, which outlives a calling
    // thread that ends right after its answer.
    if (QCoreApplication* app = QCoreApplication::instance())
        thread->moveToThread(app->thread());

    QObject::connect(thread, &QThread::started, worker, &KModifyCustomPropsWorker::process);
    QObject::connect(worker, &KModifyCustomPropsWorker::onSuccess, host, &KModifyCustomPropsHost::onSuccess,
        Qt::BlockingQueuedConnection);
    QObject::connect(worker, &KModifyCustomPropsWorker::onError, host, &KModifyCustomPropsHost::onError,
        Qt::BlockingQueuedConnection);
    QObject::connect(thread, &QThread::finished, thread, &QObject::deleteLater);
    QObject::connect(thread, &QThread::finished, worker, &QObject::deleteLater);

    // The host's own timer: it goes with the host once the call has answered.
    auto* limit = new QTimer(host);
    limit->setSingleShot(true);
    QObject::connect(limit, &QTimer::timeout, host, &KModifyCustomPropsHost::onTimeOut);
    limit->start(std::max(timeoutMs, 0));
    thread->start(QThread::InheritPriority);
}

} // namespace

void asyncModifyCustomProps(const QString& filePath, const QString& subDir, const QHash<QString, QString>& props,
    const SuccessCallback& onSuccess, const ErrorCallback& onError, int timeoutMs)
{
    QString source = filePath;
    if (isCustomPropsDebug()) {
        const QString debugFile = customPropsSetting(QStringLiteral("debugFilePath"), QString()).toString();
        if (kDebugFileSwapAllowed && !debugFile.isEmpty() && QFileInfo(debugFile).isFile()) {
            KxLoggerLite::writeWarning(
                pivra::logtag::customProps, QStringLiteral("debug file %1 used for %2").arg(debugFile, filePath));
            source = debugFile;
        }
    }
    startModifyCustomProps(source, subDir, props, onSuccess, onError, timeoutMs);
}

} // namespace KCustomPropsHelper
} // namespace kpivra
