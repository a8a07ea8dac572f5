#pragma once

#include <QList>
#include <QObject>
#include <QPointer>
#include <QSet>
#include <QString>
#include <QStringList>
#include <QVariantMap>

#include <functional>

// State of the kpivracorelite stand-in module, shared with the tests.
namespace control {

struct AccountState {
    bool available = true; // account() is null when false
    bool loggedIn = false;
    QString userId;
    QString loginCookieText;
    qint64 uploadSizeLimit = 10485760;
    bool decoratorAvailable = true;
};

AccountState accountState();
void setAccountState(const AccountState& state);
QList<QVariantMap> loginCalls();
QList<QVariantMap> logoutCalls();
void recordLogin(const QVariantMap& args);
void recordLogout(const QVariantMap& args);
// Makes the account emit its change signal (watchers' "updateCookies()" run).
void emitAccountChange();
void installAccountChangeEmitter(std::function<void()> emitter);

// Handler names createHandler was asked for, in order; names in the refused set get null.
QStringList createdHandlerNames();
void recordCreatedHandler(const QString& name);
void setRefusedHandlerNames(const QSet<QString>& names);
bool isHandlerRefused(const QString& name);

// Calls of the theme helper's initThemeStyle: (module name, skin configuration path).
QList<QStringList> themeStyleInits();
void recordThemeStyleInit(const QString& moduleName, const QString& skinPath);
void setThemeHelperAvailable(bool available);
bool themeHelperAvailable();

// Calls of openUnifyPayDialog, in order; parent is the pay window's parent widget.
struct PayDialogCall {
    QString url;
    QString moduleName;
    QPointer<QObject> parent;
    QPointer<QObject> jsApi;
    QVariantMap args;
};
QList<PayDialogCall> payDialogCalls();
void recordPayDialogCall(const PayDialogCall& call);

void clearKpivracorelite();

} // namespace control
