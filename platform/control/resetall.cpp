#include "control/resetall.h"

#include "control/appscontrol.h"
#include "control/device.h"
#include "control/eventstreamcontrol.h"
#include "control/fetchracontrol.h"
#include "control/kpivrabasecontrol.h"
#include "control/kpivracorelitecontrol.h"
#include "control/nativewindowcontrol.h"
#include "control/plaxcontrol.h"
#include "control/pluginscontrol.h"
#include "control/qlolitecontrol.h"
#include "control/recorder.h"
#include "control/resnetworkcontrol.h"
#include "control/resourcehandlercontrol.h"
#include "control/themecontrol.h"
#include "control/threadcontrol.h"
#include "control/userinfocontrol.h"
#include "control/webviewcontrol.h"
#include "control/wincontrol.h"
#include "control/windowcontrol.h"
#include "control/zantherilcontrol.h"

namespace control {

void resetAll()
{
    clearLog();
    clearEvents();
    clearRecords();
    clearApps();
    clearEventStreams();
    clearFetchraTasks();
    clearKpivrabase();
    clearKpivracorelite();
    clearNativeWindows();
    clearPlugins();
    clearUtilCalls();
    clearSdkDownloads();
    clearResourceHandlers();
    resetTheme();
    clearUserInfo();
    clearWebView();
    clearFakeModules();
    clearWindowRecords();
    clearSreMonitorRecords();
    setDeviceDetails(DeviceDetails());
    setPlaxValues(PlaxValues());
    setUrlCheck({});
    setBlockedDownloadPathCheck({});
    setThreadPosterCreationFails(false);
    setEventCreationFails(false);
}

} // namespace control
