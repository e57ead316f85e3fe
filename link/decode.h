// The decoders of position reports: each fills the staging record NewPosit
// and the comment's place in the line, or leaves NewPosit blank.
#pragma once

void DecodeStamped();
void DecodePlain();
void DecodeGrid();
// The common storing step: the comment cut from the line, then StoreRecord
// (tables/update.h) and the weather display.
void StorePosition();
// The weather display shows a station's new report when its weather is
// on display.
void RefreshWeatherDisplay();
