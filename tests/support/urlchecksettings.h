#pragma once

#include <QStringList>

namespace pivratest {

// Sets the runtime library's URL check list (plug-in setting group "ksafe"): the schemes and hosts
// (with their subdomains) it accepts.
void setAllowedUrls(const QStringList& schemes, const QStringList& hosts);

} // namespace pivratest
