#include "qlolite/kpivraresnetworktypes.h"

namespace kpivraresnetwork {

void registerMetaTypes()
{
    qRegisterMetaType<kpivraresnetwork::DownloadFailInfo>("DownloadFailInfo");
    qRegisterMetaType<kpivraresnetwork::DownloadFailInfo>("kpivraresnetwork::DownloadFailInfo");
    qRegisterMetaType<kpivraresnetwork::DownloadItem>("kpivraresnetwork::DownloadItem");
}

} // namespace kpivraresnetwork

namespace {
// Loading the library registers the names, so queued connections by name work from the start.
const int s_registered = (kpivraresnetwork::registerMetaTypes(), 0);
} // namespace
