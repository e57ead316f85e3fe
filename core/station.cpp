// The station's state (see station.h).
#include "core/station.h"

Station S;
