#include "storestub/pagehostendpoints.h"

#include "storestub/storestubserver.h"

#include <httplib.h>

#include <QJsonDocument>
#include <QJsonObject>
#include <QMap>
#include <QMutex>
#include <QMutexLocker>

#include <memory>

namespace storestub {
namespace {

struct SignFile {
    QByteArray content;
    int status = 200;
};

// Shared by the handlers of one server (they run on its worker threads).
struct PageHostState {
    QMutex mutex;
    QMap<QString, PageHostApp> apps;
    QMap<QString, SignFile> signs;
};

std::string toStd(const QByteArray& bytes)
{
    return std::string(bytes.constData(), static_cast<size_t>(bytes.size()));
}

QJsonObject parseObject(const std::string& body, bool* ok)
{
    QJsonParseError error;
    const QJsonDocument doc = QJsonDocument::fromJson(QByteArray(body.data(), static_cast<int>(body.size())), &error);
    *ok = error.error == QJsonParseError::NoError && doc.isObject();
    return doc.object();
}

bool postJson(const StoreStubServer& server, const char* path, const QJsonObject& body)
{
    httplib::Client client("127.0.0.1", server.port());
    client.set_connection_timeout(5);
    const auto res = client.Post(path, toStd(QJsonDocument(body).toJson(QJsonDocument::Compact)), "application/json");
    return res && res->status == 200;
}

} // namespace

bool addPageHostApp(const StoreStubServer& server, const PageHostApp& app)
{
    return postJson(server, "/__pagehost/apps",
        QJsonObject { { QStringLiteral("app_id"), app.appId }, { QStringLiteral("path"), app.path },
            { QStringLiteral("abstract"), app.abstract }, { QStringLiteral("result"), app.result } });
}

bool putPageHostSign(const StoreStubServer& server, const QString& name, const QByteArray& content, int status)
{
    return postJson(server, "/__pagehost/signs",
        QJsonObject { { QStringLiteral("name"), name }, { QStringLiteral("content"), QString::fromUtf8(content) },
            { QStringLiteral("status"), status } });
}

QString pageHostSignPath(const QString& name)
{
    return QStringLiteral("/pagehost/signs/") + name;
}

} // namespace storestub

STORESTUB_ENDPOINTS(pagehost)
{
    Q_UNUSED(stub)
    using storestub::PageHostState;
    const auto state = std::make_shared<PageHostState>();

    http.Get("/proxy/text-extraction/tools/check_domain", [state](const httplib::Request& req, httplib::Response& res) {
        const QString appId = storestub::toQString(req.get_param_value("app_id"));
        QJsonObject answer;
        {
            QMutexLocker lock(&state->mutex);
            const auto it = state->apps.constFind(appId);
            if (appId.isEmpty() || it == state->apps.constEnd()) {
                answer.insert(QStringLiteral("result"), QStringLiteral("fail"));
                answer.insert(QStringLiteral("msg"), QStringLiteral("app not registered"));
            } else {
                answer.insert(QStringLiteral("result"), it->result);
                answer.insert(QStringLiteral("data"),
                    QJsonObject { { QStringLiteral("app_id"), it->appId }, { QStringLiteral("path"), it->path },
                        { QStringLiteral("abstract"), it->abstract } });
            }
        }
        res.set_content(storestub::toStd(QJsonDocument(answer).toJson(QJsonDocument::Compact)), "application/json");
    });

    http.Get(R"(/pagehost/signs/(.+))", [state](const httplib::Request& req, httplib::Response& res) {
        res.set_header("Connection", "close");
        const QString name = storestub::toQString(req.matches[1].str());
        QMutexLocker lock(&state->mutex);
        const auto it = state->signs.constFind(name);
        if (it == state->signs.constEnd()) {
            res.status = 404;
            res.set_content("no such signature file", "text/plain");
            return;
        }
        res.status = it->status;
        res.set_content(storestub::toStd(it->content), "text/plain");
    });

    http.Post("/__pagehost/apps", [state](const httplib::Request& req, httplib::Response& res) {
        bool ok = false;
        const QJsonObject body = storestub::parseObject(req.body, &ok);
        const QString appId = body.value(QStringLiteral("app_id")).toString();
        if (!ok || appId.isEmpty()) {
            res.status = 400;
            res.set_content("{\"error\":\"app_id missing\"}", "application/json");
            return;
        }
        storestub::PageHostApp app;
        app.appId = appId;
        app.path = body.value(QStringLiteral("path")).toString();
        app.abstract = body.value(QStringLiteral("abstract")).toString();
        app.result = body.value(QStringLiteral("result")).toString(QStringLiteral("ok"));
        QMutexLocker lock(&state->mutex);
        state->apps.insert(appId, app);
        res.set_content("{\"result\":\"ok\"}", "application/json");
    });

    http.Post("/__pagehost/signs", [state](const httplib::Request& req, httplib::Response& res) {
        bool ok = false;
        const QJsonObject body = storestub::parseObject(req.body, &ok);
        const QString name = body.value(QStringLiteral("name")).toString();
        if (!ok || name.isEmpty()) {
            res.status = 400;
            res.set_content("{\"error\":\"name missing\"}", "application/json");
            return;
        }
        storestub::SignFile file;
        file.content = body.value(QStringLiteral("content")).toString().toUtf8();
        file.status = body.value(QStringLiteral("status")).toInt(200);
        QMutexLocker lock(&state->mutex);
        state->signs.insert(name, file);
        res.set_content("{\"result\":\"ok\"}", "application/json");
    });
}
