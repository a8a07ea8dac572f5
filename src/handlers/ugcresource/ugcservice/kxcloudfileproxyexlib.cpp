#include "handlers/ugcresource/ugcservice/kxcloudfileproxyexlib.h"

#include "base/kpivralibraryload.h"
#include "base/ksremonitor.h"
#include "handlers/ugcresource/ugcservice/kugcenum.h"
#include "plax/plaxdirs.h"
#include "qlolite/kdcinfoc.h"
#include "qlolite/kpluginmanager.h"
#include "qlolite/kvymcloudsafesettings.h"
#include "win/winapi.h"

#include <QDir>
#include <QFileInfo>
#include <QLibrary>
#include <QTimer>

namespace {

const QString kLibraryName = QStringLiteral("kpivracorelite");

// Looked up once per process, a missing entry included.
SreMonitorPostFunction resolveSreMonitorPost()
{
    static const SreMonitorPostFunction post = getSreMonitorPost();
    return post;
}

void reportLoadFailure(const QString& errorCode, const QString& errorDesc)
{
    pivra::base::reportLibraryLoadFailure(kLibraryName, errorCode, errorDesc, QStringLiteral("KxCloudFileProxyExLib"));
    if (KDcInfoCDetail::isFirebasePlatform())
        return;
    if (SreMonitorPostFunction post = resolveSreMonitorPost()) {
        SreMonitorRecord record;
        record.event = QStringLiteral("resapply");
        record.name = QStringLiteral("KxCloudFileProxyExLib::tryInit");
        record.message = QStringLiteral("error_code %1, error_desc %2").arg(errorCode, errorDesc);
        record.value1 = 0;
        record.value2 = 4;
        record.value3 = 3;
        record.value4 = 0;
        post(&record);
    }
}

template <typename Entry> Entry resolveEntry(QLibrary& library, const char* name)
{
    return reinterpret_cast<Entry>(library.resolve(name));
}

void answerUnsupportedLater(std::function<void()> answer)
{
    // No context object: the answer must come even when the proxy is gone by then.
    QTimer::singleShot(0, std::move(answer));
}

} // namespace

KxCloudFileProxyExLib::KxCloudFileProxyExLib(QObject* parent)
    : QObject(parent)
{
    tryInit();
}

// Deleting the QLibrary object leaves the library loaded.
KxCloudFileProxyExLib::~KxCloudFileProxyExLib() = default;

void KxCloudFileProxyExLib::tryInit()
{
    if (m_library)
        return;
    const QString folder
        = QDir::toNativeSeparators(plax::dirs::frameworks(QString()) + QStringLiteral("/addons/") + kLibraryName);
    if (QFileInfo(folder).isDir()) {
        QString errorDesc;
        QString errorCode;
        if (!loadLibrary(errorDesc, errorCode))
            reportLoadFailure(errorCode, errorDesc);
    }
    if (KPluginManager* manager = KPluginManager::getInstance()) {
        if (KPlugin* plugin = manager->getPlugin(kLibraryName))
            plugin->load(0, 1);
    }
}

bool KxCloudFileProxyExLib::loadLibrary(QString& errorDesc, QString& errorCode)
{
    const QString path = kpluginconfig::getPluginPath(kLibraryName, QString()) + QDir::separator()
        + plax::getLibFileName(kLibraryName);
    if (path.isEmpty() || !QFileInfo::exists(path)) {
        errorDesc = QStringLiteral("path not exist %1").arg(path);
        return false;
    }
    m_library.reset(new QLibrary(path));
    if (!m_library->load()) {
        errorCode = QString::number(GetLastError());
        errorDesc = m_library->errorString() + path;
        return false;
    }
    QLibrary& library = *m_library;
    m_uploadFileToCloud = resolveEntry<UncalledEntry>(library, "UploadFileToCloud");
    m_cancelUploadFileToCloud = resolveEntry<UncalledEntry>(library, "CancelUploadFileToCloud");
    m_downloadFile = resolveEntry<UncalledEntry>(library, "DownloadFile");
    m_deleteFile = resolveEntry<UncalledEntry>(library, "DeleteFile");
    m_cancelTask = resolveEntry<UncalledEntry>(library, "CancelTask");
    m_getCloudStorageInfo = resolveEntry<StorageInfoEntry>(library, "GetCloudStorageInfo");
    m_getPersonalWorkspaceForbid = resolveEntry<WorkspaceForbidEntry>(library, "GetPersonalWorkspaceForbid");
    m_isPersonalWorkspaceForbid = resolveEntry<IsWorkspaceForbidEntry>(library, "IsPersonalWorkspaceForbid");
    m_getCorpSpecialGroupId = resolveEntry<UncalledEntry>(library, "GetCorpSpecialGroupId");
    m_corpSpecialGroupId = resolveEntry<GroupIdEntry>(library, "CorpSpecialGroupId");
    m_openCloudFileSharelink = resolveEntry<UncalledEntry>(library, "OpenCloudFileSharelink");
    return true;
}

QString KxCloudFileProxyExLib::getCloudStorageInfo(CloudStorageInfoCallback callback, UnsupportedCallback onUnsupported)
{
    if (m_getCloudStorageInfo)
        return m_getCloudStorageInfo(std::move(callback));
    answerUnsupportedLater([callback, onUnsupported]() {
        if (onUnsupported)
            onUnsupported(KUgcEnum::NO_SUPPORT);
        else if (callback)
            callback(ugcErrorCodeKey(KUgcEnum::NO_SUPPORT), 0, 0);
    });
    return QString();
}

void KxCloudFileProxyExLib::getPersonalWorkspaceForbid(
    WorkspaceForbidCallback callback, UnsupportedCallback onUnsupported)
{
    if (m_getPersonalWorkspaceForbid) {
        m_getPersonalWorkspaceForbid(std::move(callback));
        return;
    }
    answerUnsupportedLater([callback, onUnsupported]() {
        if (onUnsupported)
            onUnsupported(KUgcEnum::NO_SUPPORT);
        else if (callback)
            callback(true);
    });
}

bool KxCloudFileProxyExLib::isPersonalWorkspaceForbid()
{
    return m_isPersonalWorkspaceForbid ? m_isPersonalWorkspaceForbid() : false;
}

QString KxCloudFileProxyExLib::corpSpecialGroupId()
{
    return m_corpSpecialGroupId ? m_corpSpecialGroupId() : QString();
}

QString readCloudSyncFileRoot()
{
    KVymCloudSafeSettings settings;
    const QString userId = settings.getUserId();
    // No signed-in user: an empty group would read the value above every user's.
    if (userId.isEmpty())
        return QString();
    settings.beginGroup(QStringLiteral("UserCenter"));
    settings.beginGroup(userId);
    const QString root = settings.value(QStringLiteral("syncFileRoot")).toString();
    settings.endGroup();
    settings.endGroup();
    return root;
}
