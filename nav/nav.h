// The navigation inputs' state: the fix staged from an NMEA receiver, the
// satellite-navigation texts and the fleet download values.
#pragma once

#include <string>

#include "core/record.h"

struct NavState {
    Rec80 PendingFix;
    int PendingIndex = 0;
    float PendingTime = 0;     // 0: nothing pending

    std::string SatLat, SatLon;
    float LastDownload = 0;
    std::string DownloadLabel = "Default Positions";
};
