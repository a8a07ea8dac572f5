/*
 * Runs a Thrift service over a given handler on a free local port while the object lives. The
 * constructor listens and reads the port before it starts the serving thread; the destructor stops
 * the server and waits for that thread.
 */
#include "support/hostservicetestserver.h"

#include <thrift/protocol/TBinaryProtocol.h>
#include <thrift/server/TSimpleServer.h>
#include <thrift/transport/TBufferTransports.h>
#include <thrift/transport/TServerSocket.h>

#include <arpa/inet.h>
#include <sys/socket.h>

namespace pivratest {
namespace {

// Listens at once, so that the port is known and open before the server thread starts; the
// server's own listen() then finds it done.
class ListeningServerSocket : public apache::thrift::transport::TServerSocket {
public:
    ListeningServerSocket()
        : TServerSocket("127.0.0.1", 0)
    {
        // Port 0 lets the system choose, so the real port is read back from the socket. The
        // callback has to be set before listen(), which calls it.
        setListenCallback([this](THRIFT_SOCKET fd) {
            sockaddr_in address {};
            socklen_t length = sizeof(address);
            if (getsockname(fd, reinterpret_cast<sockaddr*>(&address), &length) == 0)
                m_port = ntohs(address.sin_port);
        });
        TServerSocket::listen();
        m_listening = true;
    }
    void listen() override
    {
        // serve() calls listen() too; doing it twice could move the server off the port already
        // handed out.
        if (!m_listening)
            TServerSocket::listen();
    }
    quint16 boundPort() const { return m_port; }

private:
    bool m_listening = false;
    quint16 m_port = 0;
};

} // namespace

HostServiceTestServer::HostServiceTestServer(std::shared_ptr<vym::kvesk::kveskservicesIf> handler)
{
    using namespace apache::thrift;
    auto socket = std::make_shared<ListeningServerSocket>();
    m_port = socket->boundPort();
    m_server = std::make_unique<server::TSimpleServer>(
        std::make_shared<vym::kvesk::kveskservicesProcessor>(std::move(handler)), socket,
        std::make_shared<transport::TFramedTransportFactory>(), std::make_shared<protocol::TBinaryProtocolFactory>());
    m_thread = std::thread([this] { m_server->serve(); });
}

HostServiceTestServer::~HostServiceTestServer()
{
    m_server->stop();
    // The thread uses m_server, so it must end before that member is destroyed.
    m_thread.join();
}

} // namespace pivratest
