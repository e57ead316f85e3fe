// The files' state: the frequency file loaded last and the forced-save flag
// shared by the track history and the beacon log.
#pragma once

#include <string>


struct FilesState {
    std::string FreqFileName;
    bool LogForce = false;
};
