// The one program-wide instance of the station's state.
//
// Each part keeps its state in a plain struct in the state.h of its own
// folder; Station gathers them, so code says S.LatestList[i] and a test
// starts afresh with S = Station{}.  This header includes state headers
// only: the routines are declared in headers of their own, which a file
// includes when it calls them.
#pragma once

#include "core/state.h"
#include "files/state.h"
#include "help/state.h"
#include "link/state.h"
#include "lists/state.h"
#include "map/state.h"
#include "nav/state.h"

struct Station : CoreState, LinkState, MapState, ListsState, NavState, FilesState, HelpState {};

extern Station S;
