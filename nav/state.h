// The navigation inputs' state: the navigation port's line reader, the fix
// staged from an NMEA sentence until its course and speed arrive, the read
// times of the NMEA cycle and the weather station, the satellite-navigation
// receiver's last latitude and longitude, and the fleet download values.
#pragma once

#include <string>

#include "core/record.h"

struct NavState {
    // The navigation port's line reader: the line read last (without its
    // line end), whether it ran past
    // the reader's limit, and whether the last read gave up waiting.
    std::string NavLine;
    bool NavLineOverlong = false;
    bool NavTimedOut = false;

    // The pending fix: the record staged by a GGA or GLL sentence, the
    // PositList entry it is for, and the clock reading when it was staged;
    // 0: nothing pending.
    Rec80 PendingFix;
    int PendingIndex = 0;
    float PendingTime = 0;

    // Clock readings of the end of the last NMEA read cycle and of the last
    // weather-station reading.
    float LastNavRead = 0;
    float LastWxRead = 0;
    // The last NMEA cycle found sentences of a receiver without a fix and
    // no good one.
    bool NavNoFix = false;

    // The satellite-navigation receiver's last latitude ("/DDMM.mmN") and
    // longitude ("/DDDMM.mmW") lines; empty until one arrives.
    std::string SatLat;
    std::string SatLon;

    // Fleet downloads (the display edition): the clock reading of the last
    // one, and the text the map screen shows after "POSITS retrieved at ".
    float LastDownload = 0;
    std::string DownloadLabel = "Default Positions";
};
