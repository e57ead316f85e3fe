// The controls line on row 24, and the message shown when a table is full.
#pragma once

void ControlsLine();
void ShowArraysFull();
