// The map list and the map files.
#pragma once

void ReadMapList();
void ChooseMap();
void FindOrLoadMap();
void LoadMap();
void ShowMapBorders();
// The 7 command: the last two fitting maps exchanged.
void SwapMaps();
