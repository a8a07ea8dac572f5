#include "storestub/resourcefiles.h"
#include "storestub/storestubserver.h"

#include <httplib.h>

#include <algorithm>
#include <memory>
#include <string>

namespace storestub {
namespace {

constexpr int kDefaultSize = 4096;
constexpr int kMaxSize = 64 * 1024 * 1024;
constexpr size_t kChunkSize = 16 * 1024;

int queryInt(const httplib::Request& req, const char* key, int fallback)
{
    if (!req.has_param(key))
        return fallback;
    bool ok = false;
    const int value = toQString(req.get_param_value(key)).toInt(&ok);
    return ok ? value : fallback;
}

} // namespace

QByteArray resourceFileContent(const QString& name, int size)
{
    const QByteArray seed = name.toUtf8();
    quint32 state = 2166136261u;
    for (const char c : seed)
        state = (state ^ static_cast<quint8>(c)) * 16777619u;
    QByteArray bytes(std::max(0, size), Qt::Uninitialized);
    for (int i = 0; i < bytes.size(); ++i) {
        state = state * 1664525u + 1013904223u;
        bytes[i] = static_cast<char>(state >> 24);
    }
    return bytes;
}

QString resourceFilePath(const QString& name, int size)
{
    return QStringLiteral("/resfiles/%1?size=%2").arg(name).arg(size);
}

} // namespace storestub

STORESTUB_ENDPOINTS(resourcefiles)
{
    Q_UNUSED(stub)
    http.Get(R"(/resfiles/([A-Za-z0-9._-]+))", [](const httplib::Request& req, httplib::Response& res) {
        // Clients of the stand-ins may live as long as the process; a kept-alive connection would hold
        // the server's stop for its whole timeout.
        res.set_header("Connection", "close");
        const int status = storestub::queryInt(req, "status", 200);
        if (status != 200) {
            res.status = status;
            res.set_content("resource file refused", "text/plain");
            return;
        }
        const int size = storestub::queryInt(req, "size", storestub::kDefaultSize);
        if (size < 0 || size > storestub::kMaxSize) {
            res.status = 400;
            res.set_content("bad size", "text/plain");
            return;
        }
        if (size == 0) {
            res.set_content("", "application/octet-stream");
            return;
        }
        // Sent in chunks, so a client sees the download advance.
        const auto body = std::make_shared<QByteArray>(
            storestub::resourceFileContent(storestub::toQString(req.matches[1].str()), size));
        res.set_content_provider(static_cast<size_t>(body->size()), "application/octet-stream",
            [body](size_t offset, size_t length, httplib::DataSink& sink) {
                const size_t n
                    = std::min({ length, storestub::kChunkSize, static_cast<size_t>(body->size()) - offset });
                sink.write(body->constData() + offset, n);
                return true;
            });
    });
}
