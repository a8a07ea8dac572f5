#pragma once

#include "qlolite/kthreadtaskposter.h"

#include <QString>

namespace pivra {
namespace base {

// A delayed task the "default" runner keeps until it runs or is flushed; the id is a fresh braced
// UUID text.
struct KThreadTask {
    KThreadTask();
    explicit KThreadTask(const KThreadTaskFunction& function);

    QString id;
    KThreadTaskFunction task;
};

} // namespace base
} // namespace pivra
