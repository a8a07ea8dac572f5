#include "handlers/ugcresource/ugcservice/ugcutil.h"

#include "base/kclock.h"
#include "plax/kpluginssettings.h"

#include <QBuffer>
#include <QCoreApplication>
#include <QFile>
#include <QFileInfo>
#include <QImageReader>
#include <QMap>
#include <QSet>

#include <openssl/evp.h>

#include <algorithm>
#include <condition_variable>
#include <deque>
#include <memory>
#include <mutex>
#include <system_error>
#include <thread>
#include <vector>

namespace {

constexpr qint64 kDigestChunk = 5242880;
constexpr qint64 kPrepareMaxSize = 104857600;
// Most memory a picture may take while it is decoded, so that preparing one stays well below 256 MiB.
constexpr qint64 kDefaultThumbnailMaxSize = 10485760;
constexpr qint64 kMaxDecodeBytes = 128 * 1024 * 1024;
constexpr size_t kChunksAhead = 4;

using Chunk = std::shared_ptr<const QByteArray>;

// Chunk buffers handed back when the last lane is done with them, so a large file reuses a few
// buffers instead of mapping fresh memory for every chunk. Outlives every chunk it hands out.
class ChunkPool {
public:
    std::shared_ptr<QByteArray> take()
    {
        QByteArray* buffer = nullptr;
        {
            std::lock_guard<std::mutex> lock(m_mutex);
            if (!m_free.empty()) {
                buffer = m_free.back().release();
                m_free.pop_back();
            }
        }
        if (!buffer)
            buffer = new QByteArray(int(kDigestChunk), Qt::Uninitialized);
        return std::shared_ptr<QByteArray>(buffer, [this](QByteArray* done) { giveBack(done); });
    }

private:
    void giveBack(QByteArray* buffer)
    {
        std::unique_ptr<QByteArray> owned(buffer);
        std::lock_guard<std::mutex> lock(m_mutex);
        m_free.push_back(std::move(owned));
    }

    std::mutex m_mutex;
    std::vector<std::unique_ptr<QByteArray>> m_free;
};

// One digest fed chunk by chunk on a thread of its own, so that the three digests of a file take
// about as long as the slowest of them. Without a started thread it hashes on the caller's thread.
// A digest that could not be set up or fed gives an empty result.
class DigestLane {
public:
    explicit DigestLane(const EVP_MD* type)
        : m_context(EVP_MD_CTX_new())
    {
        m_ok = m_context && EVP_DigestInit_ex(m_context, type, nullptr) == 1;
    }
    DigestLane(const DigestLane&) = delete;
    DigestLane& operator=(const DigestLane&) = delete;
    ~DigestLane()
    {
        stop();
        EVP_MD_CTX_free(m_context);
    }

    void start()
    {
        try {
            m_thread = std::thread([this] { run(); });
        } catch (const std::system_error&) {
            // No thread to spare: hash inline.
        }
    }

    void feed(Chunk chunk)
    {
        if (!m_thread.joinable()) {
            add(*chunk);
            return;
        }
        std::unique_lock<std::mutex> lock(m_mutex);
        // A few chunks ahead ride out a reader that is briefly not scheduled, without holding the
        // whole file in memory.
        m_roomLeft.wait(lock, [this] { return m_queue.size() < kChunksAhead; });
        m_queue.push_back(std::move(chunk));
        m_workReady.notify_one();
    }

    // The digest of everything fed; called once.
    QByteArray finish()
    {
        stop();
        unsigned char digest[EVP_MAX_MD_SIZE];
        unsigned int length = 0;
        if (!m_ok || EVP_DigestFinal_ex(m_context, digest, &length) != 1)
            return QByteArray();
        return QByteArray(reinterpret_cast<const char*>(digest), int(length));
    }

private:
    void stop()
    {
        if (!m_thread.joinable())
            return;
        {
            std::lock_guard<std::mutex> lock(m_mutex);
            m_closed = true;
        }
        m_workReady.notify_one();
        m_thread.join();
    }

    void add(const QByteArray& data)
    {
        if (m_ok)
            m_ok = EVP_DigestUpdate(m_context, data.constData(), size_t(data.size())) == 1;
    }

    void run()
    {
        for (;;) {
            Chunk chunk;
            {
                std::unique_lock<std::mutex> lock(m_mutex);
                m_workReady.wait(lock, [this] { return !m_queue.empty() || m_closed; });
                if (m_queue.empty())
                    return;
                chunk = std::move(m_queue.front());
                m_queue.pop_front();
            }
            m_roomLeft.notify_one();
            add(*chunk);
        }
    }

    EVP_MD_CTX* m_context;
    bool m_ok = false;
    std::mutex m_mutex;
    std::condition_variable m_workReady;
    std::condition_variable m_roomLeft;
    std::deque<Chunk> m_queue;
    bool m_closed = false;
    std::thread m_thread;
};

QMap<int, QString> ugcTypeKindKeys()
{
    return {
        { KUgcEnum::TEMPLATE, QStringLiteral("template") },
        { KUgcEnum::PICTURES, QStringLiteral("pictures") },
        { KUgcEnum::PICTURE, QStringLiteral("picture") },
        { KUgcEnum::ICONS, QStringLiteral("icons") },
        { KUgcEnum::ICON, QStringLiteral("icon") },
        { KUgcEnum::AUDIO, QStringLiteral("sound") },
        { KUgcEnum::FONT, QStringLiteral("font") },
        { KUgcEnum::VIDEO, QStringLiteral("video") },
        { KUgcEnum::TABLE, QStringLiteral("table") },
        { KUgcEnum::CHARTS, QStringLiteral("charts") },
        { KUgcEnum::GROUPSHAPE, QStringLiteral("groupshape") },
        { KUgcEnum::SINGLESHAPE, QStringLiteral("singleshape") },
        { KUgcEnum::TEXTBOX, QStringLiteral("textbox") },
        { KUgcEnum::SLIDE, QStringLiteral("slide") },
    };
}

QMap<int, QString> ugcTypeDisplayNames()
{
    return {
        { KUgcEnum::TEMPLATE, QCoreApplication::translate("KPivraResourceUgcService", "Template") },
        { KUgcEnum::PICTURES, QCoreApplication::translate("KPivraResourceUgcService", "Picture") },
        { KUgcEnum::PICTURE, QCoreApplication::translate("KPivraResourceUgcService", "Picture") },
        { KUgcEnum::ICONS, QCoreApplication::translate("KPivraResourceUgcService", "Icon") },
        { KUgcEnum::ICON, QCoreApplication::translate("KPivraResourceUgcService", "Icon") },
        { KUgcEnum::AUDIO, QCoreApplication::translate("KPivraResourceUgcService", "Audio") },
        { KUgcEnum::VIDEO, QCoreApplication::translate("KPivraResourceUgcService", "Video") },
        { KUgcEnum::TABLE, QCoreApplication::translate("KPivraResourceUgcService", "Table") },
        { KUgcEnum::CHARTS, QCoreApplication::translate("KPivraResourceUgcService", "Chart") },
        { KUgcEnum::GROUPSHAPE, QCoreApplication::translate("KPivraResourceUgcService", "Groupshape") },
        { KUgcEnum::SINGLESHAPE, QCoreApplication::translate("KPivraResourceUgcService", "Singleshape") },
        { KUgcEnum::TEXTBOX, QCoreApplication::translate("KPivraResourceUgcService", "Textbox") },
        { KUgcEnum::FONT, QCoreApplication::translate("KPivraResourceUgcService", "Font") },
        { KUgcEnum::SLIDE, QCoreApplication::translate("KPivraResourceUgcService", "Slide") },
    };
}

// Types whose resources come from a selection in a document.
bool isDocSourcedType(int type)
{
    static const QSet<int> types = { KUgcEnum::TABLE, KUgcEnum::CHARTS, KUgcEnum::GROUPSHAPE, KUgcEnum::SINGLESHAPE,
        KUgcEnum::TEXTBOX, KUgcEnum::SLIDE };
    return types.contains(type);
}

// What decoding the picture of reader takes at most, in bytes. Vector pictures are drawn at target
// size, and JPEG pictures decode at down to an eighth of each side; every other reader decodes the
// whole picture, and smooth scaling then works on a 32-bit copy of it.
qint64 decodeBytes(const QImageReader& reader, QSize declared, QSize target)
{
    const QByteArray format = reader.format();
    if (format == "svg" || format == "svgz")
        return qint64(target.width()) * target.height() * 4;
    qint64 pixels = qint64(declared.width()) * declared.height();
    if (format == "jpeg" && declared.width() >= 8 * target.width() && declared.height() >= 8 * target.height())
        pixels /= 64;
    const int depth = reader.imageFormat() == QImage::Format_Invalid
        ? 32
        : QImage::toPixelFormat(reader.imageFormat()).bitsPerPixel();
    return pixels * qMax(4, depth / 8);
}

} // namespace

namespace UGCUtil {

QString calcFileNameOnCloud(const KUgcResourceInfo& info)
{
    const QFileInfo file(info.localFilePath);
    if (info.resType == KUgcEnum::TEMPLATE)
        return file.fileName();
    const QString base = QStringLiteral("%1_%2_%3")
                             .arg(translateResType(KUgcEnum::KUgcResourceType(info.resType)),
                                 QString::number(KClock::nowMs()), info.md5);
    return QStringLiteral("%1.%2").arg(base, file.suffix());
}

QVariantMap getFileMd5AndSha1(const QString& path)
{
    return getFileMd5AndSha1(path, nullptr);
}

QVariantMap getFileMd5AndSha1(const QString& path, const std::function<void(qint64 done, qint64 total)>& progress)
{
    // Only regular files: a device or a pipe has no end to read to.
    const QFileInfo fileInfo(path);
    QFile file(path);
    if (!fileInfo.isFile() || !file.open(QIODevice::ReadOnly))
        return QVariantMap();

    ChunkPool pool;
    DigestLane md5(EVP_md5());
    DigestLane sha1(EVP_sha1());
    DigestLane sha256(EVP_sha256());
    // Threads pay off only when there is more than a chunk to overlap.
    if (fileInfo.size() >= 2 * kDigestChunk) {
        md5.start();
        sha1.start();
        sha256.start();
    }

    qint64 done = 0;
    // Read to the end rather than stopping at the first short chunk: a read error after part of the
    // file shows up as a short chunk followed by a failed read, and must not give the digests of a part.
    for (;;) {
        std::shared_ptr<QByteArray> buffer = pool.take();
        buffer->resize(int(kDigestChunk));
        const qint64 count = file.read(buffer->data(), kDigestChunk);
        if (count < 0)
            return QVariantMap();
        if (count == 0)
            break;
        buffer->resize(int(count));
        const Chunk chunk = std::move(buffer);
        md5.feed(chunk);
        sha1.feed(chunk);
        sha256.feed(chunk);
        done += count;
        if (progress)
            progress(done, fileInfo.size());
    }
    file.close();

    const QByteArray md5Digest = md5.finish();
    const QByteArray sha1Digest = sha1.finish();
    const QByteArray sha256Digest = sha256.finish();
    if (md5Digest.isEmpty() || sha1Digest.isEmpty() || sha256Digest.isEmpty())
        return QVariantMap();
    QVariantMap digests;
    digests.insert(QStringLiteral("md5"), QString::fromLatin1(md5Digest.toHex()));
    digests.insert(QStringLiteral("sha1"), QString::fromLatin1(sha1Digest.toHex()));
    digests.insert(QStringLiteral("sha256"), QString::fromLatin1(sha256Digest.toHex()));
    return digests;
}

qint64 getFilePrepareMaxSize()
{
    return kPrepareMaxSize;
}

bool readCommonSetting(const QString& key, QVariant& value)
{
    plax::KPluginsSettings settings(plax::KPluginsSettings::UserScope);
    settings.beginGroup(QStringLiteral("kpivracommon"));
    const bool configured = settings.contains(key);
    value = settings.value(key);
    settings.endGroup();
    return configured;
}

qint64 getThumbnailMaxSize()
{
    QVariant setting;
    readCommonSetting(QStringLiteral("ugcThumbnailMaxSize"), setting);
    bool ok = false;
    const qint64 value = setting.toLongLong(&ok);
    return ok && value >= 0 ? value : kDefaultThumbnailMaxSize;
}

bool anyThumbnailTooLarge(const QStringList& paths)
{
    const qint64 limit = getThumbnailMaxSize();
    return std::any_of(
        paths.cbegin(), paths.cend(), [limit](const QString& path) { return QFileInfo(path).size() > limit; });
}

QImage getScaledImageFromFile(const QString& path, int side)
{
    if (side <= 0)
        return QImage();
    QImageReader reader(path);
    reader.setDecideFormatFromContent(true);
    // The declared size comes first: a few bytes of a file can declare a picture of gigabytes.
    const QSize declared = reader.size();
    if (!declared.isValid() || declared.isEmpty())
        return QImage();
    QSize target = declared;
    if (target.width() > side || target.height() > side) {
        target.scale(side, side, Qt::KeepAspectRatio);
        // A long thin picture would otherwise scale to no pixels at all on its short side.
        target = target.expandedTo(QSize(1, 1));
    }
    if (decodeBytes(reader, declared, target) > kMaxDecodeBytes)
        return QImage();
    reader.setScaledSize(target);
    return reader.read();
}

QByteArray imageFormatFromContent(const QString& path)
{
    QImageReader reader(path);
    reader.setDecideFormatFromContent(true);
    return reader.canRead() ? reader.format() : QByteArray();
}

QByteArray imageFormatFromContent(const QByteArray& data)
{
    QBuffer buffer;
    buffer.setData(data);
    if (!buffer.open(QIODevice::ReadOnly))
        return QByteArray();
    QImageReader reader(&buffer);
    return reader.canRead() ? reader.format() : QByteArray();
}

ResourceInfo generateAsResourceInfo(const KUgcResourceInfo& info)
{
    QVariantMap inner;
    inner.insert(QStringLiteral("resourcePath"), info.localFilePath);
    if (info.resType == KUgcEnum::FONT)
        inner.insert(QStringLiteral("applyRes"), false);

    QVariantMap resInfo;
    resInfo.insert(QStringLiteral("bUgcResource"), true);
    resInfo.insert(QStringLiteral("nUgcFromDoc"), isDocSourcedType(info.resType) ? info.resType : 0);
    resInfo.insert(QStringLiteral("ugcResourceInfo"), info.toVariantMap());
    resInfo.insert(QStringLiteral("resInfo"), inner);
    if (info.resType == KUgcEnum::TEMPLATE)
        resInfo.insert(QStringLiteral("applyResWithoutDocTab"), false);

    ResourceInfo result;
    result.resType = ugcTypeKindKeys().value(info.resType);
    result.id = info.id;
    result.resInfo = resInfo;
    return result;
}

QString translateResType(KUgcEnum::KUgcResourceType type)
{
    static const QMap<int, QString> names = ugcTypeDisplayNames();
    return names.value(type, QStringLiteral("Default"));
}

} // namespace UGCUtil
