#include "veskara/kveskservicescobclient.h"

#include <thrift/async/TAsyncChannel.h>
#include <thrift/protocol/TBinaryProtocol.h>

KVeskServicesCobClient::KVeskServicesCobClient() = default;

KVeskServicesCobClient::~KVeskServicesCobClient() = default;

std::shared_ptr<KVeskServicesCobClient> KVeskServicesCobClient::overChannel(
    const std::shared_ptr<apache::thrift::async::TAsyncChannel>& channel)
{
    // Thrift 0.17 multiplies a container's count by its element size in an int before checking it
    // against the bytes left, so counts from 2^28 on overflow; the container limit stops them first.
    // The cob client asks the factory for its two protocols in its constructor only.
    apache::thrift::protocol::TBinaryProtocolFactory factory;
    factory.setContainerSizeLimit(MaxContainerSize);
    auto client = std::make_shared<KVeskServicesCobClient>();
    client->asyncClient = std::make_shared<vym::kvesk::kveskservicesCobClient>(channel, &factory);
    return client;
}

std::shared_ptr<KVeskServicesCobClient> KVeskServicesCobClient::direct(
    const std::shared_ptr<vym::kvesk::kveskservicesCobSvIf>& service)
{
    auto client = std::make_shared<KVeskServicesCobClient>();
    client->directService = service;
    return client;
}
