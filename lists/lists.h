// The list screens and the list housekeeping.
#pragma once

void ShowLatest();
void ShowPosits();
void ShowWhen();
void ShowAllList();
void PageLatest();
void DrawListMarker();
int MarkedEntry(int start);
void OrderLatest();
void KillOldBeacons();
