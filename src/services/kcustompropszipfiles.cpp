#include "services/kcustompropszipfiles.h"

#include <QByteArray>
#include <QFile>
#include <QRandomGenerator>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <filesystem>
#include <memory>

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

    // A new file of a name nobody uses, made with the default permissions.
    bool openTemporary()
    {
        for (int attempt = 0; attempt < 16; ++attempt) {
            file.setFileName(QStringLiteral("%1.%2.tmp")
                                 .arg(path)
                                 .arg(QRandomGenerator::global()->generate(), 8, 16, QLatin1Char('0')));
            if (file.open(QIODevice::WriteOnly | QIODevice::NewOnly))
                return true;
            if (!file.exists())
                return false;
        }
        return false;
    }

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
        // Replaces an existing package in one step, unlike QFile::rename.
        std::error_code renameError;
        std::filesystem::rename(nativePath(file.fileName()), nativePath(path), renameError);
        if (renameError) {
            file.remove();
            return false;
        }
        return true;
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

} // namespace KCustomPropsHelper
} // namespace kpivra
