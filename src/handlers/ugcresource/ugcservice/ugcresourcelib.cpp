#include "handlers/ugcresource/ugcservice/ugcresourcelib.h"

#include "base/ikpivranetwork.h"
#include "base/kpivrabaselib.h"
#include "base/kpivrautils.h"
#include "coreapp/kcoreapplication.h"
#include "coreapp/kdomainmgr.h"
#include "plax/plaxdirs.h"
#include "qlolite/jsonhelper.h"

#include <QJsonDocument>
#include <QJsonObject>
#include <QRegularExpression>
#include <QUrl>
#include <QVariant>

namespace {

constexpr int kRequestTimeoutMs = 5000;
const QString kRemovePath = QStringLiteral("/user_collect/v1/del?rmsp=%1&collect_ids=%2");
// The store's message for an id that names no record of the user.
const QString kNoSuchRecord = QStringLiteral("no such record");

QString encoded(const QString& text)
{
    return QString::fromLatin1(QUrl::toPercentEncoding(text));
}

} // namespace

QString ugcResourceLibBaseUrl()
{
    const KCoreApplication* app = KCoreApplication::instance();
    const KDomainMgr* domains = app ? app->getDomainMgr() : nullptr;
    return domains ? domains->getDomainUrl(QStringLiteral("pivraapivym")) + QStringLiteral("/proxy/resource-lib")
                   : QString();
}

namespace UGCResourceLib {

QString moduleName()
{
    return plax::dirs::getModuleName(reinterpret_cast<const void*>(&ugcResourceLibBaseUrl));
}

QString url(const QString& pathTemplate, const QString& argument)
{
    // The two-argument arg() fills both places at once, so a "%2" inside the rmsp value stays text.
    const QString rmsp = encoded(KPivraUtils::rmspValue(moduleName()));
    const bool hasArgumentPlace = pathTemplate.contains(QLatin1String("%2"));
    return ugcResourceLibBaseUrl()
        + (hasArgumentPlace ? pathTemplate.arg(rmsp, encoded(argument)) : pathTemplate.arg(rmsp));
}

bool request(const QString& url, const QVariantMap& args, int method, std::function<void(const QByteArray&)> onReply,
    std::function<void(const kpivraresnetwork::DownloadFailInfo&)> onFail)
{
    IKPivraNetWork* network = getPivraNetWork();
    if (!network)
        return false;
    network->request(
        QUrl(url, QUrl::TolerantMode), args, method,
        [onReply](const QByteArray& body) {
            if (onReply)
                onReply(body);
        },
        [onFail](const kpivraresnetwork::DownloadFailInfo& info) {
            if (onFail)
                onFail(info);
        },
        kRequestTimeoutMs, 0, 1);
    return true;
}

bool removeRecord(const QString& id, std::function<void(bool removed, const QString& reason)> done)
{
    return request(
        url(kRemovePath, id), QVariantMap(), IKPivraNetWork::RemoveRecordMethod,
        [done](const QByteArray& body) {
            const bool removed = isOkReply(body);
            if (done)
                done(removed,
                    removed ? QString()
                            : QStringLiteral("the store answered %1").arg(QString::fromUtf8(body.left(200))));
        },
        [done](const kpivraresnetwork::DownloadFailInfo& info) {
            const bool gone = isNotFoundAnswer(info);
            if (done)
                done(gone,
                    gone ? QString()
                         : QStringLiteral("HTTP status %1, error %2").arg(info.httpStatusCode).arg(info.errorCode));
        });
}

bool isNotFoundAnswer(const kpivraresnetwork::DownloadFailInfo& info)
{
    constexpr int kHttpNotFound = 404;
    if (info.httpStatusCode != kHttpNotFound)
        return false;
    const QJsonObject answer = QJsonDocument::fromJson(info.content.toUtf8()).object();
    return answer.value(QStringLiteral("result")).toString() == QLatin1String("error")
        && answer.value(QStringLiteral("msg")).toString() == kNoSuchRecord;
}

QString usableRecordId(const QJsonValue& value)
{
    constexpr double kLargestExactDouble = 9007199254740992.0;
    const QVariant number = value.toVariant();
    if (value.isDouble()) {
        if (number.type() == QVariant::LongLong || number.type() == QVariant::Int)
            return number.toLongLong() > 0 ? QString::number(number.toLongLong()) : QString();
        const double d = value.toDouble();
        return d >= 1 && d <= kLargestExactDouble && d == qint64(d) ? QString::number(qint64(d)) : QString();
    }
    if (value.isString()) {
        const QString text = value.toString();
        bool ok = false;
        const qint64 id = text.toLongLong(&ok, 10);
        const bool digitsOnly = !text.isEmpty() && text.count(QRegularExpression(QStringLiteral("[^0-9]"))) == 0;
        return ok && digitsOnly && id > 0 ? QString::number(id) : QString();
    }
    return QString();
}

bool isOkReply(const QByteArray& body)
{
    return JsonHelper::convertStringToQJson(QString::fromUtf8(body)).value(QStringLiteral("result")).toString()
        == QLatin1String("ok");
}

} // namespace UGCResourceLib
