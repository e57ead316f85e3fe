// The station's own transmissions and their decaying periods, the own
// beacon text and the ToGo box.
#pragma once

#include <string>

void RunSchedule();
void SendBeacon();
void SendPosition();
void SendObjects();
void SendMessages(int first);
void AnswerQuery(int factor);
void EnterBeaconText();
void ShowBeaconText();
void ShowToGo();
// The ToGo box's form of a time left: " 5" gives "5", 45 "45", 300 "5m",
// 650 ">9".
std::string ToGoText(float left);
// The warning shown while the VHF path goes through a GATE.
void ShowGateWarning();
// A uniform random number in [0, 1), drawn from the station's Rng.
float Rnd();
