// The decoders of position reports: each fills the staging record NewPosit.
#pragma once

void DecodeStamped();
void DecodePlain();
void DecodeGrid();
void StorePosition();
