#pragma once

#include "base/kpivraexport.h"
#include "fetchra/fetchratypes.h"

#include <QMap>
#include <QObject>
#include <QSet>
#include <QString>
#include <QStringList>

// The user's profession (tag and groups) and group-match answers of the store, answered from caches
// kept in the plug-in settings and refreshed in the background. Calls never wait: they return what is
// cached now and start a query when the cache cannot answer. After the server refuses a query (an
// answer that is not "ok"), the same query is not sent again for an hour; a clock set back ends the
// wait. One instance per process, GUI thread.
class PIVRA_EXPORT KUserProfessionHelper : public QObject {
    Q_OBJECT
public:
    static KUserProfessionHelper* Instance();

    // "<tag>_<groups>", groups joined by ";".
    QString getUserProfession();
    QString getUserProfessionGroups();
    // Whether the groups match the user, from the cache; an uncached set starts a query and answers false.
    bool isUserProfessionGroupMatch(const QStringList& groups, QStringList* result);

private slots:
    void onQueryInfoSuccess(TASKID id, QString body);
    void onQueryInfoError(TASKID id, FetchraErrorInfo info);
    void onQueryGroupMatchSuccess(TASKID id, QString body);
    void onQueryGroupMatchError(TASKID id, FetchraErrorInfo info);

private:
    struct GroupMatchCacheItem {
        QString argInclude;
        QStringList result;
        bool bMatch = false;
        qint64 tsLast = 0;
    };

    explicit KUserProfessionHelper(QObject* parent = nullptr);

    void readUserProfessionConfig();
    void writeUserProfessionConfig();
    void queryUserProfession();
    void queryGroupMatch(const QString& key);
    void readGroupMatchCache();
    void writeGroupMatchCache();
    static QString getConfigInfoMd5(const QString& groups, const QString& tag, qint64 timestamp);

    QString m_tag;
    QString m_groups;
    qint64 m_timestamp = 0;
    qint64 m_validity = 0;
    QMap<QString, GroupMatchCacheItem> m_groupMatchCache;
    bool m_professionQueryRunning = false;
    QSet<QString> m_groupMatchQueriesRunning;
    // When the server last refused to answer (a "result" other than "ok"), per query.
    qint64 m_professionRefusedAt = -1;
    QMap<QString, qint64> m_groupMatchRefusedAt;
};
