/*
 * Keeps a log of calls and hands the last reply map set to the callback before returning.
 */
#include "veskara/kveskdirectservices.h"

KVeskDirectServices::KVeskDirectServices() = default;

KVeskDirectServices::~KVeskDirectServices() = default;

void KVeskDirectServices::applyPivraResource(std::function<void(const std::map<std::string, std::string>&)> cob,
    const std::string& name, const std::string& params)
{
    // Logged before the callback runs, so requests() already includes this call there.
    m_requests.emplace_back(name, params);
    if (cob)
        cob(m_reply);
}

void KVeskDirectServices::setReply(const std::map<std::string, std::string>& reply)
{
    m_reply = reply;
}

std::vector<std::pair<std::string, std::string>> KVeskDirectServices::requests() const
{
    return m_requests;
}
