// The list screens and the list housekeeping.
#pragma once

void ShowLatest();
void ShowPosits();
void ShowWhen();
void ShowAllList();
// The ALL screen's title and headings, the cursor at row 5, column 1.
void ShowAllHeading();
void PageLatest();
void DrawListMarker();
int MarkedEntry(int start);
void OrderLatest();
void KillOldBeacons();
