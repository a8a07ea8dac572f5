#pragma once

#include "veskara/thrift/kveskservices.h"

#include <map>
#include <string>
#include <utility>
#include <vector>

// A host service object living in this process: it records each request and answers with a set
// map inside the call. Not thread-safe.
class KVeskDirectServices : public vym::kvesk::kveskservicesCobSvIf {
public:
    KVeskDirectServices();
    ~KVeskDirectServices() override;

    void applyPivraResource(std::function<void(const std::map<std::string, std::string>&)> cob, const std::string& name,
        const std::string& params) override;

    void setReply(const std::map<std::string, std::string>& reply);
    // (name, params) of every request, in order.
    std::vector<std::pair<std::string, std::string>> requests() const;

private:
    std::map<std::string, std::string> m_reply;
    std::vector<std::pair<std::string, std::string>> m_requests;
};
