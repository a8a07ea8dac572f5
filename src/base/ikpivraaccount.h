/*
 * Abstract view of the store account: callers query the login state and identity, start login or
 * logout, and reach the request decorator through it.
 */
#pragma once

#include <QString>
#include <QVariantMap>

class IKPivraRequestDecorator;
class QObject;

// The store account with its login state.
class IKPivraAccount {
public:
    // Virtual, so deletion through this interface runs the implementing class's destructor.
    virtual ~IKPivraAccount() = default;
    virtual bool isLoggedIn() = 0;
    virtual IKPivraRequestDecorator* requestDecorator() = 0;
    virtual bool watchAccountChange(QObject* receiver, const char* member) = 0;
    virtual qint64 uploadSizeLimit() = 0;
    virtual QString userId() = 0;
    virtual QString loginCookieText() = 0; // "name=value;name=value"
    virtual void login(const QVariantMap& args) = 0;
    virtual void logout(const QVariantMap& args) = 0;
};
