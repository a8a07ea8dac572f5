#pragma once

#include "veskara/thrift/kveskservices.h"

#include <QtGlobal>

#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <utility>
#include <vector>

namespace apache::thrift::server {
class TSimpleServer;
}

// The host service's handler: keeps each request as it arrived and answers {"code": "0"}.
class TaskpaneServices : public vym::kvesk::kveskservicesIf {
public:
    void applyPivraResource(
        std::map<std::string, std::string>& result, const std::string& name, const std::string& params) override;

    std::vector<std::pair<std::string, std::string>> requests();

private:
    std::mutex m_mutex;
    std::vector<std::pair<std::string, std::string>> m_requests;
};

// The host service on 127.0.0.1 in this process: the generated processor behind a framed binary
// Thrift server on its own thread. The port is open once the constructor returns.
class TaskpaneThriftServer {
public:
    TaskpaneThriftServer();
    ~TaskpaneThriftServer();

    std::shared_ptr<TaskpaneServices> services;
    quint16 port = 0;

private:
    std::unique_ptr<apache::thrift::server::TSimpleServer> m_server;
    std::thread m_thread;
};
