/*
 * Exercises the key, value and stamp store on a database file in a temporary folder that is fresh
 * for each test. Entries are added and read singly or by key prefix, and the tests check that
 * keys, values and prefixes are taken as plain text, whatever quotes, SQL or wildcards they
 * contain. The last test covers a store that could not be opened, where the calls must fail by
 * returning false.
 */
#include "qlolite/kxlocalstorage.h"

#include <gtest/gtest.h>

#include <QFile>
#include <QTemporaryDir>

namespace {

class LocalStorageTest : public testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(dir.isValid());
        // The folders "sub/folder" don't exist yet in the new temporary folder, so init() has to
        // create them.
        path = dir.filePath(QStringLiteral("sub/folder/localstorage.db"));
        ASSERT_TRUE(storage.init(path));
    }

    // A failed ASSERT in here leaves only this helper; the calling test goes on.
    void add(const QString& key, const QString& value = QStringLiteral("v"))
    {
        ASSERT_TRUE(storage.webStorageAdd(key, value, QStringLiteral("1")));
    }

    QStringList batchKeys(const QString& batch)
    {
        // The three lists run in parallel, one entry per key, so their sizes must match.
        QStringList keys, values, stamps;
        EXPECT_TRUE(storage.webStorageBatchGet(batch, keys, values, stamps));
        EXPECT_EQ(keys.size(), values.size());
        EXPECT_EQ(keys.size(), stamps.size());
        return keys;
    }

    // Declared first and so destroyed last: the store is gone before its folder is removed.
    QTemporaryDir dir;
    QString path;
    qlolite::KxLocalStorage storage;
};

TEST_F(LocalStorageTest, QuotesAndSqlTextRoundTripAsPlainData)
{
    const QStringList texts = {
        QStringLiteral("it's"),
        QStringLiteral("\"quoted\""),
        QStringLiteral("x'); DROP TABLE webstorage; --"),
        QStringLiteral("' OR '1'='1"),
        QStringLiteral("%_*?"),
        QStringLiteral("naïve 字 \\ \n end"),
        QString(),
    };
    for (const QString& text : texts) {
        // The "k:" in front keeps the key from being empty for the empty text and gives all
        // entries a common prefix for the batch read at the end.
        const QString key = QStringLiteral("k:") + text;
        ASSERT_TRUE(storage.webStorageAdd(key, text, text)) << qPrintable(text);
    }
    // Reads through a second store on the same file, so the entries must have reached the file and
    // not just the memory of the first.
    qlolite::KxLocalStorage reopened;
    ASSERT_TRUE(reopened.init(path));
    for (const QString& text : texts) {
        QString value, stamp;
        ASSERT_TRUE(reopened.webStorageGet(QStringLiteral("k:") + text, value, stamp)) << qPrintable(text);
        EXPECT_EQ(value, text);
        EXPECT_EQ(stamp, text);
    }
    EXPECT_EQ(batchKeys(QStringLiteral("k:")).size(), texts.size());
}

TEST_F(LocalStorageTest, AddReplacesAndGetMissesCleanly)
{
    ASSERT_TRUE(storage.webStorageAdd(QStringLiteral("app"), QStringLiteral("old"), QStringLiteral("1")));
    ASSERT_TRUE(storage.webStorageAdd(QStringLiteral("app"), QStringLiteral("new"), QStringLiteral("2")));
    QString value, stamp;
    ASSERT_TRUE(storage.webStorageGet(QStringLiteral("app"), value, stamp));
    EXPECT_EQ(value, QStringLiteral("new"));
    EXPECT_EQ(stamp, QStringLiteral("2"));
    // Adding a key again replaces its entry; a second row would make the key appear twice here.
    EXPECT_EQ(batchKeys(QStringLiteral("app")), QStringList { QStringLiteral("app") });

    // Filled on purpose: a miss has to clear both outputs, including the stamp "2" left from the
    // read above.
    value = QStringLiteral("stale");
    EXPECT_FALSE(storage.webStorageGet(QStringLiteral("none"), value, stamp));
    EXPECT_TRUE(value.isEmpty());
    EXPECT_TRUE(stamp.isEmpty());
}

TEST_F(LocalStorageTest, BatchKeyNamesTheEntriesItPrefixesWithoutWildcards)
{
    for (const char* key : { "app.a", "app.b", "app%", "apple", "a_p", "other" })
        add(QString::fromLatin1(key));

    EXPECT_EQ(batchKeys(QStringLiteral("app.")), (QStringList { QStringLiteral("app.a"), QStringLiteral("app.b") }));
    // LIKE would read these as wildcards and match every "app..." key.
    EXPECT_EQ(batchKeys(QStringLiteral("app%")), QStringList { QStringLiteral("app%") });
    EXPECT_EQ(batchKeys(QStringLiteral("a_")), QStringList { QStringLiteral("a_p") });
    EXPECT_TRUE(batchKeys(QStringLiteral("' OR 1=1 --")).isEmpty());
    // An empty prefix names no entry, although every key starts with it.
    EXPECT_TRUE(batchKeys(QString()).isEmpty());

    QStringList keys, values, stamps;
    ASSERT_TRUE(storage.webStorageBatchGet(QStringLiteral("app.b"), keys, values, stamps));
    EXPECT_EQ(values, QStringList { QStringLiteral("v") });
    EXPECT_EQ(stamps, QStringList { QStringLiteral("1") });

    // Deleting with an empty prefix succeeds and removes nothing; the entries found below would
    // otherwise be gone.
    EXPECT_TRUE(storage.webStorageBatchDel(QString()));
    EXPECT_TRUE(storage.webStorageBatchDel(QStringLiteral("app%")));
    EXPECT_TRUE(storage.webStorageBatchDel(QStringLiteral("app.")));
    // "app%" and then "app.a" and "app.b" are deleted, which leaves "apple" and "a_p". "apple" was
    // added first but comes second, so the result is ordered by key.
    EXPECT_EQ(batchKeys(QStringLiteral("a")), (QStringList { QStringLiteral("a_p"), QStringLiteral("apple") }));
    EXPECT_EQ(batchKeys(QStringLiteral("other")), QStringList { QStringLiteral("other") });
}

TEST_F(LocalStorageTest, UnusableFileLeavesTheStoreClosed)
{
    const QString garbage = dir.filePath(QStringLiteral("garbage.db"));
    QFile file(garbage);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    // 4096 bytes of "x" make a file that exists and can be read but is no database.
    file.write(QByteArray(4096, 'x'));
    file.close();

    qlolite::KxLocalStorage broken;
    EXPECT_FALSE(broken.init(garbage));
    EXPECT_FALSE(broken.isOpen());
    // An empty path fails too, and the object stays closed for the calls below.
    EXPECT_FALSE(broken.init(QString()));
    QString value, stamp;
    QStringList keys, values, stamps;
    EXPECT_FALSE(broken.webStorageAdd(QStringLiteral("k"), QStringLiteral("v"), QStringLiteral("1")));
    EXPECT_FALSE(broken.webStorageGet(QStringLiteral("k"), value, stamp));
    EXPECT_FALSE(broken.webStorageBatchGet(QStringLiteral("k"), keys, values, stamps));
    EXPECT_FALSE(broken.webStorageBatchDel(QStringLiteral("k")));
}

} // namespace
