#pragma once

#include "services/kcustompropshelper.h"

#include <QHash>
#include <QString>

// The package side of the custom-properties writer; reentrant (each call opens its own package).
namespace kpivra {
namespace KCustomPropsHelper {

// Copies source to output and rewrites the copy's custom-properties part with props, declaring
// the part in the content types and the package relationships when they lack it. Sleeps
// ioSleepMs after copying when above 0. Code 0 on success; on failure output may still exist.
KModifyCustomPropsErrorInfo modifyCustomProps(
    const QString& source, const QString& output, const QHash<QString, QString>& props, int ioSleepMs);

// True when the package at path is readable and its custom-properties part holds every name of
// props with the same value (as it would be written).
bool packageHoldsCustomProps(const QString& path, const QHash<QString, QString>& props);

} // namespace KCustomPropsHelper
} // namespace kpivra
