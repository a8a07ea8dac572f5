#include "demoenvironment.h"

#include "control/appscontrol.h"
#include "control/kpivracorelitecontrol.h"
#include "control/plaxcontrol.h"
#include "control/pluginscontrol.h"
#include "control/resourcehandlercontrol.h"
#include "storestub/resourcefiles.h"
#include "storestub/storestubcloud.h"
#include "storestub/storestubserver.h"

#include "coreapp/kdomainmgr.h"
#include "handlers/ugcresource/kpivraugcresourcehandler.h"
#include "jsapi/kpivrajsapilite.h"
#include "plax/kpluginssettings.h"
#include "plax/plaxdirs.h"
#include "qlolite/kxjsapiskinhandler.h"
#include "qlolite/kxwebviewcontainer.h"
#include "veskara/kveskapplication.h"
#include "veskara/kveskcentralarea.h"
#include "veskara/kveskmainwindow.h"
#include "veskara/kveskvympage.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QFileDialog>
#include <QFileInfo>
#include <QImage>
#include <QLineEdit>
#include <QPainter>
#include <QTimer>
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

    control::AccountState account;
    account.loggedIn = true;
    account.userId = QStringLiteral("demo-user");
    account.loginCookieText = QStringLiteral("demo_sid=d1;demo_uid=demo-user");
    control::setAccountState(account);

    auto window = std::make_unique<KVeskMainWindow>();
    new KVeskVymPage(KVeskPluginWidget::CalvoDocument, window->centralArea());
    if (KVeskApplication* app = KVeskApplication::instance())
        app->setMainWindows({ window.get() });
    return window;
}

QString prepareUgc(storestub::StoreStubServer& server, KPivraJsApiLite* api)
{
    QDir().mkpath(plax::dirs::frameworks(QString()) + QStringLiteral("/addons/kpivracorelite"));
    plax::KPluginsSettings settings;
    settings.beginGroup(QStringLiteral("kpivracommon"));
    settings.setValue(QStringLiteral("ugcTransferHosts"), QStringList { QUrl(server.baseUrl()).host() });
    settings.setValue(QStringLiteral("ugcCloudDeleteUrl"), server.url(QStringLiteral("/cloud/api/v1/files/delete")));
    settings.endGroup();
    settings.sync();

    storestub::StoreStubCloud::Rule slowTransfer;
    slowTransfer.status = 0;
    slowTransfer.delayMs = 1500;
    slowTransfer.skip = 1;
    slowTransfer.count = 1;
    server.cloud().setRule(storestub::StoreStubCloud::Transfer, slowTransfer);

    api->setHandler(QStringLiteral("pivra.ugc"), new KPivraUgcResourceHandler(api, api));

    QImage image(320, 200, QImage::Format_RGB32);
    image.fill(QColor(0x2e, 0x6f, 0x8e));
    QPainter painter(&image);
    painter.fillRect(40, 40, 120, 80, QColor(0xf2, 0xc1, 0x4e));
    painter.end();
    const QString path = plax::dirs::root() + QStringLiteral("/demo-picture.png");
    image.save(path, "PNG");
    return path;
}

void answerFileDialogs(const QString& path, QObject* owner)
{
    auto* timer = new QTimer(owner);
    QObject::connect(timer, &QTimer::timeout, [path] {
        auto* dialog = qobject_cast<QFileDialog*>(QApplication::activeModalWidget());
        if (!dialog || !dialog->isVisible())
            return;
        // Typed, as a user would: a selection in the view races with the folder's loading.
        if (auto* edit = dialog->findChild<QLineEdit*>(QStringLiteral("fileNameEdit")))
            edit->setText(path);
        else
            dialog->selectFile(path);
        static_cast<QDialog*>(dialog)->accept();
    });
    timer->start(100);
}

} // namespace demoenvironment
