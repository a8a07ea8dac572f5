#pragma once

#include <QEvent>

// Posted to the host page that asked to be closed once the plug-in page it opened is in place.
class KCommonEvent : public QEvent {
public:
    static constexpr QEvent::Type EventType = static_cast<QEvent::Type>(33070);

    KCommonEvent();
    ~KCommonEvent() override;
};
