/*
 * Steps that carry login cookies and headers into one page request. The three apply steps work on
 * the same cookie jar for the same URL, and decorateRequest changes the caller's request in place
 * through its non-const reference.
 */
#pragma once

#include <QNetworkAccessManager>
#include <QString>
#include <QUrl>
#include <QVariantMap>

class QNetworkCookieJar;
class QNetworkRequest;

// Completes one page request with the store login; called in declaration order.
class IKPivraRequestDecorator {
public:
    virtual ~IKPivraRequestDecorator() = default;
    virtual void applyCookies(QNetworkCookieJar* jar, const QVariantMap& cookies, const QUrl& url) = 0;
    virtual void applyHeaders(QNetworkCookieJar* jar, const QVariantMap& headers, const QUrl& url) = 0;
    virtual void applyCookieJar(QNetworkCookieJar* jar, const QUrl& url) = 0;
    virtual QString methodName(QNetworkAccessManager::Operation operation) = 0;
    virtual void decorateRequest(QNetworkRequest& request, const QString& method, const QUrl& url) = 0;
};
