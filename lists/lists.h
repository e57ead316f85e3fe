// The list screens and the list housekeeping.
#pragma once

struct MouseEvent;

void ShowLatest();
void ShowPosits();
void ShowWhen();
void ShowAllList();
// The ALL screen's title and headings, the cursor at row 5, column 1.
void ShowAllHeading();
void PageLatest();
int MarkedEntry(int start);
// PgUp and PgDn on the LATEST, WHEN and POSITS screens: the list pages
// (negative back) on, and the screen again; false on any other screen.
bool PageList(int pages);
// The mouse on the list screens: a click on an entry of the LATEST or
// POSITS screen moves the list marker to it; the wheel pages the LATEST,
// WHEN and POSITS lists as PgUp (away from the user) and PgDn do.
void ListMouse(const MouseEvent& e);
void OrderLatest();
void KillOldBeacons();
