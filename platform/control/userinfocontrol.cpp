#include "control/userinfocontrol.h"

#include <QMutex>
#include <QMutexLocker>
#include <QPair>

namespace control {
namespace {

class QueryResult : public IKPivraUserInfoQueryResult {
public:
    QueryResult(int code, const QString& state, const QVariantMap& resp)
        : m_code(code)
        , m_state(state)
        , m_resp(resp)
    {
    }
    int errorCode() const override { return m_code; }
    QString queryResult() const override { return m_state; }
    QVariantMap respInfo() const override { return m_resp; }

private:
    int m_code;
    QString m_state;
    QVariantMap m_resp;
};

struct UserInfoState {
    QMutex mutex;
    QList<KPivraUserInfoModule> registrations;
    QList<UserInfoQuery> queries;
    QList<QPair<QString, IKUserInfoEvent*>> listeners;
};

UserInfoState& state()
{
    static UserInfoState s;
    return s;
}

} // namespace

void recordUserInfoRegistration(const KPivraUserInfoModule& record)
{
    QMutexLocker lock(&state().mutex);
    state().registrations.append(record);
}

QList<KPivraUserInfoModule> userInfoRegistrations()
{
    QMutexLocker lock(&state().mutex);
    return state().registrations;
}

void recordUserInfoQuery(const UserInfoQuery& query)
{
    QMutexLocker lock(&state().mutex);
    state().queries.append(query);
}

QList<UserInfoQuery> pendingUserInfoQueries()
{
    QMutexLocker lock(&state().mutex);
    return state().queries;
}

bool answerUserInfoQuery(int errorCode, const QString& stateText, const QVariantMap& respInfo)
{
    UserInfoQuery query;
    {
        QMutexLocker lock(&state().mutex);
        if (state().queries.isEmpty())
            return false;
        query = state().queries.takeFirst();
    }
    const QueryResult result(errorCode, stateText, respInfo);
    if (query.onResult)
        query.onResult(&result);
    return true;
}

void recordUserInfoListener(const QString& moduleName, IKUserInfoEvent* listener)
{
    QMutexLocker lock(&state().mutex);
    state().listeners.append({ moduleName, listener });
}

void forgetUserInfoListener(IKUserInfoEvent* listener)
{
    QMutexLocker lock(&state().mutex);
    for (int i = state().listeners.size() - 1; i >= 0; --i) {
        if (state().listeners[i].second == listener)
            state().listeners.removeAt(i);
    }
}

QList<IKUserInfoEvent*> userInfoListeners()
{
    QMutexLocker lock(&state().mutex);
    QList<IKUserInfoEvent*> list;
    for (const auto& l : state().listeners)
        list.append(l.second);
    return list;
}

void sendAllInfoUpdate(const QVariantMap& info)
{
    for (IKUserInfoEvent* listener : userInfoListeners())
        listener->allInfoUpdate(info);
}

void clearUserInfo()
{
    QMutexLocker lock(&state().mutex);
    state().registrations.clear();
    state().queries.clear();
    state().listeners.clear();
}

} // namespace control
