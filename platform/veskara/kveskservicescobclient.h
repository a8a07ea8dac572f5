#pragma once

#include "veskara/thrift/kveskservices.h"

#include <cstdint>
#include <map>
#include <memory>
#include <string>

namespace apache::thrift::async {
class TAsyncChannel;
}

// The host service as one document page reaches it: either a direct service object in this
// process, which answers inside the call, or an asynchronous Thrift client whose continuation runs
// when its channel has the reply. The direct path leaves its answer in result.
// Used on the thread of the channel (the GUI thread for the host's channels). The asynchronous
// client's continuation refers to this object: it must outlive every call in flight.
class KVeskServicesCobClient {
public:
    // Largest map or list the asynchronous client reads.
    static constexpr int32_t MaxContainerSize = 1 << 24;

    KVeskServicesCobClient();
    ~KVeskServicesCobClient();

    // A client with an asynchronous Thrift client on channel, speaking the binary protocol.
    static std::shared_ptr<KVeskServicesCobClient> overChannel(
        const std::shared_ptr<apache::thrift::async::TAsyncChannel>& channel);
    // A client with a direct service object.
    static std::shared_ptr<KVeskServicesCobClient> direct(
        const std::shared_ptr<vym::kvesk::kveskservicesCobSvIf>& service);

    std::shared_ptr<vym::kvesk::kveskservicesCobClient> asyncClient;
    std::shared_ptr<vym::kvesk::kveskservicesCobSvIf> directService;
    std::map<std::string, std::string> result;
};
