// The navigation inputs' state: the time of the fix staged from an NMEA
// receiver, and the fleet download values.
#pragma once

#include <string>

struct NavState {
    float PendingTime = 0;     // when a fix was staged; 0: nothing pending
    float LastDownload = 0;
    std::string DownloadLabel = "Default Positions";
};
