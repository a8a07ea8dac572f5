#include "stubcorelite.h"

#include "control/kpivracorelitecontrol.h"
#include "control/resourcehandlercontrol.h"
#include "stubhandler.h"
#include "stubresourcehandler.h"

#include <QWidget>

void StubThemeStyleHelper::initThemeStyle(const QString& moduleName, const QString& skinConfigPath)
{
    control::recordThemeStyleInit(moduleName, skinConfigPath);
}

QJsonObject StubCoreLite::fpcCombConfig(int)
{
    return QJsonObject();
}

bool StubCoreLite::watchFpcCombConfig(int, QObject*, const char*)
{
    return false;
}

bool StubCoreLite::isFpcCombConfigReady()
{
    return true;
}

void StubCoreLite::openUnifyPayDialog(
    const QString& url, const QString& moduleName, QWidget* parent, QObject* jsApi, const QVariantMap& args)
{
    control::recordPayDialogCall({ url, moduleName, parent, jsApi, args });
}

KxWebViewJSApiHandler* StubCoreLite::createHandler(const QString& name, QObject* parent, KxWebViewAsynJSObject* jsApi)
{
    control::recordCreatedHandler(name);
    if (control::isHandlerRefused(name))
        return nullptr;
    return new StubHandler(name, parent, jsApi);
}

IKPivraAccount* StubCoreLite::account()
{
    return control::accountState().available ? accountObject() : nullptr;
}

QDialog* StubCoreLite::createFontLicenseDialog(QWidget*, const QString&)
{
    return nullptr;
}

IKPivraResourceHandler* StubCoreLite::resourceHandler(const QString& resType)
{
    if (!control::resourceHandlerScript(resType, nullptr))
        return nullptr;
    // One handler per type for the life of the module, as callers may keep the pointer.
    std::unique_ptr<StubResourceHandler>& handler = m_resourceHandlers[resType];
    if (!handler)
        handler.reset(new StubResourceHandler(resType));
    return handler.get();
}

IKPivraShellThemeStyleHelper* StubCoreLite::shellThemeStyleHelper()
{
    return control::themeHelperAvailable() ? themeObject() : nullptr;
}

StubAccount* StubCoreLite::accountObject()
{
    if (!m_account)
        m_account = new StubAccount;
    return m_account;
}

StubThemeStyleHelper* StubCoreLite::themeObject()
{
    if (!m_theme)
        m_theme = new StubThemeStyleHelper;
    return m_theme;
}
