// The station's own transmissions and their decaying periods, the station
// update, the own beacon text and the ToGo box.
#pragma once

#include <string>

void RunSchedule();
void SendBeacon();
void SendPosition();
void SendObjects();
void SendMessages(int first);
void AnswerQuery(int factor);
// Stores NewPosit into PositList entry CurPosit.  A station that moved (or
// one placed by the operator, countAsMoved) goes into the track memory and
// arms an alarm set on it.
void UpdateStation(bool countAsMoved = false);
// The own position is known: PositList entry 0 no longer holds the
// default latitude 0000.00.
bool OwnPositionKnown();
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
