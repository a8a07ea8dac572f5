#pragma once

#include <QByteArray>
#include <QList>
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

// An entry to write anew: it takes the place of the source entry at index, or goes last when
// index is -1.
struct KZipPart {
    qint64 index;
    QString name;
    QByteArray bytes;
};

// Writes the package at source (whose directory holds count entries) to output with parts
// written anew and every other entry copied byte for byte, through a temporary file beside
// output renamed over it. False, with output untouched, when the package cannot be copied that
// way (ZIP64, encrypted, overlapping or inconsistent entries) or writing fails.
bool writePackageCopy(const QString& source, int count, const QList<KZipPart>& parts, const QString& output);

} // namespace KCustomPropsHelper
} // namespace kpivra
