#include "base/kpivrautils.h"

#include "base/kprocessstate.h"
#include "coreapp/kcoreapplication.h"
#include "coreapp/kdomainmgr.h"
#include "plax/kpluginssettings.h"
#include "plax/plaxdirs.h"
#include "qlolite/getdomainfromurl.h"

#include <QCoreApplication>
#include <QCryptographicHash>
#include <QDate>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>
#include <QScreen>
#include <QSettings>
#include <QUrl>
#include <QWidget>
#include <QWindow>

namespace {

const QString kMirrorMarker = QStringLiteral("ababab_kpivra_kdc_all_event_efefef");

// The partner table is deployment configuration: plug-in settings group "kpivrapagehost", keys
// "partnerHosts" (exact host names) and "partnerDomains" (domains whose subdomains count), each a list.
const QStringList kDefaultPartnerHosts = {
    QStringLiteral("partner-one.example.com"),
    QStringLiteral("partner-two.example.com"),
    QStringLiteral("partner-three.example.com"),
    QStringLiteral("partner-four.example.com"),
    QStringLiteral("partner-five.example.com"),
    QStringLiteral("partner-six.example.com"),
    QStringLiteral("partner-seven.example.com"),
};
const QStringList kDefaultPartnerDomains = {
    QStringLiteral("pivrastore.example"),
    QStringLiteral("partner-apps.example.net"),
};

struct PartnerTable {
    QStringList hosts;
    QRegularExpression subdomainPattern;
    bool hasDomains = false;
};

QStringList configuredList(const plax::KPluginsSettings& settings, const QString& key, const QStringList& fallback)
{
    if (!settings.contains(key))
        return fallback;
    QStringList list;
    for (const QString& item : settings.value(key).toStringList()) {
        const QString trimmed = item.trimmed();
        if (!trimmed.isEmpty())
            list.append(trimmed);
    }
    return list;
}

PartnerTable loadPartnerTable()
{
    plax::KPluginsSettings settings(plax::KPluginsSettings::UserScope);
    settings.beginGroup(QStringLiteral("kpivrapagehost"));
    PartnerTable table;
    table.hosts = configuredList(settings, QStringLiteral("partnerHosts"), kDefaultPartnerHosts);
    const QStringList domains = configuredList(settings, QStringLiteral("partnerDomains"), kDefaultPartnerDomains);
    settings.endGroup();

    QStringList alternatives;
    for (const QString& domain : domains)
        alternatives.append(QRegularExpression::escape(QLatin1Char('.') + domain));
    table.hasDomains = !alternatives.isEmpty();
    // At least one character before the dot: the bare domain itself is no partner host.
    table.subdomainPattern = QRegularExpression(QStringLiteral("^.+(%1)$").arg(alternatives.join(QLatin1Char('|'))));
    return table;
}

} // namespace

void KPivraUtils::postEvent(const QString& event, const QHash<QString, QString>& params, unsigned first,
    unsigned second, KDcProbability probability)
{
    KDcInfoC* poster = KDcInfoC::instance();
    if (!poster)
        return;
    QHash<QString, QString> copy = params;
    if (copy.value(QStringLiteral("component")).isEmpty())
        copy.insert(QStringLiteral("component"), QCoreApplication::applicationName().toLower());
    poster->postGeneralEvent(event, copy, first, second, probability, true);
    if (copy.value(kMirrorMarker) == QLatin1String("1")) {
        copy.insert(QStringLiteral("sub_event_id"), event);
        poster->postGeneralEvent(
            QStringLiteral("pivra_commonality_data_pivrasvr"), copy, first, second, probability, true);
    }
}

QString KPivraUtils::domainUrl(const QString& name)
{
    KCoreApplication* app = KCoreApplication::instance();
    KDomainMgr* manager = app ? app->getDomainMgr() : nullptr;
    if (!manager)
        return QString();
    // The alias is fixed at its first use.
    static KProcessCached<QString> clientMall([] {
        return KCoreApplication::instance()->getDomainMgr()->getDomainUrl(QStringLiteral("pivraapivym"))
            + QStringLiteral("/proxy/client-mall");
    });
    if (name == QLatin1String("client-mall"))
        return clientMall.get();
    return manager->getDomainUrl(name);
}

QString KPivraUtils::cookieDomain(const QString& urlOrHost)
{
    const QString domain = qlolite::getDomainFromUrl(urlOrHost);
    if (!domain.isEmpty())
        return domain;
    return urlOrHost.startsWith(QLatin1Char('.')) ? urlOrHost.mid(1) : urlOrHost;
}

QString KPivraUtils::localStorageDbPath(const QString& folder)
{
    const QString name = folder.isEmpty() ? QStringLiteral("KPivraCommon") : folder;
    const QString dir = plax::dirs::officeData(false) + QDir::separator() + name;
    QDir().mkpath(dir);
    return dir + QDir::separator() + QStringLiteral("localstorage.db");
}

int KPivraUtils::splitResourceShopMode(const QString& appId)
{
    plax::KPluginsSettings settings(plax::KPluginsSettings::UserScope);
    settings.beginGroup(QStringLiteral("kpivraresource"));
    settings.beginGroup(QStringLiteral("split"));
    settings.beginGroup(appId);
    const int mode = settings.value(QStringLiteral("mode"), 0).toInt();
    settings.endGroup();
    settings.endGroup();
    settings.endGroup();
    return mode;
}

void KPivraUtils::setSplitResourceShopMode(const QString& appId, int mode)
{
    plax::KPluginsSettings settings(plax::KPluginsSettings::UserScope);
    settings.beginGroup(QStringLiteral("kpivraresource"));
    settings.beginGroup(QStringLiteral("split"));
    settings.beginGroup(appId);
    settings.setValue(QStringLiteral("mode"), mode);
    settings.endGroup();
    settings.endGroup();
    settings.endGroup();
    settings.sync();
}

QString KPivraUtils::readSetting(const QString& group, const QString& key, bool iniFile)
{
    if (iniFile) {
        const QString path
            = QStringLiteral("%1/%2/%3").arg(plax::dirs::officeData(false), group, QStringLiteral("common.ini"));
        const QSettings settings(path, QSettings::IniFormat);
        return settings.value(key, QString()).toString();
    }
    plax::KPluginsSettings settings(plax::KPluginsSettings::UserScope);
    settings.beginGroup(group);
    const QString value = settings.value(key, QString()).toString();
    settings.endGroup();
    return value;
}

void KPivraUtils::writeSetting(const QString& group, const QString& key, const QString& value, bool iniFile)
{
    if (iniFile) {
        const QString path
            = QStringLiteral("%1/%2/%3").arg(plax::dirs::officeData(false), group, QStringLiteral("common.ini"));
        QSettings settings(path, QSettings::IniFormat);
        settings.setValue(key, value);
        settings.sync();
        return;
    }
    plax::KPluginsSettings settings(plax::KPluginsSettings::UserScope);
    settings.beginGroup(group);
    settings.setValue(key, value);
    settings.endGroup();
    settings.sync();
}

QString KPivraUtils::rmspValue(const QString& appName)
{
    // One pass, so a value that holds "%2" is not filled in again.
    return QStringLiteral("pc_%1_app_%2_%3_%4")
        .arg(appName, KDcInfoCDetail::getVersion(), KDcInfoCDetail::getMC(), KDcInfoCDetail::getHdid());
}

bool KPivraUtils::isPartnerHost(const QString& url)
{
    static KProcessCached<PartnerTable> cachedTable(loadPartnerTable);
    const PartnerTable table = cachedTable.get();
    const QString host = QUrl(url, QUrl::TolerantMode).host(QUrl::FullyDecoded);
    if (host.isEmpty())
        return false;
    if (table.hosts.contains(host))
        return true;
    return table.hasDomains && table.subdomainPattern.match(host).hasMatch();
}

bool KPivraUtils::fileMd5(const QString& filePath, QString& md5)
{
    const QFileInfo info(filePath);
    if (info.size() > MaxHashedFileSize)
        return false;
    md5.clear();
    // Only regular files: a device or pipe reports no size and could be read without end.
    QFile file(filePath);
    if (!info.isFile() || !file.open(QIODevice::ReadOnly))
        return false;
    QCryptographicHash hash(QCryptographicHash::Md5);
    qint64 total = 0;
    char buffer[64 * 1024];
    for (;;) {
        const qint64 read = file.read(buffer, sizeof(buffer));
        if (read < 0)
            return false;
        if (read == 0)
            break;
        total += read;
        // The file grew past the limit while it was read.
        if (total > MaxHashedFileSize)
            return false;
        hash.addData(buffer, static_cast<int>(read));
    }
    md5 = QString::fromLatin1(hash.result().toHex());
    return true;
}

QVariantMap KPivraUtils::screenInfo(QWidget* widget)
{
    QWidget* current = widget;
    while (current && !current->windowHandle())
        current = current->parentWidget();
    QWindow* window = current ? current->windowHandle() : nullptr;
    QScreen* screen = window ? window->screen() : nullptr;
    if (!screen)
        return QVariantMap();
    const QRect available = screen->availableGeometry();
    QVariantMap info;
    info.insert(QStringLiteral("dpi"), screen->logicalDotsPerInch() / 96.0);
    info.insert(QStringLiteral("width"), available.width());
    info.insert(QStringLiteral("height"), available.height());
    return info;
}

bool KPivraUtils::isHitSample(bool includeDate)
{
    QString text = KDcInfoCDetail::getHdid();
    if (includeDate)
        text += QDate::currentDate().toString(QStringLiteral("yyyy-MM-dd"));
    const QByteArray hex = QCryptographicHash::hash(text.toUtf8(), QCryptographicHash::Md5).toHex();
    return hex.right(2).toInt(nullptr, 16) < 128;
}
