#pragma once

#include <QByteArray>
#include <QList>
#include <QMap>
#include <QString>

#include <functional>
#include <memory>

namespace httplib {
class Server;
struct Request;
struct Response;
} // namespace httplib

namespace storestub {

class StoreStubCloud;

// A request as the server received it.
struct RecordedRequest {
    QString method;
    QString path;
    QString query; // the raw query text, without "?"
    QMap<QString, QString> headers;
    QByteArray body;
};

// A fixed answer for one method and path.
struct ScriptedResponse {
    int status = 200;
    QByteArray body;
    QString contentType = QStringLiteral("application/json");
    QMap<QString, QString> headers;
};

// The stand-in store server: HTTP on 127.0.0.1, on a free port unless one is given. Endpoint sets
// register themselves (STORESTUB_ENDPOINTS) and are installed in every server; a test can also
// script a fixed answer for a path at any time.
class StoreStubServer {
public:
    StoreStubServer();
    ~StoreStubServer();
    StoreStubServer(const StoreStubServer&) = delete;
    StoreStubServer& operator=(const StoreStubServer&) = delete;

    bool start(int port = 0);
    void stop();
    // True from the start of stop() on: handlers that hold a connection open end then.
    bool stopping() const;
    int port() const;
    QString baseUrl() const; // "http://127.0.0.1:<port>"
    QString url(const QString& pathAndQuery) const;

    void setResponse(const QString& method, const QString& path, const ScriptedResponse& response);
    void clearResponses();
    QList<RecordedRequest> requests() const;
    QList<RecordedRequest> requestsTo(const QString& path) const;
    void clearRequests();

    // Serves the files below folder under the URL prefix ("/demo").
    bool mount(const QString& prefix, const QString& folder);

    httplib::Server& server();
    // The stand-in cloud, records and object storage this server serves.
    StoreStubCloud& cloud();

private:
    struct Private;
    std::unique_ptr<Private> d;
};

using EndpointInstaller = std::function<void(StoreStubServer&, httplib::Server&)>;

// Adds an endpoint set to every server started afterwards.
struct EndpointRegistrar {
    EndpointRegistrar(const char* name, EndpointInstaller installer);
};

QString toQString(const std::string& text);

} // namespace storestub

#define STORESTUB_ENDPOINTS_CAT2(a, b) a##b
#define STORESTUB_ENDPOINTS_CAT(a, b) STORESTUB_ENDPOINTS_CAT2(a, b)
// STORESTUB_ENDPOINTS(name) { ... uses `stub` and `http` ... }
#define STORESTUB_ENDPOINTS(name)                                                                                      \
    static void STORESTUB_ENDPOINTS_CAT(installEndpoints_, name)(                                                      \
        storestub::StoreStubServer & stub, httplib::Server & http);                                                    \
    static const storestub::EndpointRegistrar STORESTUB_ENDPOINTS_CAT(registrar_, name)(                               \
        #name, &STORESTUB_ENDPOINTS_CAT(installEndpoints_, name));                                                     \
    static void STORESTUB_ENDPOINTS_CAT(installEndpoints_, name)(                                                      \
        storestub::StoreStubServer & stub, httplib::Server & http)
