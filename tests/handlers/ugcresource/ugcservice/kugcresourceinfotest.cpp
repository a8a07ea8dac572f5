/*
 * Pins how a resource record is read from a variant map, as a page sends it, and written back to
 * one, together with the enum names used for this. Reading is strict: types are accepted by name
 * only, and numbers outside the target range become zero instead of wrapping. The two directions
 * are not mirror images, since reading builds the name from id and suffix and skips several keys
 * that writing emits. The tests are tables of values that call fromMap, toVariantMap and the enum
 * helpers directly, without shared state.
 */
#include "handlers/ugcresource/ugcservice/kugcresourceinfo.h"
#include "handlers/ugcresource/ugcservice/kugcenum.h"

#include <gtest/gtest.h>

#include <QMetaEnum>
#include <QStringList>
#include <QVariantList>
#include <QVariantMap>

#include <limits>

namespace {

// Builds a map with a single entry. An invalid QVariant leaves the map empty, so a table row can
// stand for a key that is absent.
QVariantMap mapOf(const QString& key, const QVariant& value)
{
    QVariantMap map;
    if (value.isValid())
        map.insert(key, value);
    return map;
}

TEST(KUgcResourceInfoTest, FromEmptyMapGivesTheDefaults)
{
    const KUgcResourceInfo info = KUgcResourceInfo::fromMap(QVariantMap());
    EXPECT_EQ(info.resType, -1);
    EXPECT_EQ(info.appType, -1);
    // The name is always put together as id, a dot and suffix; with both parts empty the dot is
    // what remains.
    EXPECT_EQ(info.name, ".");
    EXPECT_EQ(info.size, 0u);
    EXPECT_EQ(info.errorCode, 0);
    EXPECT_EQ(info.applyAction, 0);
    EXPECT_FALSE(info.setBg);
    EXPECT_TRUE(info.id.isEmpty());
    EXPECT_TRUE(info.md5.isEmpty());
    EXPECT_TRUE(info.suffix.isEmpty());
    EXPECT_TRUE(info.cloudFileId.isEmpty());
    EXPECT_TRUE(info.localFilePath.isEmpty());
    EXPECT_TRUE(info.localThumbFilePaths.isEmpty());
}

// A value that names no type gives -1, the same as a missing key. Numbers are refused even when an
// enumerator has that value: template is 1, but neither 1 nor the text "1" is read as template.
TEST(KUgcResourceInfoTest, ReadsTypesByNameInAnyLetterCase)
{
    struct Case {
        const char* key;
        QVariant value;
        int expected;
    };
    // The scoped spelling has a row because QMetaEnum's own key lookup accepts scoped names, while
    // the map must not.
    const QList<Case> cases = {
        { "resType", QStringLiteral("template"), 1 },
        { "resType", QStringLiteral("TEMPLATE"), 1 },
        { "resType", QStringLiteral("TeMpLaTe"), 1 },
        { "resType", QStringLiteral("pictures"), 8 },
        { "resType", QStringLiteral("picture"), 26 },
        { "resType", QStringLiteral("icon"), 27 },
        { "resType", 1, -1 },
        { "resType", QStringLiteral("1"), -1 },
        { "resType", QStringLiteral("invalidResource"), -1 },
        { "resType", QStringLiteral("kugcenum::template"), -1 },
        { "resType", QStringLiteral(""), -1 },
        { "resType", QVariantList { QStringLiteral("template") }, -1 },
        { "resType", QVariant(), -1 },
        { "appType", QStringLiteral("VYM"), 1 },
        { "appType", QStringLiteral("calvo"), 2 },
        { "appType", QStringLiteral("Slidra"), 3 },
        { "appType", QStringLiteral("pdf"), 4 },
        { "appType", 4, -1 },
        { "appType", QStringLiteral("invalidApp"), -1 },
        { "appType", QVariant(), -1 },
    };
    for (const Case& c : cases) {
        const KUgcResourceInfo info = KUgcResourceInfo::fromMap(mapOf(QString::fromLatin1(c.key), c.value));
        // The key is wrapped in a QByteArray to compare its text; comparing the two char pointers
        // would compare addresses.
        const int read = QByteArray(c.key) == "resType" ? info.resType : info.appType;
        EXPECT_EQ(read, c.expected) << c.key << " = " << c.value.toString().toStdString();
    }
}

// All keys are present with distinct values, so a key that is wrongly read, skipped or mixed up
// with another shows in one of the checks.
TEST(KUgcResourceInfoTest, FromMapReadsItsKeysAndMakesTheNameFromIdAndSuffix)
{
    const QVariantMap map = {
        { "id", "42" },
        { "resType", "icons" },
        { "appType", "slidra" },
        { "name", "ignored.txt" },
        { "size", qulonglong(5000000000ull) },
        { "md5", "abc" },
        { "sha1", "not read" },
        { "suffix", "svg" },
        { "cloudFileId", "cf-1" },
        { "localFilePath", "/x/y.svg" },
        { "localThumbFilePaths", QStringList { "/t/1.png", "/t/2.png" } },
        { "previewCdnLinks", QStringList { "not read" } },
        { "internExtraInfo", QVariantMap { { "k", "not read" } } },
        { "applyAction", 3 },
        { "setBg", true },
        { "errorCode", 65536 },
    };
    const KUgcResourceInfo info = KUgcResourceInfo::fromMap(map);
    EXPECT_EQ(info.id, "42");
    EXPECT_EQ(info.resType, KUgcEnum::ICONS);
    EXPECT_EQ(info.appType, KUgcEnum::SLIDRA);
    // The sent name is dropped: "42", a dot and "svg" make the name, whatever the map says.
    EXPECT_EQ(info.name, "42.svg");
    // 5000000000 is above the 32-bit maximum of 4294967295, so a size passing through a 32-bit
    // integer would be caught here.
    EXPECT_EQ(info.size, 5000000000ull);
    EXPECT_EQ(info.md5, "abc");
    // sha1, the preview links and the extra information were in the map but are not taken from it,
    // so a caller cannot set them this way.
    EXPECT_TRUE(info.sha1.isEmpty());
    EXPECT_EQ(info.suffix, "svg");
    EXPECT_EQ(info.cloudFileId, "cf-1");
    EXPECT_EQ(info.localFilePath, "/x/y.svg");
    EXPECT_EQ(info.localThumbFilePaths, (QStringList { "/t/1.png", "/t/2.png" }));
    EXPECT_TRUE(info.previewCdnLinks.isEmpty());
    EXPECT_TRUE(info.internExtraInfo.isEmpty());
    EXPECT_EQ(info.applyAction, 3);
    EXPECT_TRUE(info.setBg);
    EXPECT_EQ(info.errorCode, 65536);
}

// Negative, infinite, NaN and too large values all give 0. The range has to be tested before a
// double is converted, because C++ leaves the conversion undefined when the value does not fit.
TEST(KUgcResourceInfoTest, SizeThatIsNoByteCountReadsAsZero)
{
    // Numbers as a page's JSON arrives: ints, 64-bit ints and doubles.
    const struct {
        QVariant value;
        // 1e19 lies above the signed 64-bit maximum of about 9.22e18 but below the unsigned one of
        // about 1.84e19, so it is a valid size and must not go through a signed type.
        quint64 size;
    } cases[] = {
        { -1, 0 },
        { qlonglong(-5000000000ll), 0 },
        { -2.5, 0 },
        { 1e30, 0 },
        { std::numeric_limits<double>::infinity(), 0 },
        { std::numeric_limits<double>::quiet_NaN(), 0 },
        { "-1", 0 },
        { 12, 12 },
        { 5000000000.0, 5000000000ull },
        { 1e19, 10000000000000000000ull },
        { qulonglong(18446744073709551615ull), 18446744073709551615ull },
        { "123", 123 },
    };
    for (const auto& entry : cases)
        EXPECT_EQ(KUgcResourceInfo::fromMap(mapOf("size", entry.value)).size, entry.size)
            << entry.value.toString().toStdString();
}

// Plain truncation would turn these values into believable codes: 4294967297 is 2^32 + 1 and would
// become 1, and the largest unsigned 64-bit number would become -1, the value of no_support.
TEST(KUgcResourceInfoTest, IntsBeyondTheIntRangeReadAsZero)
{
    const struct {
        QVariant value;
        int number;
    } cases[] = {
        { qlonglong(4294967297ll), 0 },
        { qulonglong(18446744073709551615ull), 0 },
        { 3e9, 0 },
        { -1e30, 0 },
        { std::numeric_limits<double>::infinity(), 0 },
        { "4294967297", 0 },
        { -1, -1 },
        { 65536, 65536 },
        { qlonglong(-5), -5 },
        { 7.0, 7 },
        { "12", 12 },
    };
    // Both int fields get the same rows, so a field that is read by a different conversion is
    // noticed.
    for (const auto& entry : cases) {
        const std::string shown = entry.value.toString().toStdString();
        EXPECT_EQ(KUgcResourceInfo::fromMap(mapOf("errorCode", entry.value)).errorCode, entry.number) << shown;
        EXPECT_EQ(KUgcResourceInfo::fromMap(mapOf("applyAction", entry.value)).applyAction, entry.number) << shown;
    }
}

// Of the digests, md5 is written, while sha1 and sha256 are left out along with the thumbnail
// paths.
TEST(KUgcResourceInfoTest, ToVariantMapWritesEveryKeyButTheDigestsAndThumbnails)
{
    KUgcResourceInfo info;
    info.id = QStringLiteral("7");
    info.resType = KUgcEnum::ICON;
    info.appType = KUgcEnum::PDF;
    info.name = QStringLiteral("file.svg");
    info.size = 5000000000ull;
    info.md5 = QStringLiteral("m");
    info.sha1 = QStringLiteral("s1");
    info.sha256 = QStringLiteral("s256");
    info.suffix = QStringLiteral("svg");
    info.cloudFileId = QStringLiteral("c");
    info.previewCdnLinks = QStringList { QStringLiteral("/p/1") };
    info.applyAction = 2;
    info.setBg = true;
    info.localFilePath = QStringLiteral("/l/file.svg");
    info.localThumbFilePaths = QStringList { QStringLiteral("/t/1.png") };
    info.errorCode = KUgcEnum::OBX_UPLOAD_ERROR;
    info.internExtraInfo = QVariantMap { { QStringLiteral("collect_id"), 9 } };

    const QVariantMap map = info.toVariantMap();
    // The sorted key list is compared as a whole, so a key newly added to the output fails here
    // until the list is extended.
    QStringList keys = map.keys();
    keys.sort();
    EXPECT_EQ(keys,
        (QStringList { "appType", "applyAction", "cloudFileId", "errorCode", "id", "internExtraInfo", "localFilePath",
            "md5", "name", "previewCdnLinks", "resType", "setBg", "size", "suffix" }));
    // Types go out as lower-case names, the form that fromMap accepts back.
    EXPECT_EQ(map.value("resType"), "icon");
    EXPECT_EQ(map.value("appType"), "pdf");
    // The stored type matters besides the value, since toULongLong() would also succeed on a
    // string or a double.
    EXPECT_EQ(map.value("size").type(), QVariant::ULongLong);
    EXPECT_EQ(map.value("size").toULongLong(), 5000000000ull);
    EXPECT_EQ(map.value("errorCode").type(), QVariant::Int);
    EXPECT_EQ(map.value("errorCode").toInt(), 5);
    EXPECT_EQ(map.value("previewCdnLinks").toStringList(), QStringList { "/p/1" });
    EXPECT_EQ(map.value("internExtraInfo").toMap().value("collect_id"), 9);
    EXPECT_EQ(map.value("applyAction"), 2);
    EXPECT_EQ(map.value("setBg"), true);

    // A round trip loses data by design of the two key sets: "file.svg" comes back as "7.svg" from
    // id and suffix, and the preview links and extra information are written but not read again.
    const KUgcResourceInfo back = KUgcResourceInfo::fromMap(map);
    EXPECT_EQ(back.name, "7.svg");
    EXPECT_TRUE(back.sha1.isEmpty());
    EXPECT_TRUE(back.sha256.isEmpty());
    EXPECT_TRUE(back.previewCdnLinks.isEmpty());
    EXPECT_TRUE(back.internExtraInfo.isEmpty());
    EXPECT_TRUE(back.localThumbFilePaths.isEmpty());
    EXPECT_EQ(back.resType, info.resType);
    EXPECT_EQ(back.appType, info.appType);
    EXPECT_EQ(back.size, info.size);
    EXPECT_EQ(back.errorCode, info.errorCode);
}

// The value -1 has an enumerator of its own and gives a name, whereas 4 and 0 belong to no
// enumerator and give an empty string rather than a number.
TEST(KUgcResourceInfoTest, TypesWithoutEnumeratorWriteTheirKeysAsTheRuleSays)
{
    struct Case {
        int resType;
        int appType;
        const char* resKey;
        const char* appKey;
    };
    const QList<Case> cases = {
        { -1, -1, "invalidresource", "invalidapp" },
        { 4, 0, "", "" },
        { 8, 1, "pictures", "vym" },
        { 12, 2, "audio", "calvo" },
    };
    for (const Case& c : cases) {
        KUgcResourceInfo info;
        info.resType = c.resType;
        info.appType = c.appType;
        const QVariantMap map = info.toVariantMap();
        EXPECT_EQ(map.value("resType").toString(), c.resKey) << c.resType;
        EXPECT_EQ(map.value("appType").toString(), c.appKey) << c.appType;
    }
}

TEST(KUgcEnumTest, ErrorCodeKeysAreTheLowerCaseEnumeratorNames)
{
    // The last two rows are values without an enumerator; the lookup must answer with an empty
    // string for them. The others show that the name is lower-cased with its underscores kept.
    const QList<QPair<int, QString>> cases = {
        { 65536, "cloud_file_not_found_error" },
        { 65535, "internal_error_code_base" },
        { -1, "no_support" },
        { 0, "success" },
        { 10, "not_support_format_selected_error" },
        { 12, "cloud_personal_workspace_forbid" },
        { 14, "" },
        { -2, "" },
    };
    for (const auto& c : cases)
        EXPECT_EQ(ugcErrorCodeKey(KUgcEnum::KUgcErrorCode(c.first)), c.second) << c.first;
}

TEST(KUgcEnumTest, MetaObjectOffersTheFourEnumsByName)
{
    const QMetaObject& meta = KUgcEnum::staticMetaObject;
    // indexOfEnumerator() returns -1 for an unknown name, so this fails if an enum is no longer
    // registered with the meta-object system.
    for (const char* name : { "KUgcResourceType", "KUgcAppType", "KUgcErrorCode", "KUgcNotifyType" })
        EXPECT_GE(meta.indexOfEnumerator(name), 0) << name;
    const QMetaEnum notify = meta.enumerator(meta.indexOfEnumerator("KUgcNotifyType"));
    // The counts are fixed on purpose of comparison: adding or removing an enumerator requires a
    // change here and in the line for the resource types.
    EXPECT_EQ(notify.keyCount(), 3);
    EXPECT_EQ(notify.keyToValue("UPLOAD_FAILURE"), 3);
    const QMetaEnum types = meta.enumerator(meta.indexOfEnumerator("KUgcResourceType"));
    EXPECT_EQ(types.keyCount(), 15);
}

} // namespace
