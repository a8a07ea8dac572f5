#include "stubcorelite.h"

#include "control/coreliteconfigcontrol.h"
#include "control/kpivracorelitecontrol.h"
#include "control/resourcehandlercontrol.h"
#include "stubfontlicensedialog.h"
#include "stubfpcconfig.h"
#include "stubhandler.h"
#include "stubresourcehandler.h"

#include <QWidget>

void StubThemeStyleHelper::initThemeStyle(const QString& moduleName, const QString& skinConfigPath)
{
    control::recordThemeStyleInit(moduleName, skinConfigPath);
}

QJsonObject StubCoreLite::fpcCombConfig(int groupId)
{
    return control::fpcCombConfig(groupId);
}

bool StubCoreLite::watchFpcCombConfig(int groupId, QObject* receiver, const char* member)
{
    control::recordFpcWatchRequest(groupId);
    return QObject::connect(
        StubFpcNotifier::forGroup(groupId), SIGNAL(fpcCombConfigChanged(qint64, qint64)), receiver, member);
}

bool StubCoreLite::isFpcCombConfigReady()
{
    return control::fpcCombConfigReady();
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

QDialog* StubCoreLite::createFontLicenseDialog(QWidget* parent, const QString& resType)
{
    control::recordFontLicenseDialogCall({ resType, parent });
    return control::fontLicenseDialogAvailable() ? new StubFontLicenseDialog(parent) : nullptr;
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
