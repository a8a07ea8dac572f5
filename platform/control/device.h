#pragma once

#include <QString>

// Device details the telemetry poster reports; tests set them before first use.
namespace control {

struct DeviceDetails {
    QString uuid = QStringLiteral("00000000-0000-0000-0000-000000000000");
    QString hdid = QStringLiteral("hdid-test-0001");
    QString mc = QStringLiteral("mc-test");
    QString version = QStringLiteral("12.1.0.1");
    QString guid = QStringLiteral("guid-test-0001");
    bool firebasePlatform = false;
};

DeviceDetails deviceDetails();
void setDeviceDetails(const DeviceDetails& details);

} // namespace control
