#include "qlolite/kxlocalstorage.h"

#include <QByteArray>
#include <QDir>
#include <QFileInfo>

#include <sqlite3.h>

namespace qlolite {
namespace {

// Another process may hold the file for a moment; wait rather than fail.
constexpr int kBusyTimeoutMs = 2000;

const char kCreateTable[] = "CREATE TABLE IF NOT EXISTS webstorage ("
                            "key TEXT PRIMARY KEY NOT NULL, value TEXT NOT NULL, stamp TEXT NOT NULL)";

// One prepared statement, finalised on every path.
class Statement {
public:
    Statement(sqlite3* db, const char* sql)
    {
        if (db && sqlite3_prepare_v2(db, sql, -1, &m_stmt, nullptr) != SQLITE_OK) {
            sqlite3_finalize(m_stmt);
            m_stmt = nullptr;
        }
    }
    ~Statement() { sqlite3_finalize(m_stmt); }
    Statement(const Statement&) = delete;
    Statement& operator=(const Statement&) = delete;

    bool isValid() const { return m_stmt != nullptr; }

    // Binds text at a 1-based index; the bytes are copied, so the argument may go at once.
    bool bind(int index, const QString& text)
    {
        const QByteArray utf8 = text.toUtf8();
        return sqlite3_bind_text(m_stmt, index, utf8.constData(), utf8.size(), SQLITE_TRANSIENT) == SQLITE_OK;
    }

    int step() { return sqlite3_step(m_stmt); }

    QString column(int index) const
    {
        const auto* text = reinterpret_cast<const char*>(sqlite3_column_text(m_stmt, index));
        return QString::fromUtf8(text, sqlite3_column_bytes(m_stmt, index));
    }

private:
    sqlite3_stmt* m_stmt = nullptr;
};

} // namespace

KxLocalStorage::KxLocalStorage() = default;

KxLocalStorage::~KxLocalStorage()
{
    close();
}

bool KxLocalStorage::init(const QString& dbPath)
{
    close();
    if (dbPath.isEmpty())
        return false;
    QDir().mkpath(QFileInfo(dbPath).absolutePath());
    const QByteArray file = QDir::toNativeSeparators(dbPath).toUtf8();
    sqlite3* db = nullptr;
    const int flags = SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE | SQLITE_OPEN_FULLMUTEX;
    if (sqlite3_open_v2(file.constData(), &db, flags, nullptr) != SQLITE_OK) {
        sqlite3_close(db);
        return false;
    }
    sqlite3_busy_timeout(db, kBusyTimeoutMs);
    if (sqlite3_exec(db, kCreateTable, nullptr, nullptr, nullptr) != SQLITE_OK) {
        sqlite3_close(db);
        return false;
    }
    m_db = db;
    m_path = dbPath;
    return true;
}

bool KxLocalStorage::isOpen() const
{
    return m_db != nullptr;
}

QString KxLocalStorage::path() const
{
    return m_path;
}

void KxLocalStorage::close()
{
    if (m_db)
        sqlite3_close(m_db);
    m_db = nullptr;
    m_path.clear();
}

bool KxLocalStorage::webStorageGet(const QString& key, QString& value, QString& stamp) const
{
    value.clear();
    stamp.clear();
    Statement query(m_db, "SELECT value, stamp FROM webstorage WHERE key = ?1");
    if (!query.isValid() || !query.bind(1, key) || query.step() != SQLITE_ROW)
        return false;
    value = query.column(0);
    stamp = query.column(1);
    return true;
}

bool KxLocalStorage::webStorageAdd(const QString& key, const QString& value, const QString& stamp)
{
    Statement insert(m_db, "INSERT OR REPLACE INTO webstorage (key, value, stamp) VALUES (?1, ?2, ?3)");
    return insert.isValid() && insert.bind(1, key) && insert.bind(2, value) && insert.bind(3, stamp)
        && insert.step() == SQLITE_DONE;
}

// A prefix test on characters: LIKE would read "%" and "_" of the key as wildcards.
bool KxLocalStorage::webStorageBatchDel(const QString& key)
{
    if (!m_db)
        return false;
    if (key.isEmpty())
        return true;
    Statement remove(m_db, "DELETE FROM webstorage WHERE substr(key, 1, length(?1)) = ?1");
    return remove.isValid() && remove.bind(1, key) && remove.step() == SQLITE_DONE;
}

bool KxLocalStorage::webStorageBatchGet(
    const QString& key, QStringList& keys, QStringList& values, QStringList& stamps) const
{
    keys.clear();
    values.clear();
    stamps.clear();
    if (!m_db)
        return false;
    if (key.isEmpty())
        return true;
    Statement query(
        m_db, "SELECT key, value, stamp FROM webstorage WHERE substr(key, 1, length(?1)) = ?1 ORDER BY key");
    if (!query.isValid() || !query.bind(1, key))
        return false;
    int rc = SQLITE_ROW;
    while ((rc = query.step()) == SQLITE_ROW) {
        keys.append(query.column(0));
        values.append(query.column(1));
        stamps.append(query.column(2));
    }
    if (rc != SQLITE_DONE) {
        keys.clear();
        values.clear();
        stamps.clear();
        return false;
    }
    return true;
}

} // namespace qlolite
