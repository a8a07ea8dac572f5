#pragma once

#include <QList>
#include <QPair>
#include <QString>
#include <QVariantMap>

// What the web/JS core stand-in was asked beyond logs and telemetry.
namespace control {

// Calls of the general util methods of KxJSApiUtilHandler: (method, arguments).
void recordUtilCall(const QString& method, const QVariantMap& args);
QList<QPair<QString, QVariantMap>> utilCalls();
void clearUtilCalls();

} // namespace control
