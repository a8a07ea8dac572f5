#pragma once

#include <QVariantMap>

// Listener of the user's whole information map.
class IKUserInfoEvent {
public:
    virtual ~IKUserInfoEvent() = default;
    virtual void allInfoUpdate(const QVariantMap& info) = 0;
};
