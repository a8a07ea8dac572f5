/*
 * Error numbers registered with Qt's meta-object system, so they convert to key names and fit in
 * QVariant.
 */
#pragma once

#include <QMetaType>
#include <QObject>

namespace pivra {
Q_NAMESPACE

enum FunctionError {
    NoFunctionError = 0,
    CommercialDownloadFailed = 1,
    CloudFileMissing = 16,
};
Q_ENUM_NS(FunctionError)

} // namespace pivra

Q_DECLARE_METATYPE(pivra::FunctionError)
