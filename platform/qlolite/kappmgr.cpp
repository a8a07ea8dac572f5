#include "qlolite/kappmgr.h"

#include "control/appscontrol.h"
#include "qlolite/kappcontext.h"

#include <QHash>
#include <QMutex>
#include <QMutexLocker>

#include <memory>

KAppObj::KAppObj(const QString& id)
    : m_id(id)
{
}

QString KAppObj::id() const
{
    return m_id;
}

bool KAppObj::isAvailable() const
{
    return control::appConfig(m_id).available;
}

QVariant KAppObj::value(const QString& key, const QVariant& defaultValue) const
{
    return control::appConfig(m_id).values.value(key, defaultValue);
}

QString KAppObj::stringValue(const QString& key, const QString& defaultValue) const
{
    const QVariantMap values = control::appConfig(m_id).values;
    return values.contains(key) ? values.value(key).toString() : defaultValue;
}

bool KAppRunner::runApp(const QString& appId, QSharedPointer<KAppContext> context, int first, int second, int third)
{
    control::AppRun run;
    run.appId = appId;
    run.args = { first, second, third };
    if (context) {
        run.contextAppId = context->appId;
        run.source = context->source;
        run.cmdLine = context->cmdLine;
        run.entrance = context->entrance;
        run.params = context->params;
        run.hasBrowser = !context->browser.isNull();
    }
    return control::recordAppRun(run);
}

KAppMgr* KAppMgr::getInstance()
{
    static KAppMgr manager;
    return control::appManagerAvailable() ? &manager : nullptr;
}

KAppObj* KAppMgr::getApp(const QString& appId)
{
    static QMutex mutex;
    static QHash<QString, std::shared_ptr<KAppObj>> apps;
    if (!control::hasApp(appId))
        return nullptr;
    QMutexLocker lock(&mutex);
    auto& slot = apps[appId];
    if (!slot)
        slot = std::make_shared<KAppObj>(appId);
    return slot.get();
}

KAppRunner* KAppMgr::getAppRunner()
{
    static KAppRunner runner;
    return control::appRunnerAvailable() ? &runner : nullptr;
}
