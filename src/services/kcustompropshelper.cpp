#include "services/kcustompropshelper.h"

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

const QString kLogTag = QStringLiteral("KCustomPropsHelper");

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

// An existing copy is this call's answer only when it already holds these properties and was
// written after the source last changed; otherwise it is rewritten.
bool isCopyCurrent(const QString& source, const QString& output, const QHash<QString, QString>& props)
{
    const QFileInfo copy(output);
    return copy.isFile() && copy.lastModified() >= QFileInfo(source).lastModified()
        && packageHoldsCustomProps(output, props);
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
    if (!QFileInfo::exists(folder))
        QDir().mkdir(folder);
    const QString output = folder + QDir::separator() + sourceInfo.fileName();

    const QFileInfo outputInfo(output);
    if (outputInfo.exists()) {
        // An empty (or ".") subDir names the source itself: it must be neither reported as the
        // copy nor removed to make room for one.
        if (outputInfo.canonicalFilePath() == sourceInfo.canonicalFilePath()) {
            KxLoggerLite::writeWarning(kLogTag, QStringLiteral("copy of %1 would replace it").arg(source));
            if (onError)
                onError(source, errorInfo(2, QStringLiteral("file %1 to %2 copy failed").arg(source, output)));
            return;
        }
        if (isCopyCurrent(source, output, props)) {
            if (onSuccess)
                onSuccess(source, output);
            return;
        }
    }

    const int ioSleepMs = isCustomPropsDebug() ? customPropsSetting(QStringLiteral("debugIOSleepMs"), 0).toInt() : 0;
    auto* worker = new KModifyCustomPropsWorker(source, output, props, ioSleepMs);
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

    QTimer::singleShot(std::max(timeoutMs, 0), host, &KModifyCustomPropsHost::onTimeOut);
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
            KxLoggerLite::writeWarning(kLogTag, QStringLiteral("debug file %1 used for %2").arg(debugFile, filePath));
            source = debugFile;
        }
    }
    startModifyCustomProps(source, subDir, props, onSuccess, onError, timeoutMs);
}

} // namespace KCustomPropsHelper
} // namespace kpivra
