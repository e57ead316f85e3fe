// The help and information screens.
#pragma once

void ShowHelp();
void ShowInfo();
void ShowFleetInfo();
