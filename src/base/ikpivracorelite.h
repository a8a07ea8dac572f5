/*
 * Abstract hub of the core-lite library: a caller holding this one object reaches the account, the
 * per-type resource handlers and the theme helper from it. The service types are only forward
 * declared, so code that calls into a returned object must include that object's own header.
 */
#pragma once

#include <QJsonObject>
#include <QString>
#include <QVariantMap>

class IKPivraAccount;
class IKPivraResourceHandler;
class IKPivraShellThemeStyleHelper;
class KxWebViewAsynJSObject;
class KxWebViewJSApiHandler;
class QDialog;
class QObject;
class QWidget;

// The core-lite library's object.
class IKPivraCoreLite {
public:
    virtual ~IKPivraCoreLite() = default;

    virtual QJsonObject fpcCombConfig(int groupId) = 0;
    virtual bool watchFpcCombConfig(int groupId, QObject* receiver, const char* member) = 0;
    virtual bool isFpcCombConfigReady() = 0;
    virtual void openUnifyPayDialog(
        const QString& url, const QString& moduleName, QWidget* parent, QObject* jsApi, const QVariantMap& args)
        = 0;
    virtual KxWebViewJSApiHandler* createHandler(const QString& name, QObject* parent, KxWebViewAsynJSObject* jsApi)
        = 0;
    virtual IKPivraAccount* account() = 0;
    virtual QDialog* createFontLicenseDialog(QWidget* parent, const QString& resType) = 0;
    // Handlers are chosen by resType, so the checks and download parameters obtained belong to
    // that type alone.
    virtual IKPivraResourceHandler* resourceHandler(const QString& resType) = 0;
    virtual IKPivraShellThemeStyleHelper* shellThemeStyleHelper() = 0;
};
