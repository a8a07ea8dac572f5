#pragma once

#include "base/ikpivraaccount.h"
#include "base/ikpivrarequestdecorator.h"

#include <QObject>

// Records the decorator's calls and marks the request it completes ("X-Pivra-Decorated").
class StubRequestDecorator : public IKPivraRequestDecorator {
public:
    void applyCookies(QNetworkCookieJar* jar, const QVariantMap& cookies, const QUrl& url) override;
    void applyHeaders(QNetworkCookieJar* jar, const QVariantMap& headers, const QUrl& url) override;
    void applyCookieJar(QNetworkCookieJar* jar, const QUrl& url) override;
    QString methodName(QNetworkAccessManager::Operation operation) override;
    void decorateRequest(QNetworkRequest& request, const QString& method, const QUrl& url) override;
};

// The account, answering from control's account state.
class StubAccount : public QObject, public IKPivraAccount {
    Q_OBJECT
public:
    StubAccount();

    bool isLoggedIn() override;
    IKPivraRequestDecorator* requestDecorator() override;
    bool watchAccountChange(QObject* receiver, const char* member) override;
    qint64 uploadSizeLimit() override;
    QString userId() override;
    QString loginCookieText() override;
    void login(const QVariantMap& args) override;
    void logout(const QVariantMap& args) override;

signals:
    void accountChanged();

private:
    StubRequestDecorator m_decorator;
};
