#pragma once

#include <QString>
#include <QStringList>

namespace plax {
namespace i18n {

// The localised copies of relativePath below folder that exist, best first: folder/<locale>/relativePath
// for the given locale (the system's when empty), then its language alone, then "default".
QStringList getFilePaths(const QString& folder, const QString& relativePath, const QString& locale);

} // namespace i18n
} // namespace plax
