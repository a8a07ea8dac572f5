#include "storestub/storestubserver.h"

#include "storestub/storestubcloud.h"

#include <httplib.h>

#include <QMutex>
#include <QMutexLocker>

#include <atomic>
#include <chrono>
#include <cstdlib>
#include <thread>
#include <utility>
#include <vector>

namespace storestub {
namespace {

const char* const kSequenceHeader = "X-Storestub-Sequence";

struct Registry {
    std::vector<std::pair<std::string, EndpointInstaller>> installers;
};

Registry& registry()
{
    static Registry r;
    return r;
}

} // namespace

QString toQString(const std::string& text)
{
    return QString::fromUtf8(text.data(), static_cast<int>(text.size()));
}

EndpointRegistrar::EndpointRegistrar(const char* name, EndpointInstaller installer)
{
    registry().installers.emplace_back(name, std::move(installer));
}

struct StoreStubServer::Private {
    httplib::Server http;
    std::thread thread;
    std::atomic<bool> stopping { false };
    int port = 0;
    mutable QMutex mutex;
    QMap<QString, ScriptedResponse> scripted; // "METHOD path"
    QList<RecordedRequest> requests;
    QList<quint64> sequence; // of requests, to find an entry again once its body is read
    quint64 nextSequence = 1;
    std::unique_ptr<StoreStubCloud> cloud;
};

StoreStubServer::StoreStubServer()
    : d(new Private)
{
    d->cloud.reset(new StoreStubCloud(*this));
    // One request per connection: an idle kept-alive connection would hold stop() for its whole timeout.
    d->http.set_keep_alive_max_count(1);
    d->http.set_pre_routing_handler([this](const httplib::Request& req, httplib::Response& res) {
        RecordedRequest rec;
        rec.method = toQString(req.method);
        rec.path = toQString(req.path);
        const auto q = req.target.find('?');
        if (q != std::string::npos)
            rec.query = toQString(req.target.substr(q + 1));
        for (const auto& h : req.headers)
            rec.headers.insert(toQString(h.first).toLower(), toQString(h.second));
        rec.body = QByteArray(req.body.data(), static_cast<int>(req.body.size()));
        QMutexLocker lock(&d->mutex);
        d->requests.append(rec);
        d->sequence.append(d->nextSequence);
        res.set_header(kSequenceHeader, std::to_string(d->nextSequence++));
        const auto it = d->scripted.constFind(rec.method + QLatin1Char(' ') + rec.path);
        if (it == d->scripted.constEnd())
            return httplib::Server::HandlerResponse::Unhandled;
        res.status = it->status;
        for (auto h = it->headers.cbegin(); h != it->headers.cend(); ++h)
            res.set_header(h.key().toStdString().c_str(), h.value().toStdString());
        res.set_content(std::string(it->body.constData(), static_cast<size_t>(it->body.size())),
            it->contentType.toStdString().c_str());
        return httplib::Server::HandlerResponse::Handled;
    });
    // httplib reads a body only after the pre-routing handler: the recorded request gets it here.
    d->http.set_post_routing_handler([this](const httplib::Request& req, httplib::Response& res) {
        const quint64 sequence = std::strtoull(res.get_header_value(kSequenceHeader).c_str(), nullptr, 10);
        res.headers.erase(kSequenceHeader);
        QMutexLocker lock(&d->mutex);
        const int index = d->sequence.indexOf(sequence);
        if (index >= 0 && !req.body.empty())
            d->requests[index].body = QByteArray(req.body.data(), static_cast<int>(req.body.size()));
    });
    d->http.Get("/__health", [](const httplib::Request&, httplib::Response& res) {
        res.set_content("{\"status\":\"ok\"}", "application/json");
    });
    for (const auto& installer : registry().installers)
        installer.second(*this, d->http);
}

StoreStubServer::~StoreStubServer()
{
    stop();
}

bool StoreStubServer::start(int port)
{
    if (d->thread.joinable())
        return true;
    if (port > 0)
        d->port = d->http.bind_to_port("127.0.0.1", port) ? port : -1;
    else
        d->port = d->http.bind_to_any_port("127.0.0.1");
    if (d->port <= 0)
        return false;
    d->stopping = false;
    d->thread = std::thread([this]() { d->http.listen_after_bind(); });
    while (!d->http.is_running())
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    return true;
}

void StoreStubServer::stop()
{
    if (!d->thread.joinable())
        return;
    d->stopping = true;
    // A held request would keep its handler, and so the server, from ending.
    d->cloud->releaseAll();
    d->http.stop();
    d->thread.join();
}

bool StoreStubServer::stopping() const
{
    return d->stopping;
}

int StoreStubServer::port() const
{
    return d->port;
}

QString StoreStubServer::baseUrl() const
{
    return QStringLiteral("http://127.0.0.1:%1").arg(d->port);
}

QString StoreStubServer::url(const QString& pathAndQuery) const
{
    return baseUrl() + pathAndQuery;
}

void StoreStubServer::setResponse(const QString& method, const QString& path, const ScriptedResponse& response)
{
    QMutexLocker lock(&d->mutex);
    d->scripted.insert(method.toUpper() + QLatin1Char(' ') + path, response);
}

void StoreStubServer::clearResponses()
{
    QMutexLocker lock(&d->mutex);
    d->scripted.clear();
}

QList<RecordedRequest> StoreStubServer::requests() const
{
    QMutexLocker lock(&d->mutex);
    return d->requests;
}

QList<RecordedRequest> StoreStubServer::requestsTo(const QString& path) const
{
    QList<RecordedRequest> found;
    for (const RecordedRequest& r : requests()) {
        if (r.path == path)
            found.append(r);
    }
    return found;
}

void StoreStubServer::clearRequests()
{
    QMutexLocker lock(&d->mutex);
    d->requests.clear();
    d->sequence.clear();
}

bool StoreStubServer::mount(const QString& prefix, const QString& folder)
{
    return d->http.set_mount_point(prefix.toStdString(), folder.toStdString());
}

httplib::Server& StoreStubServer::server()
{
    return d->http;
}

StoreStubCloud& StoreStubServer::cloud()
{
    return *d->cloud;
}

} // namespace storestub
