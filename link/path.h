// The digipeater path, the net queries and the ping.
#pragma once

void ChangePath();
void ReadPathFromTnc();
void SetWideAlias();
void SendPing();
void SendQueries();
void SendWeatherQuery();
// The VIA help screen of ChangePath.
void ShowViaHelp();
