#include "services/kmodifycustompropsworker.h"

#include "base/klogtags.h"
#include "qlolite/kxloggerlite.h"

#include <QDir>
#include <QFileInfo>
#include <QHash>
#include <QMutex>
#include <QMutexLocker>
#include <QThread>

#include <memory>

namespace kpivra {
namespace KCustomPropsHelper {

namespace {

// Holds the lock of one output path for its lifetime; locks of paths nobody waits for are
// dropped, so the table grows only with the calls running at once.
class OutputPathLock {
public:
    explicit OutputPathLock(const QString& path)
        : m_key(keyOf(path))
    {
        {
            QMutexLocker guard(&registryMutex());
            std::shared_ptr<Entry>& entry = registry()[m_key];
            if (!entry)
                entry = std::make_shared<Entry>();
            ++entry->users;
            m_entry = entry;
        }
        m_entry->mutex.lock();
    }
    ~OutputPathLock()
    {
        m_entry->mutex.unlock();
        QMutexLocker guard(&registryMutex());
        if (--m_entry->users == 0)
            registry().remove(m_key);
    }
    OutputPathLock(const OutputPathLock&) = delete;
    OutputPathLock& operator=(const OutputPathLock&) = delete;

private:
    struct Entry {
        QMutex mutex;
        int users = 0;
    };

    static QString keyOf(const QString& path)
    {
        const QString key = QDir::cleanPath(QFileInfo(path).absoluteFilePath());
#ifdef Q_OS_WIN
        return key.toLower();
#else
        return key;
#endif
    }
    static QMutex& registryMutex()
    {
        static QMutex mutex;
        return mutex;
    }
    static QHash<QString, std::shared_ptr<Entry>>& registry()
    {
        static QHash<QString, std::shared_ptr<Entry>> entries;
        return entries;
    }

    QString m_key;
    std::shared_ptr<Entry> m_entry;
};

} // namespace

KModifyCustomPropsWorker::KModifyCustomPropsWorker(const QString& source, const QString& output,
    const QHash<QString, QString>& props, const KCustomPropsLimits& limits)
    : m_source(source)
    , m_output(output)
    , m_props(props)
    , m_limits(limits)
{
}

void KModifyCustomPropsWorker::process()
{
    {
        const OutputPathLock lock(m_output);
        KModifyCustomPropsErrorInfo info;
        info.code = 0;
        if (!isCopyCurrent(m_source, m_output, m_props, m_limits))
            info = modifyCustomProps(m_source, m_output, m_props, m_limits);
        if (info.code == 0) {
            Q_EMIT onSuccess(m_source, m_output);
        } else {
            KxLoggerLite::writeError(pivra::logtag::customProps,
                QStringLiteral("modifying %1 failed: %2 %3").arg(m_source).arg(info.code).arg(info.desc));
            Q_EMIT onError(m_source, info);
        }
    }
    thread()->quit();
}

} // namespace KCustomPropsHelper
} // namespace kpivra
