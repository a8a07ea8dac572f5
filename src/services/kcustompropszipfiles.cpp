#include "services/kcustompropszipfiles.h"

#include <QByteArray>
#include <QDateTime>
#include <QFile>
#include <QRandomGenerator>
#include <QVector>

#include <zlib.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <filesystem>
#include <memory>
#include <numeric>

namespace kpivra {
namespace KCustomPropsHelper {

namespace {

const qint64 kBlockSize = 1024 * 1024;

zip_int64_t fail(zip_error_t* error, int code)
{
    zip_error_set(error, code, errno);
    return -1;
}

std::filesystem::path nativePath(const QString& path)
{
#ifdef Q_OS_WIN
    return std::filesystem::path(path.toStdWString());
#else
    return std::filesystem::path(QFile::encodeName(path).toStdString());
#endif
}

zip_int64_t writeStat(void* data, zip_uint64_t length, zip_error_t* error, qint64 size)
{
    zip_stat_t* stat = ZIP_SOURCE_GET_ARGS(zip_stat_t, data, length, error);
    if (!stat)
        return -1;
    zip_stat_init(stat);
    stat->size = zip_uint64_t(size);
    stat->valid |= ZIP_STAT_SIZE;
    return sizeof(zip_stat_t);
}

// A new file of a name nobody uses beside path, made with the default permissions.
bool openTemporaryBeside(QFile& file, const QString& path, QIODevice::OpenMode mode)
{
    for (int attempt = 0; attempt < 16; ++attempt) {
        file.setFileName(
            QStringLiteral("%1.%2.tmp").arg(path).arg(QRandomGenerator::global()->generate(), 8, 16, QLatin1Char('0')));
        if (file.open(mode | QIODevice::NewOnly))
            return true;
        if (!file.exists())
            return false;
    }
    return false;
}

// Renames the closed file over path in one step (unlike QFile::rename, it replaces a file there)
// or removes it.
bool renameOver(QFile& file, const QString& path)
{
    std::error_code renameError;
    std::filesystem::rename(nativePath(file.fileName()), nativePath(path), renameError);
    if (renameError) {
        file.remove();
        return false;
    }
    return true;
}

// Reads through a block read ahead, so the many small reads and seeks of libzip within one
// entry cost no system call.
struct ReadSource {
    ReadSource() { zip_error_init(&error); }
    ~ReadSource() { zip_error_fini(&error); }
    ReadSource(const ReadSource&) = delete;
    ReadSource& operator=(const ReadSource&) = delete;

    QFile file;
    qint64 size = 0;
    zip_error_t error;
    QByteArray block;
    qint64 blockStart = 0;
    qint64 position = 0;

    zip_int64_t read(char* data, zip_uint64_t length)
    {
        zip_uint64_t done = 0;
        while (done < length) {
            const qint64 offset = position - blockStart;
            if (offset < 0 || offset >= block.size()) {
                if (!file.seek(position))
                    return fail(&error, ZIP_ER_SEEK);
                block.resize(int(kBlockSize));
                const qint64 read = file.read(block.data(), kBlockSize);
                if (read < 0)
                    return fail(&error, ZIP_ER_READ);
                block.resize(int(read));
                blockStart = position;
                if (read == 0)
                    break;
                continue;
            }
            const zip_uint64_t count = std::min<zip_uint64_t>(length - done, zip_uint64_t(block.size() - offset));
            std::memcpy(data + done, block.constData() + offset, size_t(count));
            done += count;
            position += qint64(count);
        }
        return zip_int64_t(done);
    }
};

zip_int64_t readSourceCallback(void* state, void* data, zip_uint64_t length, zip_source_cmd_t command)
{
    auto* source = static_cast<ReadSource*>(state);
    switch (command) {
    case ZIP_SOURCE_OPEN:
        source->position = 0;
        return 0;
    case ZIP_SOURCE_READ:
        return source->read(static_cast<char*>(data), length);
    case ZIP_SOURCE_CLOSE:
        return 0;
    case ZIP_SOURCE_STAT:
        return writeStat(data, length, &source->error, source->size);
    case ZIP_SOURCE_ERROR:
        return zip_error_to_data(&source->error, data, length);
    case ZIP_SOURCE_FREE:
        delete source;
        return 0;
    case ZIP_SOURCE_SEEK: {
        const zip_int64_t position = zip_source_seek_compute_offset(
            zip_uint64_t(source->position), zip_uint64_t(source->size), data, length, &source->error);
        if (position < 0)
            return -1;
        source->position = position;
        return 0;
    }
    case ZIP_SOURCE_TELL:
        return source->position;
    case ZIP_SOURCE_SUPPORTS:
        return ZIP_SOURCE_SUPPORTS_SEEKABLE;
    default:
        zip_error_set(&source->error, ZIP_ER_OPNOTSUPP, 0);
        return -1;
    }
}

// Collects writes into blocks of a temporary file beside the package, renamed over the package
// on commit; the package stays empty for reading (libzip only writes it).
struct SaveSource {
    SaveSource() { zip_error_init(&error); }
    ~SaveSource() { zip_error_fini(&error); }
    SaveSource(const SaveSource&) = delete;
    SaveSource& operator=(const SaveSource&) = delete;

    QString path;
    QFile file;
    zip_error_t error;
    QByteArray pending;

    bool openTemporary() { return openTemporaryBeside(file, path, QIODevice::WriteOnly); }

    void discard()
    {
        pending.clear();
        if (file.isOpen()) {
            file.close();
            file.remove();
        }
    }

    bool commit()
    {
        if (!flush() || !file.flush())
            return false;
        file.close();
        return renameOver(file, path);
    }

    bool flush()
    {
        if (pending.isEmpty())
            return true;
        const bool written = file.write(pending) == pending.size();
        pending.clear();
        return written;
    }

    zip_int64_t write(const char* data, zip_uint64_t length)
    {
        if (zip_uint64_t(pending.size()) + length > zip_uint64_t(kBlockSize) && !flush())
            return fail(&error, ZIP_ER_WRITE);
        if (length >= zip_uint64_t(kBlockSize))
            return file.write(data, qint64(length)) == qint64(length) ? zip_int64_t(length)
                                                                      : fail(&error, ZIP_ER_WRITE);
        pending.append(data, int(length));
        return zip_int64_t(length);
    }

    zip_int64_t seek(void* data, zip_uint64_t length)
    {
        if (!flush())
            return fail(&error, ZIP_ER_WRITE);
        const zip_int64_t position
            = zip_source_seek_compute_offset(zip_uint64_t(file.pos()), zip_uint64_t(file.size()), data, length, &error);
        if (position < 0)
            return -1;
        return file.seek(position) ? 0 : fail(&error, ZIP_ER_SEEK);
    }
};

zip_int64_t saveSourceCallback(void* state, void* data, zip_uint64_t length, zip_source_cmd_t command)
{
    auto* source = static_cast<SaveSource*>(state);
    switch (command) {
    case ZIP_SOURCE_OPEN:
    case ZIP_SOURCE_CLOSE:
    case ZIP_SOURCE_READ:
        return 0;
    case ZIP_SOURCE_STAT:
        return writeStat(data, length, &source->error, 0);
    case ZIP_SOURCE_ERROR:
        return zip_error_to_data(&source->error, data, length);
    case ZIP_SOURCE_FREE:
        source->discard();
        delete source;
        return 0;
    case ZIP_SOURCE_SEEK:
    case ZIP_SOURCE_TELL:
        return 0;
    case ZIP_SOURCE_BEGIN_WRITE:
        source->pending.reserve(int(kBlockSize));
        return source->openTemporary() ? 0 : fail(&source->error, ZIP_ER_TMPOPEN);
    case ZIP_SOURCE_WRITE:
        return source->write(static_cast<const char*>(data), length);
    case ZIP_SOURCE_SEEK_WRITE:
        return source->seek(data, length);
    case ZIP_SOURCE_TELL_WRITE:
        return source->file.pos() + source->pending.size();
    case ZIP_SOURCE_COMMIT_WRITE:
        return source->commit() ? 0 : fail(&source->error, ZIP_ER_RENAME);
    case ZIP_SOURCE_ROLLBACK_WRITE:
        source->discard();
        return 0;
    case ZIP_SOURCE_REMOVE:
        // An empty package is never written; what is at the path is not the writer's to remove.
        return 0;
    case ZIP_SOURCE_SUPPORTS:
        return ZIP_SOURCE_SUPPORTS_WRITABLE;
    default:
        zip_error_set(&source->error, ZIP_ER_OPNOTSUPP, 0);
        return -1;
    }
}

// The source owns state from here on and frees it on ZIP_SOURCE_FREE.
template <typename State>
zip_source_t* createFunctionSource(std::unique_ptr<State> state, zip_source_callback callback, zip_error_t* error)
{
    zip_source_t* created = zip_source_function_create(callback, state.get(), error);
    if (created)
        state.release();
    return created;
}

// Package copying: unchanged entries keep their local header, data and descriptor byte for
// byte; only the parts given are written anew.

const quint32 kLocalHeaderSignature = 0x04034b50;
const quint32 kDirectoryEntrySignature = 0x02014b50;
const quint32 kEndSignature = 0x06054b50;
const quint32 kZip64LocatorSignature = 0x07064b50;
const int kLocalHeaderSize = 30;
const int kDirectoryEntrySize = 46;
const int kEndSize = 22;
const int kZip64LocatorSize = 20;
// Offsets of the fields read: in the end record, in a directory entry and in a local header.
const int kEndDiskAt = 4;
const int kEndDirectoryDiskAt = 6;
const int kEndDiskEntriesAt = 8;
const int kEndEntriesAt = 10;
const int kEndDirectorySizeAt = 12;
const int kEndDirectoryOffsetAt = 16;
const int kEndCommentLengthAt = 20;
const int kEntryFlagsAt = 8;
const int kEntryCompressedSizeAt = 20;
const int kEntryNameLengthAt = 28;
const int kEntryExtraLengthAt = 30;
const int kEntryCommentLengthAt = 32;
const int kEntryDiskStartAt = 34;
const int kEntryLocalHeaderAt = 42;
const int kLocalNameLengthAt = 26;
const int kLocalExtraLengthAt = 28;
const quint16 kFlagEncrypted = 0x0001;
const quint16 kFlagStrongEncryption = 0x0040;
const quint16 kFlagUtf8 = 0x0800;
// Above these the fields need ZIP64 records, which this writer leaves to libzip.
const qint64 kMaxOffset = 0xfffffffeLL;
const int kMaxEntries = 0xfffe;

quint16 le16(const char* data)
{
    const auto* bytes = reinterpret_cast<const uchar*>(data);
    return quint16(bytes[0] | (bytes[1] << 8));
}

quint32 le32(const char* data)
{
    const auto* bytes = reinterpret_cast<const uchar*>(data);
    return quint32(bytes[0]) | (quint32(bytes[1]) << 8) | (quint32(bytes[2]) << 16) | (quint32(bytes[3]) << 24);
}

void put16(QByteArray& out, quint32 value)
{
    out.append(char(value & 0xff));
    out.append(char((value >> 8) & 0xff));
}

void put32(QByteArray& out, quint32 value)
{
    put16(out, value & 0xffff);
    put16(out, value >> 16);
}

void set32(QByteArray& out, int at, quint32 value)
{
    for (int i = 0; i < 4; ++i)
        out[at + i] = char((value >> (8 * i)) & 0xff);
}

bool readAt(QFile& file, qint64 position, char* data, qint64 length)
{
    return file.seek(position) && file.read(data, length) == length;
}

// An entry of the source directory and the bytes its local header, data and descriptor take.
struct CopiedEntry {
    int directoryStart = 0;
    int directoryLength = 0;
    qint64 offset = 0;
    qint64 end = 0;
    quint32 compressedSize = 0;
};

// Where the directory lies, as the end record gives it.
struct DirectoryPlace {
    int count = 0;
    qint64 size = 0;
    qint64 offset = 0;
};

// The end record of a package on one disk, without ZIP64 records, whose directory holds
// expectedCount entries; false for anything else.
bool readEndRecord(QFile& file, int expectedCount, DirectoryPlace& place)
{
    const qint64 size = file.size();
    if (size < kEndSize || size > kMaxOffset)
        return false;
    const qint64 tailSize = std::min<qint64>(size, kEndSize + 0xffff);
    QByteArray tail(int(tailSize), Qt::Uninitialized);
    if (!readAt(file, size - tailSize, tail.data(), tailSize))
        return false;
    int end = -1;
    for (int at = int(tailSize) - kEndSize; at >= 0; --at) {
        if (le32(tail.constData() + at) == kEndSignature
            && at + kEndSize + le16(tail.constData() + at + kEndCommentLengthAt) == tailSize) {
            end = at;
            break;
        }
    }
    if (end < 0)
        return false;
    const char* record = tail.constData() + end;
    const qint64 endPosition = size - tailSize + end;
    place.count = le16(record + kEndEntriesAt);
    place.size = le32(record + kEndDirectorySizeAt);
    place.offset = le32(record + kEndDirectoryOffsetAt);
    if (le16(record + kEndDiskAt) != 0 || le16(record + kEndDirectoryDiskAt) != 0
        || le16(record + kEndDiskEntriesAt) != place.count || place.count != expectedCount || place.count > kMaxEntries
        || place.offset + place.size > endPosition)
        return false;
    if (endPosition >= kZip64LocatorSize) {
        char locator[4];
        if (!readAt(file, endPosition - kZip64LocatorSize, locator, 4) || le32(locator) == kZip64LocatorSignature)
            return false;
    }
    return true;
}

// The count entries of directory, in its order; false when an entry is cut off, encrypted, needs
// ZIP64 fields or starts on another disk, or when bytes follow the last one.
bool readEntries(const QByteArray& directory, int count, QVector<CopiedEntry>& entries)
{
    int at = 0;
    for (int index = 0; index < count; ++index) {
        if (at + kDirectoryEntrySize > directory.size())
            return false;
        const char* entry = directory.constData() + at;
        const quint16 flags = le16(entry + kEntryFlagsAt);
        const quint32 compressedSize = le32(entry + kEntryCompressedSizeAt);
        const quint32 offset = le32(entry + kEntryLocalHeaderAt);
        const int length = kDirectoryEntrySize + le16(entry + kEntryNameLengthAt) + le16(entry + kEntryExtraLengthAt)
            + le16(entry + kEntryCommentLengthAt);
        if (le32(entry) != kDirectoryEntrySignature || (flags & (kFlagEncrypted | kFlagStrongEncryption))
            || compressedSize == 0xffffffffu || offset == 0xffffffffu || le16(entry + kEntryDiskStartAt) != 0
            || at + length > directory.size())
            return false;
        CopiedEntry copied;
        copied.directoryStart = at;
        copied.directoryLength = length;
        copied.offset = offset;
        copied.compressedSize = compressedSize;
        entries.append(copied);
        at += length;
    }
    return at == directory.size();
}

// Each entry reaches to the next one in the file (its descriptor included), the last to the
// directory. False when a local header does not match its directory entry or its data runs into
// the next entry.
bool placeEntries(QFile& file, const QByteArray& directory, qint64 directoryOffset, QVector<CopiedEntry>& entries)
{
    const int count = entries.size();
    QVector<int> order(count);
    std::iota(order.begin(), order.end(), 0);
    std::sort(order.begin(), order.end(), [&entries](int a, int b) { return entries[a].offset < entries[b].offset; });
    for (int k = 0; k < count; ++k) {
        CopiedEntry& entry = entries[order[k]];
        entry.end = k + 1 < count ? entries[order[k + 1]].offset : directoryOffset;
        const int nameLength = le16(directory.constData() + entry.directoryStart + kEntryNameLengthAt);
        QByteArray local(kLocalHeaderSize + nameLength, Qt::Uninitialized);
        if (entry.end <= entry.offset || !readAt(file, entry.offset, local.data(), local.size())
            || le32(local.constData()) != kLocalHeaderSignature
            || le16(local.constData() + kLocalNameLengthAt) != nameLength
            || std::memcmp(local.constData() + kLocalHeaderSize,
                   directory.constData() + entry.directoryStart + kDirectoryEntrySize, size_t(nameLength))
                != 0
            || entry.offset + kLocalHeaderSize + nameLength + le16(local.constData() + kLocalExtraLengthAt)
                    + entry.compressedSize
                > entry.end)
            return false;
    }
    return true;
}

// The directory of a package that can be copied entry by entry: one disk, no ZIP64 records, no
// encryption, local headers that match the directory and entries that do not overlap. False
// for anything else (libzip writes those).
bool readDirectory(QFile& file, int expectedCount, QByteArray& directory, QVector<CopiedEntry>& entries)
{
    DirectoryPlace place;
    if (!readEndRecord(file, expectedCount, place))
        return false;
    directory.resize(int(place.size));
    return readAt(file, place.offset, directory.data(), place.size) && readEntries(directory, place.count, entries)
        && placeEntries(file, directory, place.offset, entries);
}

// Copies length bytes of source from offset to the end of target through block. Reading and
// writing measured faster here than copy_file_range or sendfile, which copy unaligned ranges
// page by page.
bool copyRange(QFile& source, qint64 offset, qint64 length, QFile& target, QByteArray& block)
{
    if (!source.seek(offset))
        return false;
    while (length > 0) {
        block.resize(int(std::min(length, kBlockSize)));
        if (source.read(block.data(), block.size()) != block.size() || target.write(block) != block.size())
            return false;
        length -= block.size();
    }
    return true;
}

// The raw deflate stream of bytes; empty on failure.
QByteArray deflateRaw(const QByteArray& bytes)
{
    z_stream stream {};
    if (deflateInit2(&stream, Z_DEFAULT_COMPRESSION, Z_DEFLATED, -MAX_WBITS, 8, Z_DEFAULT_STRATEGY) != Z_OK)
        return QByteArray();
    QByteArray out(int(deflateBound(&stream, uLong(bytes.size()))), Qt::Uninitialized);
    stream.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(bytes.constData()));
    stream.avail_in = uInt(bytes.size());
    stream.next_out = reinterpret_cast<Bytef*>(out.data());
    stream.avail_out = uInt(out.size());
    const bool done = deflate(&stream, Z_FINISH) == Z_STREAM_END;
    out.resize(int(stream.total_out));
    deflateEnd(&stream);
    return done ? out : QByteArray();
}

// Writes part as a new deflated entry at the end of target and adds its directory record.
bool writeNewEntry(const KZipPart& part, QFile& target, QByteArray& directory)
{
    const QByteArray name = part.name.toUtf8();
    const QByteArray data = deflateRaw(part.bytes);
    if ((data.isEmpty() && !part.bytes.isEmpty()) || name.size() > 0xffff)
        return false;
    const quint32 crc = quint32(
        crc32(crc32(0, nullptr, 0), reinterpret_cast<const Bytef*>(part.bytes.constData()), uInt(part.bytes.size())));
    const QDateTime now = QDateTime::currentDateTime();
    const QDate date = now.date();
    const QTime time = now.time();
    const quint32 dosTime = quint32((time.hour() << 11) | (time.minute() << 5) | (time.second() / 2));
    const quint32 dosDate = quint32(((std::max(date.year(), 1980) - 1980) << 9) | (date.month() << 5) | date.day());
    const quint32 flags
        = std::any_of(name.cbegin(), name.cend(), [](char c) { return uchar(c) >= 0x80; }) ? kFlagUtf8 : 0;
    const quint32 offset = quint32(target.pos());

    // What the local header and the directory record share after their first fields.
    QByteArray common;
    put16(common, 20); // version needed: deflate
    put16(common, flags);
    put16(common, Z_DEFLATED);
    put16(common, dosTime);
    put16(common, dosDate);
    put32(common, crc);
    put32(common, quint32(data.size()));
    put32(common, quint32(part.bytes.size()));
    put16(common, quint32(name.size()));
    put16(common, 0); // extra field

    QByteArray local;
    put32(local, kLocalHeaderSignature);
    local += common;
    local += name;
    if (target.write(local) != local.size() || target.write(data) != data.size())
        return false;

    put32(directory, kDirectoryEntrySignature);
    put16(directory, (3 << 8) | 20); // made by: Unix
    directory += common;
    put16(directory, 0); // comment
    put16(directory, 0); // disk
    put16(directory, 0); // internal attributes
    put32(directory, 0100644u << 16);
    put32(directory, offset);
    directory += name;
    return true;
}

// Writes the package into target; false when it cannot be copied entry by entry.
bool writeCopy(QFile& source, int count, const QList<KZipPart>& parts, QFile& target)
{
    QByteArray sourceDirectory;
    QVector<CopiedEntry> entries;
    if (count + parts.size() > kMaxEntries || !readDirectory(source, count, sourceDirectory, entries))
        return false;
    QByteArray directory;
    QByteArray block;
    int written = 0;
    const auto replacement = [&parts](qint64 index) {
        return std::find_if(
            parts.cbegin(), parts.cend(), [index](const KZipPart& part) { return part.index == index; });
    };
    for (int index = 0; index < count; ++index) {
        if (target.pos() > kMaxOffset)
            return false;
        const auto part = replacement(index);
        if (part != parts.cend()) {
            if (!writeNewEntry(*part, target, directory))
                return false;
        } else {
            const CopiedEntry& entry = entries[index];
            const int at = directory.size();
            directory += sourceDirectory.mid(entry.directoryStart, entry.directoryLength);
            set32(directory, at + kEntryLocalHeaderAt, quint32(target.pos()));
            if (!copyRange(source, entry.offset, entry.end - entry.offset, target, block))
                return false;
        }
        ++written;
    }
    for (const KZipPart& part : parts) {
        if (part.index >= 0)
            continue;
        if (target.pos() > kMaxOffset || !writeNewEntry(part, target, directory))
            return false;
        ++written;
    }
    const qint64 directoryOffset = target.pos();
    if (directoryOffset + directory.size() > kMaxOffset)
        return false;
    QByteArray end;
    put32(end, kEndSignature);
    put16(end, 0);
    put16(end, 0);
    put16(end, quint32(written));
    put16(end, quint32(written));
    put32(end, quint32(directory.size()));
    put32(end, quint32(directoryOffset));
    put16(end, 0);
    return target.write(directory) == directory.size() && target.write(end) == end.size();
}

} // namespace

zip_source_t* createZipReadSource(const QString& path, zip_error_t* error)
{
    auto source = std::make_unique<ReadSource>();
    source->file.setFileName(path);
    if (!source->file.open(QIODevice::ReadOnly | QIODevice::Unbuffered)) {
        zip_error_set(error, ZIP_ER_OPEN, errno);
        return nullptr;
    }
    source->size = source->file.size();
    return createFunctionSource(std::move(source), readSourceCallback, error);
}

zip_source_t* createZipSaveSource(const QString& path, zip_error_t* error)
{
    auto source = std::make_unique<SaveSource>();
    source->path = path;
    return createFunctionSource(std::move(source), saveSourceCallback, error);
}

bool writePackageCopy(const QString& source, int count, const QList<KZipPart>& parts, const QString& output)
{
    QFile input(source);
    if (!input.open(QIODevice::ReadOnly | QIODevice::Unbuffered))
        return false;
    QFile target;
    if (!openTemporaryBeside(target, output, QIODevice::WriteOnly | QIODevice::Unbuffered))
        return false;
    if (!writeCopy(input, count, parts, target) || !target.flush()) {
        target.close();
        target.remove();
        return false;
    }
    target.close();
    return renameOver(target, output);
}

} // namespace KCustomPropsHelper
} // namespace kpivra
