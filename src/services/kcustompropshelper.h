#pragma once

#include "base/kpivraexport.h"

#include <QHash>
#include <QMetaType>
#include <QString>

#include <functional>

namespace kpivra {

// The error record of a custom-properties write. Codes: 1 source missing, 2 copy failed, 3 not a
// usable document package, 4 package read or write failed (libzip's text), 5 time limit passed.
struct KModifyCustomPropsErrorInfo {
    int code = -1;
    QString desc;
};

namespace KCustomPropsHelper {

using SuccessCallback = std::function<void(const QString& source, const QString& output)>;
using ErrorCallback = std::function<void(const QString& source, const KModifyCustomPropsErrorInfo& info)>;

// Writes a copy of the Office Open XML package filePath into <folder of filePath>/<subDir>/ whose
// custom document properties hold props (merged by name into the properties already there) and
// answers exactly once on the calling thread: onSuccess(source, copy) or onError(source, info).
// subDir is one plain folder name (else error 2 at once). A copy that already holds props and is
// not older than the source is reused; calls for one copy run one at a time. A failure leaves
// whatever was at the copy's path as it was; an XML part that inflates past the setting
// "maxPartBytes" (default 8 MiB) is error 4. Past timeoutMs the answer is error 5; the copy may
// still be written later. The calling thread must run an event loop; unset callbacks only drop
// their answer.
PIVRA_EXPORT void asyncModifyCustomProps(const QString& filePath, const QString& subDir,
    const QHash<QString, QString>& props, const SuccessCallback& onSuccess, const ErrorCallback& onError,
    int timeoutMs);

} // namespace KCustomPropsHelper
} // namespace kpivra

Q_DECLARE_METATYPE(kpivra::KModifyCustomPropsErrorInfo)
