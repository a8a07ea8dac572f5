#pragma once

#include <QStringList>

// The file suffixes accepted per kind of resource: lower case, without the dot. Each call returns a
// new list. Reentrant.
namespace UGCExts {

QStringList getFiltersAudio();
QStringList getFiltersFont();
QStringList getFiltersIcons();
QStringList getFiltersPicture();
QStringList getFiltersTemplateCalvo();
QStringList getFiltersTemplatePdf();
QStringList getFiltersTemplateSlidra();
QStringList getFiltersTemplateVym();
QStringList getFiltersVideo();

} // namespace UGCExts
