#pragma once

#include <QString>

namespace qlolite {

// The domain a cookie for urlOrHost is set on: the last two labels of the host ("store.example.com" for
// "https://www.store.example.com/x"), the host itself for an IP address or a single-label host, and an
// empty text when the text carries no valid host. Reentrant.
QString getDomainFromUrl(const QString& urlOrHost);

} // namespace qlolite
