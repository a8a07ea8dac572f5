#include "demoenvironment.h"

#include "control/resourcehandlercontrol.h"
#include "storestub/resourcefiles.h"

#include "coreapp/kdomainmgr.h"
#include "plax/plaxdirs.h"
#include "qlolite/kxwebviewcontainer.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>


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

} // namespace demoenvironment
