#include "control/qlolitecontrol.h"

#include "control/recordlist.h"

namespace control {
namespace {

RecordList<QPair<QString, QVariantMap>>& calls()
{
    static RecordList<QPair<QString, QVariantMap>> list;
    return list;
}

} // namespace

void recordUtilCall(const QString& method, const QVariantMap& args)
{
    calls().append({ method, args });
}

QList<QPair<QString, QVariantMap>> utilCalls()
{
    return calls().all();
}

void clearUtilCalls()
{
    calls().clear();
}

} // namespace control
