#include "demoenvironment.h"

#include "control/appscontrol.h"
#include "control/plaxcontrol.h"
#include "control/pluginscontrol.h"
#include "control/resourcehandlercontrol.h"
#include "storestub/resourcefiles.h"

#include "coreapp/kdomainmgr.h"
#include "jsapi/kpivrajsapilite.h"
#include "plax/plaxdirs.h"
#include "qlolite/kxjsapiskinhandler.h"
#include "qlolite/kxwebviewcontainer.h"
#include "veskara/kveskapplication.h"
#include "veskara/kveskcentralarea.h"
#include "veskara/kveskmainwindow.h"
#include "veskara/kveskvympage.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QUrl>

namespace demoenvironment {

void prepareProcess(bool headless)
{
    KxWebViewContainer::prepareProcessEnvironment(headless);
}

QStringList installModules()
{
    QStringList missing;
    const QStringList modules
        = { QStringLiteral("kpivrabase"), QStringLiteral("kpivracorelite"), QStringLiteral("zantheril") };
    for (const QString& name : modules) {
        const QString fileName = plax::getLibFileName(name);
        const QString source = QStringLiteral(PIVRA_MODULE_OUTPUT_DIR "/%1/%2").arg(name, fileName);
        const QString folder = plax::pluginconfig::getPluginPath(name, QString());
        QDir().mkpath(folder);
        const QString target = QDir(folder).absoluteFilePath(fileName);
        QFile::remove(target);
        if (!QFileInfo::exists(source) || !QFile::copy(source, target))
            missing.append(name);
    }
    return missing;
}

void pointDomainsAt(const QString& baseUrl)
{
    const QStringList names = { QStringLiteral("pivraapivym"), QStringLiteral("pivraresourceshop") };
    for (const QString& name : names)
        KDomainMgr::setDomainUrl(name, baseUrl);
}

void scriptTemplateResources(const QString& baseUrl)
{
    const QString folder = plax::dirs::root() + QStringLiteral("/downloads/templates");
    kpivraresnetwork::DownloadItem item;
    item.url = baseUrl + storestub::resourceFilePath(QStringLiteral("demo-template.bin"), 200000);
    item.savePath = folder;
    control::ResourceHandlerScript script;
    script.downloadParam.items.append(item);
    script.readyWhenFileExists = folder + QStringLiteral("/demo-template.bin");
    control::setResourceHandlerScript(QStringLiteral("template"), script);
}

std::unique_ptr<KVeskMainWindow> prepareLiteHost(const QString& baseUrl, KPivraJsApiLite* api)
{
    control::addPlugin(QStringLiteral("kpivraresource"));
    control::addApp(QStringLiteral("pivraresourceshop"));
    control::addPlugin(QStringLiteral("kstorepages"));
    control::addApp(QStringLiteral("storepages"));

    const QString fonts = plax::dirs::officeHome() + QStringLiteral("/pivraFonts");
    QDir().mkpath(fonts);
    QFile font(fonts + QStringLiteral("/PivraDemoFace.ttf"));
    if (font.open(QIODevice::WriteOnly | QIODevice::Truncate))
        font.write("demo font");

    const QUrl server(baseUrl);
    control::setUrlCheck([server](const QString& url) {
        const QUrl checked(url);
        return checked.scheme() == server.scheme() && checked.host() == server.host()
            && checked.port() == server.port();
    });

    api->setHandler(QStringLiteral("common.skin"), new KxJSApiSkinHandler(api, api));

    auto window = std::make_unique<KVeskMainWindow>();
    new KVeskVymPage(KVeskPluginWidget::CalvoDocument, window->centralArea());
    if (KVeskApplication* app = KVeskApplication::instance())
        app->setMainWindows({ window.get() });
    return window;
}

} // namespace demoenvironment
