#pragma once

#include "services/kcustompropshelper.h"

#include <QHash>
#include <QString>

// The package side of the custom-properties writer; reentrant (each call opens its own package).
namespace kpivra {
namespace KCustomPropsHelper {

// What the package side may do: sleep ioSleepMs before writing when above 0 (a debug aid), and
// read no XML part of more than maxPartBytes inflated bytes.
struct KCustomPropsLimits {
    int ioSleepMs = 0;
    int maxPartBytes = 8 * 1024 * 1024;
};

// Writes output in one pass as source with its custom-properties part rewritten with props,
// declaring the part in the content types and the package relationships when they lack it.
// Unchanged entries are copied without inflating them; output is replaced only by renaming a
// finished temporary file over it, so on failure whatever was at output stays. Code 0 on success.
KModifyCustomPropsErrorInfo modifyCustomProps(const QString& source, const QString& output,
    const QHash<QString, QString>& props, const KCustomPropsLimits& limits);

// True when output is a readable package not older than source whose custom-properties part
// holds every name of props with the same value (as it would be written).
bool isCopyCurrent(const QString& source, const QString& output, const QHash<QString, QString>& props,
    const KCustomPropsLimits& limits);

} // namespace KCustomPropsHelper
} // namespace kpivra
