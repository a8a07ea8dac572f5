#pragma once

#include "base/ikpivracorelite.h"
#include "base/ikpivrashellthemestylehelper.h"
#include "stubaccount.h"
#include "stubresourcehandler.h"

#include <QObject>
#include <QString>

#include <map>
#include <memory>

// The theme helper: records initThemeStyle and holds dynamic properties.
class StubThemeStyleHelper : public QObject, public IKPivraShellThemeStyleHelper {
    Q_OBJECT
public:
    void initThemeStyle(const QString& moduleName, const QString& skinConfigPath) override;
};

// The core-lite object of the stand-in module.
class StubCoreLite : public IKPivraCoreLite {
public:
    QJsonObject fpcCombConfig(int groupId) override;
    bool watchFpcCombConfig(int groupId, QObject* receiver, const char* member) override;
    bool isFpcCombConfigReady() override;
    void openUnifyPayDialog(const QString& url, const QString& moduleName, QWidget* parent, QObject* jsApi,
        const QVariantMap& args) override;
    KxWebViewJSApiHandler* createHandler(const QString& name, QObject* parent, KxWebViewAsynJSObject* jsApi) override;
    IKPivraAccount* account() override;
    QDialog* createFontLicenseDialog(QWidget* parent, const QString& resType) override;
    IKPivraResourceHandler* resourceHandler(const QString& resType) override;
    IKPivraShellThemeStyleHelper* shellThemeStyleHelper() override;

private:
    StubAccount* accountObject();
    StubThemeStyleHelper* themeObject();

    StubAccount* m_account = nullptr;
    StubThemeStyleHelper* m_theme = nullptr;
    std::map<QString, std::unique_ptr<StubResourceHandler>> m_resourceHandlers;
};
