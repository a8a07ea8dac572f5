#pragma once

#include <QString>
#include <QStringList>

#include <memory>

class KPivraJsApiLite;
class KVeskMainWindow;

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

} // namespace demoenvironment
