#pragma once

#include "base/ikpivrauserinfo.h"

#include <QList>
#include <QString>
#include <QVariantMap>

// The user-info service of the kpivrabase stand-in: registrations, listeners and queries a test answers.
namespace control {

struct UserInfoQuery {
    QString moduleName;
    bool forceUpdate = false;
    IKPivraUserInfo::QueryCallback onResult;
};

void recordUserInfoRegistration(const KPivraUserInfoModule& record);
QList<KPivraUserInfoModule> userInfoRegistrations();
void recordUserInfoQuery(const UserInfoQuery& query);
QList<UserInfoQuery> pendingUserInfoQueries();
// Answers the oldest pending query; false when none is pending.
bool answerUserInfoQuery(int errorCode, const QString& state, const QVariantMap& respInfo = QVariantMap());

// Listeners added to the service, and a way to send them the user's information.
void recordUserInfoListener(const QString& moduleName, IKUserInfoEvent* listener);
void forgetUserInfoListener(IKUserInfoEvent* listener);
QList<IKUserInfoEvent*> userInfoListeners();
void sendAllInfoUpdate(const QVariantMap& info);

void clearUserInfo();

} // namespace control
