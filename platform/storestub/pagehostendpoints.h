#pragma once

#include <QByteArray>
#include <QString>

// The page-host endpoints of the stand-in store server:
//   /proxy/text-extraction/tools/check_domain?app_id=A (GET): the registration of app A,
//       {"result": R, "data": {"app_id", "path", "abstract"}}; {"result":"fail","msg":...} for an
//       unknown app
//   /pagehost/signs/<name> (GET): a signature file put below, as text; 404 when there is none
//   /__pagehost/apps (POST, JSON {"app_id", "path", "abstract", "result"}): registers an app
//       (replacing one of the same id); "result" defaults to "ok"
//   /__pagehost/signs (POST, JSON {"name", "content", "status"}): puts a signature file; a status
//       other than 200 makes the file answer that status
// Each server keeps its own registrations.
namespace storestub {

class StoreStubServer;

struct PageHostApp {
    QString appId;
    QString path;
    QString abstract;
    QString result = QStringLiteral("ok");
};

// Test-side helpers that call the endpoints above on a started server; false when it refused.
bool addPageHostApp(const StoreStubServer& server, const PageHostApp& app);
bool putPageHostSign(const StoreStubServer& server, const QString& name, const QByteArray& content, int status = 200);
// "/pagehost/signs/<name>".
QString pageHostSignPath(const QString& name);

} // namespace storestub
