#pragma once

#include <QString>

// The suite's logger: one line per call, tagged with a class or module name.
class KxLoggerLite {
public:
    static void writeInfo(const QString& tag, const QString& text);
    static void writeWarning(const QString& tag, const QString& text);
    static void writeError(const QString& tag, const QString& text);
};
