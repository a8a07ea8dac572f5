#pragma once

#include <QString>

#include <zip.h>

// libzip sources over files that move data in large blocks (libzip's own file sources read and
// write a few kilobytes per call).
namespace kpivra {
namespace KCustomPropsHelper {

// A read-only source over the file at path, for zip_open_from_source; null (error set) when the
// file cannot be opened.
zip_source_t* createZipReadSource(const QString& path, zip_error_t* error);

// A writable source for a new package at path: the package is written to a temporary file
// beside path and renamed over path when libzip commits, so whatever was at path stays until a
// package is complete and stays for good when writing fails.
zip_source_t* createZipSaveSource(const QString& path, zip_error_t* error);

} // namespace KCustomPropsHelper
} // namespace kpivra
