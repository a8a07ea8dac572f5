#include "veskara/kveskservicescobclient.h"

#include <thrift/async/TAsyncChannel.h>
#include <thrift/protocol/TBinaryProtocol.h>

KVeskServicesCobClient::KVeskServicesCobClient() = default;

KVeskServicesCobClient::~KVeskServicesCobClient() = default;

std::shared_ptr<KVeskServicesCobClient> KVeskServicesCobClient::overChannel(
    const std::shared_ptr<apache::thrift::async::TAsyncChannel>& channel)
{
    // The cob client asks the factory for its two protocols in its constructor only.
    apache::thrift::protocol::TBinaryProtocolFactory factory;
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
