/*
 * Turns a URL or bare host into its cookie domain by parsing it with QUrl and keeping the end of
 * the host.
 */
#include "qlolite/getdomainfromurl.h"

#include <QHostAddress>
#include <QStringList>
#include <QUrl>

namespace qlolite {

QString getDomainFromUrl(const QString& urlOrHost)
{
    const QString text = urlOrHost.trimmed();
    if (text.isEmpty())
        return QString();
    // A bare host is read as the host of a web address.
    const QUrl url(text.contains(QLatin1String("://")) ? text : QStringLiteral("http://") + text);
    const QString host = url.isValid() ? url.host(QUrl::FullyDecoded) : QString();
    if (host.isEmpty())
        return QString();
    // Must come before the split at dots, or the last two numbers of an IPv4 address would be
    // returned as a domain.
    if (!QHostAddress(host).isNull())
        return host;
    const QStringList labels = host.split(QLatin1Char('.'));
    if (labels.size() < 2)
        return host;
    return labels.mid(labels.size() - 2).join(QLatin1Char('.'));
}

} // namespace qlolite
