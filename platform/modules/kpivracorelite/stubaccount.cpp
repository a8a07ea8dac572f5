#include "stubaccount.h"

#include "control/kpivracorelitecontrol.h"
#include "control/recorder.h"

#include <QNetworkRequest>

namespace {

void recordDecoratorCall(const QString& what, const QUrl& url)
{
    control::appendLog(
        { QStringLiteral("info"), QStringLiteral("StubRequestDecorator"), what + QLatin1Char(' ') + url.toString() });
}

} // namespace

void StubRequestDecorator::applyCookies(QNetworkCookieJar*, const QVariantMap&, const QUrl& url)
{
    recordDecoratorCall(QStringLiteral("applyCookies"), url);
}

void StubRequestDecorator::applyHeaders(QNetworkCookieJar*, const QVariantMap&, const QUrl& url)
{
    recordDecoratorCall(QStringLiteral("applyHeaders"), url);
}

void StubRequestDecorator::applyCookieJar(QNetworkCookieJar*, const QUrl& url)
{
    recordDecoratorCall(QStringLiteral("applyCookieJar"), url);
}

QString StubRequestDecorator::methodName(QNetworkAccessManager::Operation operation)
{
    switch (operation) {
    case QNetworkAccessManager::GetOperation:
        return QStringLiteral("GET");
    case QNetworkAccessManager::PostOperation:
        return QStringLiteral("POST");
    case QNetworkAccessManager::DeleteOperation:
        return QStringLiteral("DELETE");
    case QNetworkAccessManager::PutOperation:
        return QStringLiteral("PUT");
    case QNetworkAccessManager::HeadOperation:
        return QStringLiteral("HEAD");
    default:
        return QStringLiteral("CUSTOM");
    }
}

void StubRequestDecorator::decorateRequest(QNetworkRequest& request, const QString& method, const QUrl& url)
{
    recordDecoratorCall(QStringLiteral("decorateRequest ") + method, url);
    request.setRawHeader("X-Pivra-Decorated", method.toUtf8());
}

StubAccount::StubAccount()
{
    control::installAccountChangeEmitter([this]() { emit accountChanged(); });
}

bool StubAccount::isLoggedIn()
{
    return control::accountState().loggedIn;
}

IKPivraRequestDecorator* StubAccount::requestDecorator()
{
    return control::accountState().decoratorAvailable ? &m_decorator : nullptr;
}

bool StubAccount::watchAccountChange(QObject* receiver, const char* member)
{
    return connect(this, SIGNAL(accountChanged()), receiver, member);
}

qint64 StubAccount::uploadSizeLimit()
{
    return control::accountState().uploadSizeLimit;
}

QString StubAccount::userId()
{
    return control::accountState().userId;
}

QString StubAccount::loginCookieText()
{
    return control::accountState().loginCookieText;
}

void StubAccount::login(const QVariantMap& args)
{
    control::recordLogin(args);
}

void StubAccount::logout(const QVariantMap& args)
{
    control::recordLogout(args);
}
