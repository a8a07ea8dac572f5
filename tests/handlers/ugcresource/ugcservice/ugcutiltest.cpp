#include "handlers/ugcresource/ugcservice/ugcutil.h"
#include "base/kclock.h"
#include "handlers/ugcresource/ugcservice/kugcenum.h"
#include "handlers/ugcresource/ugcservice/kugcresourceinfo.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QImage>
#include <QRandomGenerator>
#include <QTemporaryDir>

#include <openssl/evp.h>

#include <cstring>
#include <vector>

namespace {

constexpr qint64 kChunk = 5242880;

QString opensslHex(const QByteArray& data, const EVP_MD* type)
{
    unsigned char digest[EVP_MAX_MD_SIZE];
    unsigned int length = 0;
    EVP_Digest(data.constData(), size_t(data.size()), digest, &length, type, nullptr);
    return QString::fromLatin1(QByteArray(reinterpret_cast<const char*>(digest), int(length)).toHex());
}

QByteArray randomBytes(qint64 size)
{
    std::vector<quint32> words(size_t(size / 4 + 1));
    QRandomGenerator generator(quint32(size) ^ 0x5eedu);
    generator.fillRange(words.data(), qsizetype(words.size()));
    QByteArray data(int(size), Qt::Uninitialized);
    std::memcpy(data.data(), words.data(), size_t(size));
    return data;
}

class UgcUtilFileTest : public testing::Test {
protected:
    QString writeFile(const QString& name, const QByteArray& data)
    {
        const QString path = QDir(m_dir.path()).filePath(name);
        QFile file(path);
        EXPECT_TRUE(file.open(QIODevice::WriteOnly));
        EXPECT_EQ(file.write(data), data.size());
        return path;
    }
    QTemporaryDir m_dir;
};

TEST_F(UgcUtilFileTest, DigestsMatchAnIndependentComputationAroundTheChunkSize)
{
    // Sizes of two chunks and more are hashed on worker threads, smaller ones inline; the largest
    // outruns the slowest digest, so chunk buffers are reused while it runs.
    for (const qint64 size :
        { qint64(0), qint64(1), kChunk - 1, kChunk, kChunk + 1, 2 * kChunk + 7, 3 * kChunk, 12 * kChunk + 5 }) {
        const QByteArray data = randomBytes(size);
        const QString path = writeFile(QStringLiteral("f%1.bin").arg(size), data);
        const QVariantMap digests = UGCUtil::getFileMd5AndSha1(path);
        ASSERT_EQ(digests.size(), 3) << size;
        EXPECT_EQ(digests.value("md5").toString(), opensslHex(data, EVP_md5())) << size;
        EXPECT_EQ(digests.value("sha1").toString(), opensslHex(data, EVP_sha1())) << size;
        EXPECT_EQ(digests.value("sha256").toString(), opensslHex(data, EVP_sha256())) << size;
    }
}

TEST_F(UgcUtilFileTest, NoDigestsForWhatCannotBeReadToTheEnd)
{
    EXPECT_TRUE(UGCUtil::getFileMd5AndSha1(QDir(m_dir.path()).filePath("missing.bin")).isEmpty());
    EXPECT_TRUE(UGCUtil::getFileMd5AndSha1(m_dir.path()).isEmpty());
    EXPECT_TRUE(UGCUtil::getFileMd5AndSha1(QString()).isEmpty());
    // A device has no end.
    if (QFileInfo::exists("/dev/zero")) {
        EXPECT_TRUE(UGCUtil::getFileMd5AndSha1("/dev/zero").isEmpty());
    }
    // A regular file whose reads fail: the digests of the empty input would report the failure as
    // success.
    if (QFileInfo("/proc/self/mem").isFile()) {
        EXPECT_TRUE(UGCUtil::getFileMd5AndSha1("/proc/self/mem").isEmpty());
    }
}

TEST_F(UgcUtilFileTest, ScaledImagesFitTheSquareAndKeepTheirAspect)
{
    struct Case {
        QSize size;
        const char* format;
        const char* fileName;
        int side;
        QSize expected;
    };
    const QList<Case> cases = {
        { { 1600, 400 }, "PNG", "wide.png", 800, { 800, 200 } },
        { { 400, 1600 }, "PNG", "tall.png", 800, { 200, 800 } },
        { { 200, 100 }, "PNG", "small.png", 256, { 200, 100 } },
        { { 256, 256 }, "PNG", "exact.png", 256, { 256, 256 } },
        { { 257, 256 }, "PNG", "over.png", 256, { 256, 255 } },
        { { 300, 200 }, "JPG", "photo.jpg", 150, { 150, 100 } },
        // The content decides the format, not the name.
        { { 640, 480 }, "PNG", "named.jpg", 320, { 320, 240 } },
        // A thin strip keeps at least one pixel on its short side.
        { { 1000, 3 }, "PNG", "strip.png", 100, { 100, 1 } },
    };
    for (const Case& c : cases) {
        QImage source(c.size, QImage::Format_RGB32);
        source.fill(Qt::darkCyan);
        const QString path = QDir(m_dir.path()).filePath(c.fileName);
        ASSERT_TRUE(source.save(path, c.format)) << c.fileName;
        const QImage image = UGCUtil::getScaledImageFromFile(path, c.side);
        ASSERT_FALSE(image.isNull()) << c.fileName;
        EXPECT_EQ(image.size(), c.expected) << c.fileName;
    }
}

TEST_F(UgcUtilFileTest, ScaledImageIsNullForWhatIsNoPicture)
{
    QImage source(QSize(10, 10), QImage::Format_RGB32);
    source.fill(Qt::red);
    const QString picture = QDir(m_dir.path()).filePath("p.png");
    ASSERT_TRUE(source.save(picture, "PNG"));

    EXPECT_TRUE(UGCUtil::getScaledImageFromFile(writeFile("text.png", "no picture at all"), 64).isNull());
    EXPECT_TRUE(UGCUtil::getScaledImageFromFile(QDir(m_dir.path()).filePath("missing.png"), 64).isNull());
    EXPECT_TRUE(UGCUtil::getScaledImageFromFile(picture, 0).isNull());
    EXPECT_TRUE(UGCUtil::getScaledImageFromFile(picture, -5).isNull());
}

TEST_F(UgcUtilFileTest, AVectorPictureDeclaringAHugeSizeIsDrawnAtTheScaledSize)
{
    const QString svg = writeFile("huge.svg",
        "<svg xmlns=\"http://www.w3.org/2000/svg\" width=\"100000\" height=\"50000\">"
        "<rect width=\"100000\" height=\"50000\" fill=\"red\"/></svg>");
    EXPECT_EQ(UGCUtil::getScaledImageFromFile(svg, 256).size(), QSize(256, 128));
}

class UgcUtilClockTest : public testing::Test {
protected:
    void SetUp() override
    {
        KClock::setNowFunctionForTesting([] { return qint64(1700000000123); });
    }
    void TearDown() override { KClock::setNowFunctionForTesting({}); }
};

TEST_F(UgcUtilClockTest, CloudNamesCarryTypeTimeAndDigestButTemplatesKeepTheirName)
{
    struct Case {
        int resType;
        const char* localFilePath;
        const char* expected;
    };
    const QList<Case> cases = {
        { KUgcEnum::PICTURE, "/x/my.holiday.png", "Picture_1700000000123_d41d8c.png" },
        { KUgcEnum::PICTURES, "/x/a.JPG", "Picture_1700000000123_d41d8c.JPG" },
        { KUgcEnum::AUDIO, "/x/song.mp3", "Audio_1700000000123_d41d8c.mp3" },
        { KUgcEnum::invalidResource, "/x/f.bin", "Default_1700000000123_d41d8c.bin" },
        { KUgcEnum::TEMPLATE, "/x/report.v2.DOCX", "report.v2.DOCX" },
    };
    for (const Case& c : cases) {
        KUgcResourceInfo info;
        info.resType = c.resType;
        info.localFilePath = QString::fromUtf8(c.localFilePath);
        info.md5 = QStringLiteral("d41d8c");
        EXPECT_EQ(UGCUtil::calcFileNameOnCloud(info), c.expected) << c.localFilePath;
    }
}

TEST(UgcUtilTest, DisplayNamesOfTheTypes)
{
    EXPECT_EQ(UGCUtil::translateResType(KUgcEnum::PICTURES), "Picture");
    EXPECT_EQ(UGCUtil::translateResType(KUgcEnum::PICTURE), "Picture");
    EXPECT_EQ(UGCUtil::translateResType(KUgcEnum::CHARTS), "Chart");
    EXPECT_EQ(UGCUtil::translateResType(KUgcEnum::invalidResource), "Default");
    EXPECT_EQ(UGCUtil::translateResType(KUgcEnum::KUgcResourceType(4)), "Default");
}

TEST(UgcUtilTest, HostRecordsOfDownloadedResources)
{
    struct Case {
        int resType;
        const char* kind;
        int fromDoc;
    };
    const QList<Case> cases = {
        { KUgcEnum::AUDIO, "sound", 0 },
        { KUgcEnum::SLIDE, "slide", 3 },
        { KUgcEnum::TABLE, "table", 2 },
        { KUgcEnum::TEXTBOX, "textbox", 7 },
        { KUgcEnum::PICTURE, "picture", 0 },
        { KUgcEnum::TEMPLATE, "template", 0 },
        { KUgcEnum::FONT, "font", 0 },
        { 4, "", 0 },
    };
    for (const Case& c : cases) {
        KUgcResourceInfo info;
        info.id = QStringLiteral("id-1");
        info.resType = c.resType;
        info.localFilePath = QStringLiteral("/d/id-1.bin");
        const ResourceInfo host = UGCUtil::generateAsResourceInfo(info);
        EXPECT_EQ(host.resType, c.kind) << c.resType;
        EXPECT_EQ(host.id, "id-1");
        EXPECT_EQ(host.resInfo.value("bUgcResource"), true);
        EXPECT_EQ(host.resInfo.value("nUgcFromDoc").type(), QVariant::Int);
        EXPECT_EQ(host.resInfo.value("nUgcFromDoc").toInt(), c.fromDoc) << c.resType;
        EXPECT_EQ(host.resInfo.value("ugcResourceInfo").toMap(), info.toVariantMap());
        const QVariantMap inner = host.resInfo.value("resInfo").toMap();
        EXPECT_EQ(inner.value("resourcePath"), "/d/id-1.bin");
        EXPECT_EQ(host.resInfo.contains("applyResWithoutDocTab"), c.resType == KUgcEnum::TEMPLATE) << c.resType;
        EXPECT_EQ(inner.contains("applyRes"), c.resType == KUgcEnum::FONT) << c.resType;
    }
    KUgcResourceInfo font;
    font.resType = KUgcEnum::FONT;
    EXPECT_EQ(UGCUtil::generateAsResourceInfo(font).resInfo.value("resInfo").toMap().value("applyRes"), false);
    KUgcResourceInfo templ;
    templ.resType = KUgcEnum::TEMPLATE;
    EXPECT_EQ(UGCUtil::generateAsResourceInfo(templ).resInfo.value("applyResWithoutDocTab"), false);
}

} // namespace
