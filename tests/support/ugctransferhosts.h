#pragma once

#include <QStringList>

namespace pivratest {

// Sets the plug-in setting "ugcTransferHosts" (group "kpivracommon"): the hosts UGC file transfers
// may go to.
void setUgcTransferHosts(const QStringList& hosts);
// Removes that setting: transfers may then go to any host.
void clearUgcTransferHosts();

} // namespace pivratest
