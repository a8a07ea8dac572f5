#pragma once

#include <QObject>

// Tells listeners that the user's information changed.
class KUserInfoNotifier : public QObject {
    Q_OBJECT
public:
    using QObject::QObject;

signals:
    void userInfoChange(int reason);
};
