// The beacon log: AllList and its log files.
#pragma once

void AllAppend();
void BeaconLogSave();
