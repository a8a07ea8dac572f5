#pragma once

#include <QString>
#include <QStringList>

#include <memory>

class KPivraJsApiLite;
class KVeskMainWindow;
class QObject;

namespace storestub {
class StoreStubServer;
}

// What the demo host sets up around the library: the process environment for the browser engine,
// and the stand-ins' root folder with the sibling modules in place.
namespace demoenvironment {

// Before the application object exists: offscreen when headless or without a display, software
// rendering, the engine's sandbox off only when the process runs as root.
void prepareProcess(bool headless);

// Copies the built stand-in modules into <root>/plugins/<name>/; the variants that were missing.
QStringList installModules();

// Points the store servers' base URLs at baseUrl.
void pointDomainsAt(const QString& baseUrl);

// Gives the stand-in core library a handler for "template" resources that downloads them from the
// stand-in server into the root folder.
void scriptTemplateResources(const QString& baseUrl);

// Gives the lite object's page methods a host to talk to: the resource shop and the store app
// "storepages", a font file in the fonts folder, a URL check that trusts only the stand-in server,
// a skin handler under "common.skin" on api, and a main window with a spreadsheet document page.
std::unique_ptr<KVeskMainWindow> prepareLiteHost(const QString& baseUrl, KPivraJsApiLite* api);

// Registers the UGC handler on api under "pivra.ugc", as a consumer plug-in would, and lets its steps
// reach the stand-in server (the core-lite add-on folder, the transfer host, the cloud delete URL).
// The second file transfer is slowed down, so that the page can cancel that upload midway. Returns
// the demo picture written into the root folder.
QString prepareUgc(storestub::StoreStubServer& server, KPivraJsApiLite* api);

// Answers every open-file dialog with path while owner lives (headless runs).
void answerFileDialogs(const QString& path, QObject* owner);

} // namespace demoenvironment
