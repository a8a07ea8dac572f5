#pragma once

#include <QObject>
#include <QString>

#include <functional>
#include <memory>

class QLibrary;

// The gateway to the cloud-file entries of the core-lite library. The library is loaded once, from
// the constructor, and only when the framework add-on folder "kpivracorelite" exists; a failed load
// is reported once per proxy (telemetry, log, monitoring record). GUI thread only.
//
// When the library or an entry is missing, the asynchronous wrappers still answer exactly once, on a
// later turn of the event loop: onUnsupported receives KUgcEnum::NO_SUPPORT when it is set, otherwise
// the storage callback receives ("no_support", 0, 0) and the workspace callback true (forbidden).
class KxCloudFileProxyExLib : public QObject {
    Q_OBJECT
public:
    using CloudStorageInfoCallback = std::function<void(const QString& text, qint64 used, qint64 total)>;
    using WorkspaceForbidCallback = std::function<void(bool forbidden)>;
    using UnsupportedCallback = std::function<void(int errorCode)>;

    explicit KxCloudFileProxyExLib(QObject* parent = nullptr);
    ~KxCloudFileProxyExLib() override;

    // The library's text (empty without it); the callback later carries used and total bytes.
    QString getCloudStorageInfo(CloudStorageInfoCallback callback, UnsupportedCallback onUnsupported = {});
    void getPersonalWorkspaceForbid(WorkspaceForbidCallback callback, UnsupportedCallback onUnsupported = {});
    // The library's answer, false without it.
    bool isPersonalWorkspaceForbid();
    // The library's answer, empty without it.
    QString corpSpecialGroupId();

protected:
    // Loads the library from its plug-in folder and resolves the entries; false with a description
    // and an error code when it cannot. Called once, from the constructor (so a subclass's override
    // does not take part; tests steer the load through the plug-in folder).
    virtual bool loadLibrary(QString& errorDesc, QString& errorCode);

private:
    using StorageInfoEntry = QString (*)(std::function<void(const QString&, qint64, qint64)>);
    using WorkspaceForbidEntry = void (*)(std::function<void(bool)>);
    using IsWorkspaceForbidEntry = bool (*)();
    using GroupIdEntry = QString (*)();
    using UncalledEntry = void (*)();

    void tryInit();

    std::unique_ptr<QLibrary> m_library;
    UncalledEntry m_uploadFileToCloud = nullptr;
    UncalledEntry m_cancelUploadFileToCloud = nullptr;
    UncalledEntry m_downloadFile = nullptr;
    UncalledEntry m_deleteFile = nullptr;
    UncalledEntry m_cancelTask = nullptr;
    StorageInfoEntry m_getCloudStorageInfo = nullptr;
    WorkspaceForbidEntry m_getPersonalWorkspaceForbid = nullptr;
    IsWorkspaceForbidEntry m_isPersonalWorkspaceForbid = nullptr;
    UncalledEntry m_getCorpSpecialGroupId = nullptr;
    GroupIdEntry m_corpSpecialGroupId = nullptr;
    UncalledEntry m_openCloudFileSharelink = nullptr;
};

// The signed-in user's cloud sync root folder from the cloud-sync settings; empty when none is set.
QString readCloudSyncFileRoot();
