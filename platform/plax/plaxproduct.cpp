/*
 * Answers product questions from the values in control, and decides whether a URL may be used.
 * That check goes to a test predicate if one is set, and otherwise compares the URL with lists in
 * the system-scope plug-in settings. Nothing is cached, so a changed value or setting counts from
 * the next call.
 */
#include "plax/plaxproduct.h"

#include "control/plaxcontrol.h"
#include "plax/kpluginssettings.h"

#include <QStringList>
#include <QUrl>

namespace plax {
namespace product {

bool isHttpsSecurityBypass()
{
    return control::plaxValues().httpsSecurityBypass;
}

bool isVeskShelllessMode(bool defaultValue)
{
    const control::PlaxValues v = control::plaxValues();
    // The separate flag tells a mode set to false from one never set; only the latter yields
    // defaultValue.
    return v.shelllessModeSet ? v.shelllessMode : defaultValue;
}

} // namespace product

namespace ksafe {
namespace {

QStringList lowerCaseList(const QVariant& value)
{
    QStringList list;
    for (const QString& item : value.toStringList()) {
        const QString trimmed = item.trimmed().toLower();
        // An empty entry would become the suffix "." in hostListed and match a host that ends in a
        // dot.
        if (!trimmed.isEmpty())
            list << trimmed;
    }
    return list;
}

// A listed host admits itself and its subdomains ("store.test" admits "pay.store.test").
bool hostListed(const QString& host, const QStringList& hosts)
{
    for (const QString& listed : hosts) {
        // The added dot keeps the match on a label boundary: "mystore.test" is not admitted by
        // "store.test".
        if (host == listed || host.endsWith(QLatin1Char('.') + listed))
            return true;
    }
    return false;
}

} // namespace

// A test predicate decides when one is set; otherwise the configured schemes and hosts do.
bool KProcess::checkUrl(const QString& url)
{
    if (control::hasUrlCheck())
        return control::checkUrl(url);
    KPluginsSettings settings(KPluginsSettings::SystemScope);
    settings.beginGroup(QStringLiteral("ksafe"));
    // A stored list replaces the default, so "https" must be listed again to stay allowed.
    const QStringList schemes
        = lowerCaseList(settings.value(QStringLiteral("allowedUrlSchemes"), QStringList { QStringLiteral("https") }));
    const QStringList hosts = lowerCaseList(
        settings.value(QStringLiteral("allowedUrlHosts"), QStringList { QStringLiteral("store.test") }));
    settings.endGroup();

    const QUrl parsed(url, QUrl::StrictMode);
    // Text without a host is refused, and so is a user name or password before it, even if the
    // host is listed.
    if (!parsed.isValid() || parsed.host().isEmpty() || !parsed.userInfo().isEmpty())
        return false;
    return schemes.contains(parsed.scheme().toLower()) && hostListed(parsed.host().toLower(), hosts);
}

} // namespace ksafe

namespace orvix {

bool support(const QString& feature)
{
    return control::plaxValues().orvixSupport.contains(feature);
}

QString value(const QString& key, const QString& field)
{
    return control::plaxValues().orvixValues.value(key + QLatin1Char('/') + field);
}

} // namespace orvix

namespace dunq {

QVariant value(const QString& key)
{
    return control::plaxValues().dunqValues.value(key);
}

} // namespace dunq
} // namespace plax
