#pragma once

#include <QByteArray>
#include <QString>

// Generated resource files served under "/resfiles/<name>": "?size=N" bytes (default 4096, at most
// 64 MiB), "?status=N" answers that HTTP status with a short text body instead.
namespace storestub {

// The bytes the server sends for a file name and size; the same for every call.
QByteArray resourceFileContent(const QString& name, int size);
// "/resfiles/<name>?size=<size>".
QString resourceFilePath(const QString& name, int size);

} // namespace storestub
