#include "base/ksremonitor.h"

#include "plax/plaxdirs.h"

#include <QDir>
#include <QLibrary>
#include <QMutex>
#include <QMutexLocker>

SreMonitorPostFunction getSreMonitorPost()
{
    static QMutex mutex;
    QMutexLocker lock(&mutex);
    const QString path = QDir(plax::pluginconfig::getPluginPath(QStringLiteral("zantheril"), QString()))
                             .absoluteFilePath(plax::getLibFileName(QStringLiteral("zantheril")));
    QLibrary library(path);
    if (!library.load())
        return nullptr;
    return reinterpret_cast<SreMonitorPostFunction>(library.resolve("SREMonitorPost"));
}
