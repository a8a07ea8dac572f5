#pragma once

#include <QByteArray>
#include <QJsonObject>
#include <QJsonValue>
#include <QList>
#include <QMap>
#include <QMutex>
#include <QSet>
#include <QString>
#include <QWaitCondition>

namespace httplib {
class Server;
}

namespace storestub {

class StoreStubServer;

// The user's cloud, the store's records and the object storage behind one stand-in server.
// Paths (under the server's base URL, which tests give the domain key "pivraapivym"):
//   POST   /proxy/tools/api/cloud/v2/upload    upload information or commit, told apart by the body:
//          a body with "key" or "etag" is a commit, one with "folder" an information request
//     information {"folder","name","size","sha256"} -> {"result":"ok","data":{"request":{"headers":
//          {"X-Cloud-Token": t}},"url": transfer URL,"parent_id": folder id,"response":{"args_key":
//          "headers.x-object-key","args_etag":"headers.etag"},"store":{"provider":"storestub","region":"local"}}}
//     commit {"name","size","etag","key","sha1","parentid","store"} -> {"result":"ok","data":{"id": file id}}
//          (id 0 and nothing stored when told to); the key, etag, size, parentid and store must match
//          a transfer of the same session, else 400
//   POST   /cloud/transfer/<session>            the file's bytes; needs the session's "X-Cloud-Token";
//          answers {"result":"ok"} with the headers "X-Object-Key" and "ETag" (the MD5 of the bytes)
//   GET    /proxy/tools/api/cloud/v1/file_url?file_id=N  -> {"result":"ok","data":{"url": download URL}};
//          404 with {"result":"error","data":{}} for an unknown id
//   GET    /cloud/download/<id>                  the file's bytes; 404 for an unknown id
//   POST   /proxy/tools/api/cloud/v1/delete_file {"group_id","file_id"}: the rollback delete
//   POST   /cloud/api/v1/files/delete            the same body: the cloud delete
//          both -> {"result":"ok"} when the file existed, else {"result":"error"} (status 200)
//   POST   /proxy/resource-lib/user_collect/v2/add?rmsp=R  a JSON array of record objects ->
//          {"result":"ok","data":{"list":[{"id": record id,"collect_id": "c<id>"}, ...]}}
//   DELETE /proxy/resource-lib/user_collect/v1/del?rmsp=R&collect_ids=ID[,ID] -> {"result":"ok"} when
//          every id named a record, else 404 with {"result":"error","msg":"no such record"} (the
//          records that were found are removed)
//   POST   /obx/upload?bucket=B&folder=F&suffix=S  the object's bytes -> {"result":"ok","data":{"name": N}};
//          an empty body is refused (400)
// Ids in bodies may be JSON numbers or decimal texts; they are compared exactly as 64-bit integers.
// Every method is thread-safe (handlers run on the server's threads).
class StoreStubCloud {
public:
    enum Operation {
        UploadInfo,
        Transfer,
        Commit,
        FileUrl,
        Download,
        RollbackDelete,
        CloudDelete,
        AddRecord,
        RemoveRecord,
        ObjectUpload,
    };

    // Replaces the normal answer of an operation: after skip matching requests, the next count ones
    // (every one when count < 0) wait delayMs and then, unless status is 0, answer status and body
    // without touching the state. A rule with status 0 only delays.
    struct Rule {
        int status = 500;
        QByteArray body = "{\"result\":\"error\",\"msg\":\"scripted failure\"}";
        int delayMs = 0;
        int skip = 0;
        int count = -1;
        QByteArray matchBody; // applies only to requests whose body contains this (any when empty)
    };

    struct File {
        qint64 id = 0;
        qint64 parentId = 0;
        QString folder;
        QString name;
        QString sha1;
        QString sha256;
        QByteArray bytes;
    };

    // A transfer of bytes not (yet) committed into a file.
    struct PendingTransfer {
        QString session;
        QString key;
        QString etag;
        QByteArray bytes;
    };

    struct Record {
        qint64 id = 0;
        QString collectId;
        QString rmsp;
        QJsonObject body;
    };

    struct Object {
        QString bucket;
        QString folder;
        QString name;
        QString contentType;
        QByteArray bytes;
    };

    // A delete request either path received, whether or not it found the file.
    struct Deletion {
        Operation operation = CloudDelete;
        qint64 groupId = 0;
        qint64 fileId = 0;
        bool found = false;
    };

    explicit StoreStubCloud(StoreStubServer& server);
    StoreStubCloud(const StoreStubCloud&) = delete;
    StoreStubCloud& operator=(const StoreStubCloud&) = delete;

    void install(httplib::Server& http);

    // ---- state, for tests
    QList<File> files() const;
    int fileCount() const;
    bool hasFile(qint64 id) const;
    File file(qint64 id) const; // a default File when unknown
    // Puts a file into the cloud directly (for downloads and deletes); returns its id.
    qint64 addFile(const QString& folder, const QString& name, const QByteArray& bytes);
    QList<PendingTransfer> pendingTransfers() const;
    int uploadSessionCount() const; // information requests answered
    QList<Record> records() const;
    int recordCount() const;
    bool hasRecord(qint64 id) const;
    qint64 addRecord(const QJsonObject& body);
    QList<Object> objects() const;
    int objectCount() const;
    QList<Deletion> deletions() const;

    // ---- steering
    void setRule(Operation operation, const Rule& rule);
    void clearRules();
    // Holds the requests of operation that arrive from now on: each waits (after its rule's delay,
    // before anything is done) until release(). A held request changes the state only once released.
    void hold(Operation operation);
    void release(Operation operation);
    // Requests of operation waiting at the hold now.
    int heldCount(Operation operation) const;
    // Commits answer the id 0 and store nothing.
    void setCommitAnswersZeroId(bool zero);
    // Ids given to the next folder, file and record (folder ids are kept per folder path).
    void setNextIds(qint64 folderId, qint64 fileId, qint64 recordId);
    // Base of the transfer and download URLs the server hands out (its own base URL when empty), so
    // that a test can make it name another host or scheme.
    void setTransferBaseUrl(const QString& base);
    // Forgets all state and steering (held requests are released).
    void reset();
    // Lets every held request go; holds nothing any more.
    void releaseAll();

private:
    struct Session {
        QString id;
        QString token;
        QString folder;
        QString name;
        QString sha256;
        qint64 size = 0;
        qint64 parentId = 0;
        QJsonValue store;
    };

    struct Answer {
        int status = 200;
        QByteArray body;
        QMap<QString, QString> headers;
        QByteArray contentType = "application/json";
    };

    bool applyRule(Operation operation, const QByteArray& body, Answer& answer);
    void waitWhileHeld(Operation operation);
    QString transferBase() const;
    Answer uploadInfo(const QJsonObject& body);
    Answer commit(const QJsonObject& body);
    Answer transfer(const QString& sessionId, const QString& token, const QByteArray& bytes);
    Answer fileUrl(const QString& fileId);
    Answer download(const QString& fileId);
    Answer remove(Operation operation, const QByteArray& body);
    Answer addRecords(const QString& rmsp, const QByteArray& body);
    Answer removeRecords(const QString& ids);
    Answer uploadObject(const QString& bucket, const QString& folder, const QString& suffix, const QString& contentType,
        const QByteArray& bytes);

    StoreStubServer& m_server;
    mutable QMutex m_mutex;
    QMap<qint64, File> m_files;
    QMap<QString, Session> m_sessions;
    QMap<QString, PendingTransfer> m_transfers; // by session
    QMap<qint64, Record> m_records;
    QList<Object> m_objects;
    QList<Deletion> m_deletions;
    QMap<QString, qint64> m_folderIds;
    struct RuleState {
        Rule rule;
        int seen = 0;
    };
    QMap<Operation, QList<RuleState>> m_rules;
    QSet<Operation> m_holds;
    QMap<Operation, int> m_heldCounts;
    QWaitCondition m_holdReleased;
    bool m_zeroIds = false;
    qint64 m_nextFolderId = 0;
    qint64 m_nextFileId = 0;
    qint64 m_nextRecordId = 0;
    qint64 m_nextSession = 0;
    qint64 m_nextObject = 0;
    QString m_transferBase;
};

} // namespace storestub
