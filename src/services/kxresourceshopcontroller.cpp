#include "services/kxresourceshopcontroller.h"

#include "base/klogtags.h"
#include "services/kxpivraresourcereplyreader.h"

#include "qlolite/kxloggerlite.h"
#include "veskara/kveskservicescobclient.h"

#include <exception>

namespace {

} // namespace

void KxResourceShopController::recv_applyPivraResource(KVeskServicesCobClient* client)
{
    if (!client)
        return;
    try {
        std::map<std::string, std::string> reply;
        if (client->directService)
            reply = client->result;
        else if (client->asyncClient)
            KxPivraResourceReplyReader::recv_applyPivraResource(*client->asyncClient, reply);
    } catch (const std::exception& e) {
        KxLoggerLite::writeError(pivra::logtag::hostServiceReply, QString::fromUtf8(e.what()));
    } catch (...) {
        // This runs inside the host's event delivery, which an exception must not cross.
        KxLoggerLite::writeError(pivra::logtag::hostServiceReply, QStringLiteral("unknown exception"));
    }
}
