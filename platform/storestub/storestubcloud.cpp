#include "storestub/storestubcloud.h"

#include "storestub/storestubserver.h"

#include <httplib.h>

#include <QCryptographicHash>
#include <QJsonArray>
#include <QJsonDocument>
#include <QMutexLocker>
#include <QRegularExpression>
#include <QStringList>
#include <QUrl>
#include <QVariant>

#include <chrono>
#include <functional>
#include <string>
#include <thread>

namespace storestub {
namespace {

constexpr qint64 kFirstFolderId = 2001;
constexpr qint64 kFirstFileId = 100001;
constexpr qint64 kFirstRecordId = 5001;

std::string toStd(const QByteArray& bytes)
{
    return std::string(bytes.constData(), static_cast<size_t>(bytes.size()));
}

QByteArray fromStd(const std::string& text)
{
    return QByteArray(text.data(), static_cast<int>(text.size()));
}

// A JSON text for a 64-bit id, written exactly in place of the text by exactNumbers (Qt writes
// integers above 2^53 through a double).
QString exactNumber(qint64 value)
{
    return QStringLiteral("__exact_number_%1__").arg(value);
}

QByteArray exactNumbers(QByteArray text)
{
    static const QRegularExpression placeholder(QStringLiteral("\"__exact_number_(-?[0-9]+)__\""));
    QString out = QString::fromUtf8(text);
    out.replace(placeholder, QStringLiteral("\\1"));
    return out.toUtf8();
}

QByteArray compact(const QJsonObject& object)
{
    return exactNumbers(QJsonDocument(object).toJson(QJsonDocument::Compact));
}

QByteArray errorBody(const QString& message)
{
    return compact({ { QStringLiteral("result"), QStringLiteral("error") }, { QStringLiteral("msg"), message } });
}

QByteArray okBody(const QJsonValue& data = QJsonValue())
{
    QJsonObject object { { QStringLiteral("result"), QStringLiteral("ok") } };
    if (!data.isUndefined() && !data.isNull())
        object.insert(QStringLiteral("data"), data);
    return compact(object);
}

// A 64-bit id from a JSON number or a decimal text, without a detour through a double.
bool readId(const QJsonValue& value, qint64* id)
{
    bool ok = false;
    if (value.isString()) {
        *id = value.toString().toLongLong(&ok);
        return ok;
    }
    if (!value.isDouble())
        return false;
    const QVariant variant = value.toVariant();
    if (variant.type() == QVariant::LongLong || variant.type() == QVariant::Int) {
        *id = variant.toLongLong();
        return true;
    }
    const double number = variant.toDouble();
    if (number != static_cast<double>(static_cast<qint64>(number)))
        return false;
    *id = static_cast<qint64>(number);
    return true;
}

bool readId(const QString& text, qint64* id)
{
    bool ok = false;
    *id = text.toLongLong(&ok);
    return ok;
}

QString md5Hex(const QByteArray& bytes)
{
    return QString::fromLatin1(QCryptographicHash::hash(bytes, QCryptographicHash::Md5).toHex());
}

QJsonObject parseObject(const QByteArray& body, bool* ok)
{
    QJsonParseError error;
    const QJsonDocument document = QJsonDocument::fromJson(body, &error);
    *ok = error.error == QJsonParseError::NoError && document.isObject();
    return document.object();
}

} // namespace

StoreStubCloud::StoreStubCloud(StoreStubServer& server)
    : m_server(server)
{
    reset();
}

void StoreStubCloud::reset()
{
    releaseAll();
    QMutexLocker lock(&m_mutex);
    m_files.clear();
    m_sessions.clear();
    m_transfers.clear();
    m_records.clear();
    m_objects.clear();
    m_deletions.clear();
    m_folderIds.clear();
    m_rules.clear();
    m_zeroIds = false;
    m_nextFolderId = kFirstFolderId;
    m_nextFileId = kFirstFileId;
    m_nextRecordId = kFirstRecordId;
    m_nextSession = 1;
    m_nextObject = 1;
    m_transferBase.clear();
}

QList<StoreStubCloud::File> StoreStubCloud::files() const
{
    QMutexLocker lock(&m_mutex);
    return m_files.values();
}

int StoreStubCloud::fileCount() const
{
    QMutexLocker lock(&m_mutex);
    return m_files.size();
}

bool StoreStubCloud::hasFile(qint64 id) const
{
    QMutexLocker lock(&m_mutex);
    return m_files.contains(id);
}

StoreStubCloud::File StoreStubCloud::file(qint64 id) const
{
    QMutexLocker lock(&m_mutex);
    return m_files.value(id);
}

qint64 StoreStubCloud::addFile(const QString& folder, const QString& name, const QByteArray& bytes)
{
    QMutexLocker lock(&m_mutex);
    File file;
    file.id = m_nextFileId++;
    file.folder = folder;
    file.name = name;
    file.bytes = bytes;
    file.sha1 = QString::fromLatin1(QCryptographicHash::hash(bytes, QCryptographicHash::Sha1).toHex());
    file.sha256 = QString::fromLatin1(QCryptographicHash::hash(bytes, QCryptographicHash::Sha256).toHex());
    m_files.insert(file.id, file);
    return file.id;
}

QList<StoreStubCloud::PendingTransfer> StoreStubCloud::pendingTransfers() const
{
    QMutexLocker lock(&m_mutex);
    return m_transfers.values();
}

int StoreStubCloud::uploadSessionCount() const
{
    QMutexLocker lock(&m_mutex);
    return m_sessions.size();
}

QList<StoreStubCloud::Record> StoreStubCloud::records() const
{
    QMutexLocker lock(&m_mutex);
    return m_records.values();
}

int StoreStubCloud::recordCount() const
{
    QMutexLocker lock(&m_mutex);
    return m_records.size();
}

bool StoreStubCloud::hasRecord(qint64 id) const
{
    QMutexLocker lock(&m_mutex);
    return m_records.contains(id);
}

qint64 StoreStubCloud::addRecord(const QJsonObject& body)
{
    QMutexLocker lock(&m_mutex);
    Record record;
    record.id = m_nextRecordId++;
    record.collectId = QStringLiteral("c%1").arg(record.id);
    record.body = body;
    m_records.insert(record.id, record);
    return record.id;
}

QList<StoreStubCloud::Object> StoreStubCloud::objects() const
{
    QMutexLocker lock(&m_mutex);
    return m_objects;
}

int StoreStubCloud::objectCount() const
{
    QMutexLocker lock(&m_mutex);
    return m_objects.size();
}

QList<StoreStubCloud::Deletion> StoreStubCloud::deletions() const
{
    QMutexLocker lock(&m_mutex);
    return m_deletions;
}

void StoreStubCloud::setRule(Operation operation, const Rule& rule)
{
    QMutexLocker lock(&m_mutex);
    m_rules[operation].append(RuleState { rule, 0 });
}

void StoreStubCloud::clearRules()
{
    QMutexLocker lock(&m_mutex);
    m_rules.clear();
}

void StoreStubCloud::hold(Operation operation)
{
    QMutexLocker lock(&m_mutex);
    m_holds.insert(operation);
}

void StoreStubCloud::release(Operation operation)
{
    QMutexLocker lock(&m_mutex);
    m_holds.remove(operation);
    m_holdReleased.wakeAll();
}

void StoreStubCloud::releaseAll()
{
    QMutexLocker lock(&m_mutex);
    m_holds.clear();
    m_holdReleased.wakeAll();
}

int StoreStubCloud::heldCount(Operation operation) const
{
    QMutexLocker lock(&m_mutex);
    return m_heldCounts.value(operation);
}

void StoreStubCloud::waitWhileHeld(Operation operation)
{
    QMutexLocker lock(&m_mutex);
    if (!m_holds.contains(operation))
        return;
    ++m_heldCounts[operation];
    while (m_holds.contains(operation))
        m_holdReleased.wait(&m_mutex);
    --m_heldCounts[operation];
}

void StoreStubCloud::setCommitAnswersZeroId(bool zero)
{
    QMutexLocker lock(&m_mutex);
    m_zeroIds = zero;
}

void StoreStubCloud::setNextIds(qint64 folderId, qint64 fileId, qint64 recordId)
{
    QMutexLocker lock(&m_mutex);
    m_nextFolderId = folderId;
    m_nextFileId = fileId;
    m_nextRecordId = recordId;
}

void StoreStubCloud::setTransferBaseUrl(const QString& base)
{
    QMutexLocker lock(&m_mutex);
    m_transferBase = base;
}

QString StoreStubCloud::transferBase() const
{
    return m_transferBase.isEmpty() ? m_server.baseUrl() : m_transferBase;
}

bool StoreStubCloud::applyRule(Operation operation, const QByteArray& body, Answer& answer)
{
    Rule chosen;
    bool found = false;
    {
        QMutexLocker lock(&m_mutex);
        auto it = m_rules.find(operation);
        if (it == m_rules.end())
            return false;
        for (RuleState& state : *it) {
            if (!state.rule.matchBody.isEmpty() && !body.contains(state.rule.matchBody))
                continue;
            const int index = state.seen++;
            if (index < state.rule.skip)
                continue;
            if (state.rule.count >= 0 && index >= state.rule.skip + state.rule.count)
                continue;
            chosen = state.rule;
            found = true;
            break;
        }
    }
    if (!found)
        return false;
    if (chosen.delayMs > 0)
        std::this_thread::sleep_for(std::chrono::milliseconds(chosen.delayMs));
    if (chosen.status == 0)
        return false;
    answer.status = chosen.status;
    answer.body = chosen.body;
    return true;
}

StoreStubCloud::Answer StoreStubCloud::uploadInfo(const QJsonObject& body)
{
    Answer answer;
    const QString folder = body.value(QStringLiteral("folder")).toString();
    const QString name = body.value(QStringLiteral("name")).toString();
    qint64 size = 0;
    if (folder.isEmpty() || name.isEmpty() || !readId(body.value(QStringLiteral("size")), &size) || size < 0) {
        answer.status = 400;
        answer.body = errorBody(QStringLiteral("folder, name and size are required"));
        return answer;
    }
    QMutexLocker lock(&m_mutex);
    Session session;
    session.id = QStringLiteral("s%1").arg(m_nextSession++);
    session.token = md5Hex(session.id.toUtf8() + name.toUtf8()).left(16);
    session.folder = folder;
    session.name = name;
    session.size = size;
    session.sha256 = body.value(QStringLiteral("sha256")).toString();
    if (!m_folderIds.contains(folder))
        m_folderIds.insert(folder, m_nextFolderId++);
    session.parentId = m_folderIds.value(folder);
    session.store = QJsonObject { { QStringLiteral("provider"), QStringLiteral("storestub") },
        { QStringLiteral("region"), QStringLiteral("local") } };
    m_sessions.insert(session.id, session);

    QJsonObject data;
    data.insert(QStringLiteral("request"),
        QJsonObject {
            { QStringLiteral("headers"), QJsonObject { { QStringLiteral("X-Cloud-Token"), session.token } } } });
    data.insert(QStringLiteral("url"), transferBase() + QStringLiteral("/cloud/transfer/") + session.id);
    data.insert(QStringLiteral("parent_id"), exactNumber(session.parentId));
    data.insert(QStringLiteral("response"),
        QJsonObject { { QStringLiteral("args_key"), QStringLiteral("headers.x-object-key") },
            { QStringLiteral("args_etag"), QStringLiteral("headers.etag") } });
    data.insert(QStringLiteral("store"), session.store);
    answer.body = okBody(data);
    return answer;
}

StoreStubCloud::Answer StoreStubCloud::transfer(const QString& sessionId, const QString& token, const QByteArray& bytes)
{
    Answer answer;
    QMutexLocker lock(&m_mutex);
    const auto session = m_sessions.constFind(sessionId);
    if (session == m_sessions.constEnd()) {
        answer.status = 404;
        answer.body = errorBody(QStringLiteral("no such upload"));
        return answer;
    }
    if (token != session->token) {
        answer.status = 403;
        answer.body = errorBody(QStringLiteral("bad upload token"));
        return answer;
    }
    PendingTransfer transfer;
    transfer.session = sessionId;
    transfer.key = QStringLiteral("objects/") + sessionId;
    transfer.etag = md5Hex(bytes);
    transfer.bytes = bytes;
    m_transfers.insert(sessionId, transfer);
    answer.headers.insert(QStringLiteral("X-Object-Key"), transfer.key);
    answer.headers.insert(QStringLiteral("ETag"), transfer.etag);
    answer.body = okBody();
    return answer;
}

StoreStubCloud::Answer StoreStubCloud::commit(const QJsonObject& body)
{
    Answer answer;
    answer.status = 400;
    const QString key = body.value(QStringLiteral("key")).toString();
    QMutexLocker lock(&m_mutex);
    QString sessionId;
    for (auto it = m_transfers.cbegin(); it != m_transfers.cend(); ++it) {
        if (it->key == key)
            sessionId = it.key();
    }
    if (sessionId.isEmpty()) {
        answer.body = errorBody(QStringLiteral("no transfer with this key"));
        return answer;
    }
    const PendingTransfer transfer = m_transfers.value(sessionId);
    const Session session = m_sessions.value(sessionId);
    qint64 size = -1;
    qint64 parentId = 0;
    if (body.value(QStringLiteral("etag")).toString() != transfer.etag
        || !readId(body.value(QStringLiteral("size")), &size) || size != transfer.bytes.size()
        || !readId(body.value(QStringLiteral("parentid")), &parentId) || parentId != session.parentId
        || body.value(QStringLiteral("store")) != session.store) {
        answer.body = errorBody(QStringLiteral("commit does not match its transfer"));
        return answer;
    }
    m_transfers.remove(sessionId);
    answer.status = 200;
    if (m_zeroIds) {
        answer.body = okBody(QJsonObject { { QStringLiteral("id"), 0 } });
        return answer;
    }
    File file;
    file.id = m_nextFileId++;
    file.parentId = parentId;
    file.folder = session.folder;
    file.name = body.value(QStringLiteral("name")).toString();
    file.sha1 = body.value(QStringLiteral("sha1")).toString();
    file.sha256 = session.sha256;
    file.bytes = transfer.bytes;
    m_files.insert(file.id, file);
    answer.body = okBody(QJsonObject { { QStringLiteral("id"), exactNumber(file.id) } });
    return answer;
}

StoreStubCloud::Answer StoreStubCloud::fileUrl(const QString& fileId)
{
    Answer answer;
    qint64 id = 0;
    QMutexLocker lock(&m_mutex);
    if (!readId(fileId, &id) || !m_files.contains(id)) {
        answer.status = 404;
        answer.body = compact(
            { { QStringLiteral("result"), QStringLiteral("error") }, { QStringLiteral("data"), QJsonObject() } });
        return answer;
    }
    answer.body = okBody(
        QJsonObject { { QStringLiteral("url"), transferBase() + QStringLiteral("/cloud/download/%1").arg(id) } });
    return answer;
}

StoreStubCloud::Answer StoreStubCloud::download(const QString& fileId)
{
    Answer answer;
    qint64 id = 0;
    QMutexLocker lock(&m_mutex);
    if (!readId(fileId, &id) || !m_files.contains(id)) {
        answer.status = 404;
        answer.body = errorBody(QStringLiteral("no such file"));
        return answer;
    }
    answer.body = m_files.value(id).bytes;
    answer.contentType = "application/octet-stream";
    return answer;
}

StoreStubCloud::Answer StoreStubCloud::remove(Operation operation, const QByteArray& body)
{
    Answer answer;
    bool ok = false;
    const QJsonObject object = parseObject(body, &ok);
    Deletion deletion;
    deletion.operation = operation;
    if (!ok || !readId(object.value(QStringLiteral("group_id")), &deletion.groupId)
        || !readId(object.value(QStringLiteral("file_id")), &deletion.fileId)) {
        answer.status = 400;
        answer.body = errorBody(QStringLiteral("group_id and file_id are required"));
        return answer;
    }
    QMutexLocker lock(&m_mutex);
    deletion.found = m_files.remove(deletion.fileId) > 0;
    m_deletions.append(deletion);
    answer.body = deletion.found ? okBody() : errorBody(QStringLiteral("no such file"));
    return answer;
}

StoreStubCloud::Answer StoreStubCloud::addRecords(const QString& rmsp, const QByteArray& body)
{
    Answer answer;
    const QJsonDocument document = QJsonDocument::fromJson(body);
    const QJsonArray items = document.array();
    if (!document.isArray() || items.isEmpty()) {
        answer.status = 400;
        answer.body = errorBody(QStringLiteral("a non-empty array of records is required"));
        return answer;
    }
    for (const QJsonValue& item : items) {
        if (!item.isObject()) {
            answer.status = 400;
            answer.body = errorBody(QStringLiteral("records must be objects"));
            return answer;
        }
    }
    QMutexLocker lock(&m_mutex);
    QJsonArray list;
    for (const QJsonValue& item : items) {
        Record record;
        record.id = m_nextRecordId++;
        record.collectId = QStringLiteral("c%1").arg(record.id);
        record.rmsp = rmsp;
        record.body = item.toObject();
        m_records.insert(record.id, record);
        list.append(QJsonObject {
            { QStringLiteral("id"), exactNumber(record.id) }, { QStringLiteral("collect_id"), record.collectId } });
    }
    answer.body = okBody(QJsonObject { { QStringLiteral("list"), list } });
    return answer;
}

StoreStubCloud::Answer StoreStubCloud::removeRecords(const QString& ids)
{
    Answer answer;
    const QStringList parts = ids.split(QLatin1Char(','));
    QMutexLocker lock(&m_mutex);
    bool all = !ids.isEmpty();
    for (const QString& part : parts) {
        qint64 id = 0;
        if (!readId(part, &id) || m_records.remove(id) == 0)
            all = false;
    }
    if (!all)
        answer.status = 404;
    answer.body = all ? okBody() : errorBody(QStringLiteral("no such record"));
    return answer;
}

StoreStubCloud::Answer StoreStubCloud::uploadObject(const QString& bucket, const QString& folder, const QString& suffix,
    const QString& contentType, const QByteArray& bytes)
{
    Answer answer;
    if (bucket.isEmpty() || bytes.isEmpty()) {
        answer.status = 400;
        answer.body = errorBody(QStringLiteral("a bucket and a non-empty object are required"));
        return answer;
    }
    QMutexLocker lock(&m_mutex);
    Object object;
    object.bucket = bucket;
    object.folder = folder;
    object.name = QStringLiteral("obj%1").arg(m_nextObject++);
    if (!suffix.isEmpty())
        object.name += QLatin1Char('.') + suffix;
    object.contentType = contentType;
    object.bytes = bytes;
    m_objects.append(object);
    answer.body = okBody(QJsonObject { { QStringLiteral("name"), object.name } });
    return answer;
}

void StoreStubCloud::install(httplib::Server& http)
{
    // Every handler: the rule of its operation first, then the normal answer.
    auto serve = [this](Operation operation, const httplib::Request& req, httplib::Response& res,
                     const std::function<Answer()>& normal) {
        res.set_header("Connection", "close");
        Answer answer;
        const bool ruled = applyRule(operation, fromStd(req.body), answer);
        waitWhileHeld(operation);
        if (!ruled)
            answer = normal();
        res.status = answer.status;
        for (auto it = answer.headers.cbegin(); it != answer.headers.cend(); ++it)
            res.set_header(it.key().toStdString().c_str(), it.value().toStdString());
        res.set_content(toStd(answer.body), answer.contentType.constData());
    };
    auto param = [](const httplib::Request& req, const char* name) {
        return req.has_param(name) ? toQString(req.get_param_value(name)) : QString();
    };

    http.Post("/proxy/tools/api/cloud/v2/upload", [this, serve](const httplib::Request& req, httplib::Response& res) {
        bool ok = false;
        const QJsonObject body = parseObject(fromStd(req.body), &ok);
        const bool isCommit = body.contains(QStringLiteral("key")) || body.contains(QStringLiteral("etag"));
        serve(isCommit ? Commit : UploadInfo, req, res, [&]() {
            if (!ok) {
                Answer bad;
                bad.status = 400;
                bad.body = errorBody(QStringLiteral("a JSON object is required"));
                return bad;
            }
            return isCommit ? commit(body) : uploadInfo(body);
        });
    });
    http.Post(
        R"(/cloud/transfer/([A-Za-z0-9_-]+))", [this, serve](const httplib::Request& req, httplib::Response& res) {
            serve(Transfer, req, res, [&]() {
                return transfer(
                    toQString(req.matches[1]), toQString(req.get_header_value("X-Cloud-Token")), fromStd(req.body));
            });
        });
    http.Get("/proxy/tools/api/cloud/v1/file_url",
        [this, serve, param](const httplib::Request& req, httplib::Response& res) {
            serve(FileUrl, req, res, [&]() { return fileUrl(param(req, "file_id")); });
        });
    http.Get(R"(/cloud/download/([0-9]+))", [this, serve](const httplib::Request& req, httplib::Response& res) {
        serve(Download, req, res, [&]() { return download(toQString(req.matches[1])); });
    });
    http.Post(
        "/proxy/tools/api/cloud/v1/delete_file", [this, serve](const httplib::Request& req, httplib::Response& res) {
            serve(RollbackDelete, req, res, [&]() { return remove(RollbackDelete, fromStd(req.body)); });
        });
    http.Post("/cloud/api/v1/files/delete", [this, serve](const httplib::Request& req, httplib::Response& res) {
        serve(CloudDelete, req, res, [&]() { return remove(CloudDelete, fromStd(req.body)); });
    });
    http.Post("/proxy/resource-lib/user_collect/v2/add",
        [this, serve, param](const httplib::Request& req, httplib::Response& res) {
            serve(AddRecord, req, res, [&]() { return addRecords(param(req, "rmsp"), fromStd(req.body)); });
        });
    http.Delete("/proxy/resource-lib/user_collect/v1/del",
        [this, serve, param](const httplib::Request& req, httplib::Response& res) {
            serve(RemoveRecord, req, res, [&]() { return removeRecords(param(req, "collect_ids")); });
        });
    http.Post("/obx/upload", [this, serve, param](const httplib::Request& req, httplib::Response& res) {
        serve(ObjectUpload, req, res, [&]() {
            return uploadObject(param(req, "bucket"), param(req, "folder"), param(req, "suffix"),
                toQString(req.get_header_value("Content-Type")), fromStd(req.body));
        });
    });
}

} // namespace storestub

STORESTUB_ENDPOINTS(cloud)
{
    stub.cloud().install(http);
}
