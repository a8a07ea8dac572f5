#pragma once

#include "veskara/thrift/kveskservices.h"

#include <QtGlobal>

#include <memory>
#include <thread>

namespace apache::thrift::server {
class TSimpleServer;
}

namespace pivratest {

// The host service on 127.0.0.1 in this process: the generated processor over handler, behind a
// framed binary Thrift server on its own thread. The port is open once the constructor returns.
class HostServiceTestServer {
public:
    explicit HostServiceTestServer(std::shared_ptr<vym::kvesk::kveskservicesIf> handler);
    ~HostServiceTestServer();

    quint16 port() const { return m_port; }

private:
    std::unique_ptr<apache::thrift::server::TSimpleServer> m_server;
    std::thread m_thread;
    quint16 m_port = 0;
};

} // namespace pivratest
