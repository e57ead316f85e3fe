// The one program-wide instance of the station's state.
//
// Each part keeps its state in a plain struct of its own folder; Station
// gathers them, so code says S.LatestList[i] and a test starts afresh with
// S = Station{}.
#pragma once

#include "core/tables.h"
#include "files/files.h"
#include "help/help.h"
#include "link/link.h"
#include "lists/lists.h"
#include "map/map.h"
#include "nav/nav.h"

struct Station : CoreState, LinkState, MapState, ListsState, NavState, FilesState, HelpState {};

extern Station S;
