#pragma once

#include <QString>
#include <QStringList>

struct sqlite3;

namespace qlolite {

// A persistent key-value store in one SQLite database file: each entry is a key with a value and a
// third field (a time or stamp), all text. Every text reaches SQL as a bound parameter.
// A batch key names the entries whose key starts with it; an empty batch key names none.
// One object may be used from any thread (SQLite serialises its calls); several objects and
// processes may share a file. Not copyable; the database closes with the object.
class KxLocalStorage {
public:
    KxLocalStorage();
    ~KxLocalStorage();
    KxLocalStorage(const KxLocalStorage&) = delete;
    KxLocalStorage& operator=(const KxLocalStorage&) = delete;

    // Opens (creating when missing) the database file; closes one opened before. False when the file
    // cannot be opened or is no usable store; the object is then closed.
    bool init(const QString& dbPath);
    bool isOpen() const;
    QString path() const;

    // The value and third field of key; false (both cleared) when there is no entry or on failure.
    bool webStorageGet(const QString& key, QString& value, QString& stamp) const;
    // Adds the entry, replacing any entry of the same key.
    bool webStorageAdd(const QString& key, const QString& value, const QString& stamp);
    // Removes the entries the batch key names.
    bool webStorageBatchDel(const QString& key);
    // The entries the batch key names, ordered by key, in three parallel lists (cleared first).
    bool webStorageBatchGet(const QString& key, QStringList& keys, QStringList& values, QStringList& stamps) const;

private:
    void close();

    sqlite3* m_db = nullptr;
    QString m_path;
};

} // namespace qlolite
