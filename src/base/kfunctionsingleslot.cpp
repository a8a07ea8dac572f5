/*
 * create() returns a heap object that runs its function when triggered. Deletion is deferred to
 * the event loop, so the slot finishes first.
 */
#include "base/kfunctionsingleslot.h"

namespace pivra {
namespace base {

KFunctionSingleSlot* KFunctionSingleSlot::create(const std::function<void()>& function)
{
    return new KFunctionSingleSlot(function);
}

KFunctionSingleSlot::KFunctionSingleSlot(const std::function<void()>& function)
    : m_function(function)
{
}

void KFunctionSingleSlot::onTrigger()
{
    if (m_function)
        m_function();
    deleteLater();
}

} // namespace base
} // namespace pivra
