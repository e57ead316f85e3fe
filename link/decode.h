// The decoders of position reports: each fills the staging record NewPosit
// and the comment's place in the line, or leaves NewPosit blank.
#pragma once

void DecodeStamped();
void DecodePlain();
void DecodeGrid();
// The common storing step: the comment cut from the line, then StoreRecord.
void StorePosition();
// Stores NewPosit under S.Line.key10 (a new PositList entry when it has
// none), with S.Comment and S.CommentLen already set: the station update,
// the weather display, and the sender's first beacon text.
void StoreRecord();
// The weather display shows a station's new report when its weather is
// on display.
void RefreshWeatherDisplay();
