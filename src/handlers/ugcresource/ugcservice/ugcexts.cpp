#include "handlers/ugcresource/ugcservice/ugcexts.h"

namespace UGCExts {

QStringList getFiltersAudio()
{
    return { QStringLiteral("mp3"), QStringLiteral("wav") };
}

QStringList getFiltersFont()
{
    return { QStringLiteral("ttf"), QStringLiteral("otf") };
}

QStringList getFiltersIcons()
{
    return { QStringLiteral("svg") };
}

QStringList getFiltersPicture()
{
    return { QStringLiteral("jpg"), QStringLiteral("png"), QStringLiteral("gif") };
}

QStringList getFiltersTemplateCalvo()
{
    return { QStringLiteral("xlsx"), QStringLiteral("xls") };
}

QStringList getFiltersTemplatePdf()
{
    return { QStringLiteral("pdf") };
}

QStringList getFiltersTemplateSlidra()
{
    return { QStringLiteral("pptx"), QStringLiteral("ppt") };
}

QStringList getFiltersTemplateVym()
{
    return { QStringLiteral("docx"), QStringLiteral("doc"), QStringLiteral("txt") };
}

QStringList getFiltersVideo()
{
    return { QStringLiteral("mp4"), QStringLiteral("avi") };
}

} // namespace UGCExts
