#include "handlers/ugcresource/ugcservice/kugccloudfileclaims.h"

#include <utility>

KUgcCloudFileClaims::Claim::Claim(std::shared_ptr<KUgcCloudFileClaims> claims)
    : m_claims(std::move(claims))
{
}

KUgcCloudFileClaims::Claim::~Claim()
{
    settle(false);
}

void KUgcCloudFileClaims::Claim::clear()
{
    settle(true);
}

void KUgcCloudFileClaims::Claim::keep()
{
    settle(false);
}

bool KUgcCloudFileClaims::Claim::isSettled() const
{
    return m_settled;
}

void KUgcCloudFileClaims::Claim::settle(bool cleared)
{
    if (m_settled)
        return;
    m_settled = true;
    m_claims->release(cleared);
}

std::shared_ptr<KUgcCloudFileClaims> KUgcCloudFileClaims::create()
{
    return std::shared_ptr<KUgcCloudFileClaims>(new KUgcCloudFileClaims());
}

std::shared_ptr<KUgcCloudFileClaims::Claim> KUgcCloudFileClaims::claim()
{
    ++m_open;
    return std::make_shared<Claim>(shared_from_this());
}

void KUgcCloudFileClaims::whenSettled(std::function<void(bool free)> done)
{
    m_waiting = std::move(done);
    runWaiting();
}

void KUgcCloudFileClaims::release(bool cleared)
{
    if (!cleared)
        m_kept = true;
    --m_open;
    runWaiting();
}

void KUgcCloudFileClaims::runWaiting()
{
    if (m_open > 0 || !m_waiting)
        return;
    // Taken first: done may start a new wait.
    const std::function<void(bool)> done = std::exchange(m_waiting, nullptr);
    done(!m_kept);
}
