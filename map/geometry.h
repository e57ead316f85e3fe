// Map geometry and the view: projection and scale, the range limits, the
// scale bar, and the commands that move the view.  Longitudes are positive
// west.
#pragma once

void ProjectToScreen(float lat, float lon, float& x, float& y);
// The position that ProjectToScreen puts at the pixel (x, y).
void ScreenToPosition(float x, float y, float& lat, float& lon);
void ComputeScale();
void ClampRange();
bool IsOnScreen(float lat, float lon);
void DrawScaleBar();
// The view commands: the range times factor about the cursor (PgUp, PgDn,
// ctrl-PgUp, ctrl-PgDn), the centre to the cursor (Home), the start-up view
// (End) and the map list's view (1); each ends in ShowMap.
void ZoomAtCursor(float factor);
void CentreOnCursor();
void ShowStartupView();
void ShowDefaultView();
// The start-up range for a map list range v: the largest power of two not
// above v.
float PowerOfTwoRange(float v);
