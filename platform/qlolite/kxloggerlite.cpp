#include "qlolite/kxloggerlite.h"

#include "control/recorder.h"

#include <cstdio>

namespace {

void write(const char* level, const QString& tag, const QString& text)
{
    control::appendLog({ QString::fromLatin1(level), tag, text });
    static const bool echo = !qEnvironmentVariableIsEmpty("PIVRA_LOG_STDERR");
    if (echo)
        std::fprintf(stderr, "[%s] %s: %s\n", level, qPrintable(tag), qPrintable(text));
}

} // namespace

void KxLoggerLite::writeInfo(const QString& tag, const QString& text)
{
    write("info", tag, text);
}

void KxLoggerLite::writeWarning(const QString& tag, const QString& text)
{
    write("warning", tag, text);
}

void KxLoggerLite::writeError(const QString& tag, const QString& text)
{
    write("error", tag, text);
}
