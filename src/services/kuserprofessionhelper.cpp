#include "services/kuserprofessionhelper.h"

#include "base/ikpivrabase.h"
#include "base/kclock.h"
#include "base/kpivrabaselib.h"
#include "base/kpivrautils.h"
#include "base/kprocessstate.h"
#include "coreapp/kcoreapplication.h"
#include "coreapp/kdomainmgr.h"
#include "fetchra/fetchramgr.h"
#include "fetchra/fetchraparams.h"
#include "fetchra/fetchratask.h"
#include "plax/kpluginssettings.h"
#include "qlolite/jsonhelper.h"

#include <QCryptographicHash>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QUrl>

#include <memory>

namespace {

const qint64 kValidityMs = 604800000;
const qint64 kRefusalBackoffMs = 3600000;
const QString kGroup = QStringLiteral("kuserprofession");

QString encryptOrEmpty(const QString& text)
{
    IKPivraBase* base = getPivraBase();
    return base ? base->encryptText(text) : QString();
}

// The answer's "result" is exactly "ok" and "data" is present.
bool isOkAnswer(const QJsonObject& answer)
{
    return answer.contains(QStringLiteral("data"))
        && answer.value(QStringLiteral("result")).toString() == QLatin1String("ok");
}

// A refused query is not repeated within the back-off; refusedAt < 0: never refused.
bool inRefusalBackoff(qint64 refusedAt)
{
    const qint64 now = KClock::nowMs();
    return refusedAt >= 0 && refusedAt <= now && now < refusedAt + kRefusalBackoffMs;
}

// The task is the helper's child, so a query still running goes with the helper.
FetchraTask* startQuery(const QString& url, QObject* owner)
{
    FetchraParams params;
    params.setUrl(url);
    params.setOperation(5);
    params.setPriority(2);
    const TASKID id = FetchraMgr::defaultInstance()->createTask(params);
    auto* task = new FetchraTask(owner);
    task->attach(id, nullptr);
    return task;
}

// Through the variant, so numeric items keep their text instead of becoming empty.
QStringList variantToStringList(const QJsonValue& value)
{
    return value.toVariant().toStringList();
}

} // namespace

KUserProfessionHelper* KUserProfessionHelper::Instance()
{
    // Made on first use; a test reset drops it with its queries and caches.
    static KProcessValue<std::unique_ptr<KUserProfessionHelper>> instance;
    if (!*instance)
        instance->reset(new KUserProfessionHelper);
    return instance->get();
}

KUserProfessionHelper::KUserProfessionHelper(QObject* parent)
    : QObject(parent)
{
    qRegisterMetaType<TASKID>("TASKID");
    qRegisterMetaType<FetchraErrorInfo>("FetchraErrorInfo");
    readGroupMatchCache();
}

QString KUserProfessionHelper::getUserProfession()
{
    readUserProfessionConfig();
    return QStringLiteral("%1_%2").arg(m_tag, m_groups);
}

QString KUserProfessionHelper::getUserProfessionGroups()
{
    readUserProfessionConfig();
    return m_groups;
}

bool KUserProfessionHelper::isUserProfessionGroupMatch(const QStringList& groups, QStringList* result)
{
    const QString key = groups.join(QLatin1Char(';'));
    const auto it = m_groupMatchCache.constFind(key);
    if (it != m_groupMatchCache.constEnd()) {
        if (result)
            *result = it->result;
        return it->bMatch;
    }
    queryGroupMatch(key);
    return false;
}

void KUserProfessionHelper::readUserProfessionConfig()
{
    plax::KPluginsSettings settings;
    settings.beginGroup(kGroup);
    m_validity = kValidityMs;
    m_timestamp = settings.value(QStringLiteral("timestamp"), 0).toLongLong();
    m_groups.clear();
    const QStringList storedGroups = settings.value(QStringLiteral("groups")).toStringList();
    const QString encGroups = storedGroups.size() == 1 ? storedGroups.first() : QString();
    const QString encTag = settings.value(QStringLiteral("tag")).toString();
    const QString md5 = settings.value(QStringLiteral("md5")).toString();
    settings.endGroup();

    if (m_timestamp + m_validity < KClock::nowMs() || getConfigInfoMd5(encGroups, encTag, m_timestamp) != md5) {
        queryUserProfession();
        return;
    }
    if (IKPivraBase* base = getPivraBase()) {
        m_groups = base->decryptText(encGroups);
        m_tag = base->decryptText(encTag);
    }
}

void KUserProfessionHelper::writeUserProfessionConfig()
{
    const QString encGroups = encryptOrEmpty(m_groups);
    const QString encTag = encryptOrEmpty(m_tag);
    plax::KPluginsSettings settings;
    settings.beginGroup(kGroup);
    settings.setValue(QStringLiteral("timestamp"), m_timestamp);
    settings.setValue(QStringLiteral("groups"), QStringList { encGroups });
    settings.setValue(QStringLiteral("tag"), encTag);
    settings.setValue(QStringLiteral("md5"), getConfigInfoMd5(encGroups, encTag, m_timestamp));
    settings.endGroup();
    settings.sync();
}

void KUserProfessionHelper::queryUserProfession()
{
    // One profession query at a time: callers keep getting the cached answer meanwhile.
    if (m_professionQueryRunning || inRefusalBackoff(m_professionRefusedAt))
        return;
    QString hdidPart;
    if (IKPivraBase* base = getPivraBase()) {
        QJsonObject hdid;
        hdid.insert(QStringLiteral("hdid"), KDcInfoCDetail::getHdid());
        hdidPart = base->encodeText(JsonHelper::convertQJsonToString(hdid));
    }
    // The multi-argument arg() fills the placeholders without reading markers inside the values.
    const QString rmsp
        = QStringLiteral("pc_common_client_%1_%2_").arg(KDcInfoCDetail::getVersion(), KDcInfoCDetail::getMC());
    const QString url = QStringLiteral(
        "%1/proxy/pivra/partner.php/api/startup/v2/pro_recommend/profession_v2?cv=tag_group&rmsp=%2&%3")
                            .arg(KPivraUtils::domainUrl(QStringLiteral("pivraapivym")), rmsp, hdidPart);
    FetchraTask* task = startQuery(url, this);
    connect(task, SIGNAL(onSuccess(TASKID, const QString&)), this, SLOT(onQueryInfoSuccess(TASKID, const QString&)));
    connect(task, SIGNAL(onError(TASKID, FetchraErrorInfo)), this, SLOT(onQueryInfoError(TASKID, FetchraErrorInfo)));
    m_professionQueryRunning = true;
    task->run();
}

void KUserProfessionHelper::queryGroupMatch(const QString& key)
{
    // A second query for a key whose answer is still awaited would only repeat it.
    if (m_groupMatchQueriesRunning.contains(key) || inRefusalBackoff(m_groupMatchRefusedAt.value(key, -1)))
        return;
    QString base;
    if (KCoreApplication* app = KCoreApplication::instance()) {
        if (KDomainMgr* manager = app->getDomainMgr())
            base = manager->getDomainUrl(QStringLiteral("pivraapivym")) + QStringLiteral("/proxy/recommend");
    }
    const QString hdid = KDcInfoCDetail::getHdid();
    const QString rmsp
        = QStringLiteral("pc_common_client_%1_%2_%3").arg(KDcInfoCDetail::getVersion(), KDcInfoCDetail::getMC(), hdid);
    const QString url = base
        + QStringLiteral("/profession/v1/index_v2?rmsp=%1&uuid=%2&hdid=%3&guid=%4&include=%5")
              .arg(rmsp, KDcInfoCDetail::getUuid(), hdid, KDcInfoCDetail::getGuid(),
                  QString::fromLatin1(QUrl::toPercentEncoding(key)));
    FetchraTask* task = startQuery(url, this);
    connect(
        task, SIGNAL(onSuccess(TASKID, const QString&)), this, SLOT(onQueryGroupMatchSuccess(TASKID, const QString&)));
    connect(
        task, SIGNAL(onError(TASKID, FetchraErrorInfo)), this, SLOT(onQueryGroupMatchError(TASKID, FetchraErrorInfo)));
    task->setProperty("argInclude", key);
    m_groupMatchQueriesRunning.insert(key);
    task->run();
}

void KUserProfessionHelper::onQueryInfoSuccess(TASKID, QString body)
{
    auto* task = qobject_cast<FetchraTask*>(sender());
    if (!task)
        return;
    m_professionQueryRunning = false;
    task->deleteLater();
    const QJsonObject answer = JsonHelper::convertStringToQJson(body);
    // A refused answer keeps the stored profession.
    if (!isOkAnswer(answer)) {
        m_professionRefusedAt = KClock::nowMs();
        return;
    }
    m_professionRefusedAt = -1;
    const QJsonObject data = answer.value(QStringLiteral("data")).toObject();
    m_validity = kValidityMs;
    m_timestamp = KClock::nowMs();
    m_groups = variantToStringList(data.value(QStringLiteral("group"))).join(QLatin1Char(';'));
    m_tag = data.value(QStringLiteral("tag")).toString();
    writeUserProfessionConfig();
}

void KUserProfessionHelper::onQueryInfoError(TASKID, FetchraErrorInfo)
{
    if (auto* task = qobject_cast<FetchraTask*>(sender())) {
        m_professionQueryRunning = false;
        task->deleteLater();
    }
}

void KUserProfessionHelper::onQueryGroupMatchSuccess(TASKID, QString body)
{
    auto* task = qobject_cast<FetchraTask*>(sender());
    if (!task)
        return;
    const QString key = task->property("argInclude").toString();
    m_groupMatchQueriesRunning.remove(key);
    task->deleteLater();
    const QJsonObject answer = JsonHelper::convertStringToQJson(body);
    // A refused answer says nothing about the match: it is not cached as "no match".
    if (!isOkAnswer(answer)) {
        m_groupMatchRefusedAt.insert(key, KClock::nowMs());
        return;
    }
    m_groupMatchRefusedAt.remove(key);
    GroupMatchCacheItem item;
    item.argInclude = key;
    item.tsLast = KClock::nowMs();
    item.result = variantToStringList(answer.value(QStringLiteral("data")));
    item.bMatch = !item.result.isEmpty();
    m_groupMatchCache.insert(key, item);
    writeGroupMatchCache();
}

void KUserProfessionHelper::onQueryGroupMatchError(TASKID, FetchraErrorInfo)
{
    if (auto* task = qobject_cast<FetchraTask*>(sender())) {
        m_groupMatchQueriesRunning.remove(task->property("argInclude").toString());
        task->deleteLater();
    }
}

void KUserProfessionHelper::readGroupMatchCache()
{
    plax::KPluginsSettings settings;
    settings.beginGroup(kGroup);
    const QStringList stored = settings.value(QStringLiteral("groupMatchQueryCache")).toStringList();
    settings.endGroup();
    if (stored.size() != 1)
        return;
    const QByteArray json = QByteArray::fromHex(stored.first().toLatin1());
    const QJsonObject root = JsonHelper::convertStringToQJson(QString::fromUtf8(json));
    const qint64 now = KClock::nowMs();
    for (const QJsonValue& value : root.value(QStringLiteral("caches")).toArray()) {
        const QJsonObject object = value.toObject();
        GroupMatchCacheItem item;
        item.argInclude = object.value(QStringLiteral("argInclude")).toString();
        item.bMatch = object.value(QStringLiteral("bMatch")).toBool(false);
        item.tsLast = object.value(QStringLiteral("tsLast")).toVariant().toLongLong();
        item.result = object.value(QStringLiteral("result")).toString().split(QLatin1Char('|'));
        if (now < item.tsLast + kValidityMs)
            m_groupMatchCache.insert(item.argInclude, item);
    }
}

void KUserProfessionHelper::writeGroupMatchCache()
{
    QJsonArray caches;
    for (const GroupMatchCacheItem& item : qAsConst(m_groupMatchCache)) {
        QJsonObject object;
        object.insert(QStringLiteral("argInclude"), item.argInclude);
        object.insert(QStringLiteral("bMatch"), item.bMatch);
        object.insert(QStringLiteral("tsLast"), static_cast<double>(item.tsLast));
        object.insert(QStringLiteral("result"), item.result.join(QLatin1Char('|')));
        caches.append(object);
    }
    QJsonObject root;
    root.insert(QStringLiteral("caches"), caches);
    const QString hex = QString::fromLatin1(JsonHelper::convertQJsonToString(root).toUtf8().toHex());
    plax::KPluginsSettings settings;
    settings.beginGroup(kGroup);
    settings.setValue(QStringLiteral("groupMatchQueryCache"), QStringList { hex });
    settings.endGroup();
    settings.sync();
}

QString KUserProfessionHelper::getConfigInfoMd5(const QString& groups, const QString& tag, qint64 timestamp)
{
    QCryptographicHash hash(QCryptographicHash::Md5);
    hash.addData(groups.toUtf8());
    hash.addData(tag.toUtf8());
    hash.addData(QByteArray::number(timestamp));
    return QString::fromLatin1(hash.result().toHex()).toUpper();
}
