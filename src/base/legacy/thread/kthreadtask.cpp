/*
 * Builds delayed-task records: both constructors draw a new id, while a copy keeps its source's.
 */
#include "base/legacy/thread/kthreadtask.h"

#include <QUuid>

namespace pivra {
namespace base {

KThreadTask::KThreadTask()
    : KThreadTask(KThreadTaskFunction())
{
}

KThreadTask::KThreadTask(const KThreadTaskFunction& function)
    : id(QUuid::createUuid().toString())
    , task(function)
{
}

} // namespace base
} // namespace pivra
