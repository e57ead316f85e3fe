// The map's geometry: the view (a centre and a range in miles), the
// projection that turns a latitude and longitude into a pixel, the limits
// of the range, the scale bar and the commands that move the view.
//
// Longitude is positive WEST throughout the map, as in the station's
// records.  Everything is computed in single precision, as the station
// always did: pixel positions and the texts made from them depend on it.
// Only a click of the mouse converts a pixel back into a position.
#include <cmath>

#include "core/prompt.h"
#include "core/station.h"
#include "map/geometry.h"
#include "map/redraw.h"
#include "platform/platform.h"

void ProjectToScreen(float lat, float lon, float& x, float& y) {
    x = 320 + (S.CentreLon - lon) * S.PixPerDeg * S.LonFactor;
    y = S.YCentre + (S.CentreLat - lat) * S.PixPerDeg * S.YScale;
}

void ScreenToPosition(float x, float y, float& lat, float& lon) {
    lon = S.CentreLon - (x - 320) / (S.PixPerDeg * S.LonFactor);
    lat = S.CentreLat - (y - S.YCentre) / (S.PixPerDeg * S.YScale);
}

void ComputeScale() {
    S.PixPerDeg = 10000 / S.Range;
    S.LonFactor = 1.371429f * S.CosCentreLat;
    S.PixPerDegLat = S.PixPerDeg * S.YScale;
}

void ClampRange() {
    if (S.Range > 8192) S.Range = 8192;
    if (S.Range < 0.125f) S.Range = 0.125f;
}

bool IsOnScreen(float lat, float lon) {
    return std::fabs(S.CentreLon - lon) <= S.Range / 38 && std::fabs(S.CentreLat - lat) <= S.Range / 55;
}

float PowerOfTwoRange(float v) {
    // log2 is exact for powers of two, so 128 stays 128 and 8192 stays 8192
    // (ln v / ln 2 in single precision makes 8192 into 12.999999).
    return std::ldexp(1.0f, int(std::floor(std::log2(v))));
}

void DrawScaleBar() {
    Locate(25, 16);
    Print("|<--");
    PrintNum(S.Range);
    Print("Statute Mi -->");
    Locate(25, 40);
    Print("|");
    Box(120, 348 * S.RowScale, 320, 349 * S.RowScale, 14);
}

void ZoomAtCursor(float factor) {
    S.Range = S.Range * factor;
    S.CentreLat = S.CursorLat;
    S.CentreLon = S.CursorLon;
    ShowMap();
}

void CentreOnCursor() {
    S.CentreLat = S.CursorLat;
    S.CentreLon = S.CursorLon;
    ShowMap();
}

void ShowStartupView() {
    S.CentreLat = S.StartupView.Lat;
    S.CentreLon = S.StartupView.Lon;
    S.Range = S.StartupView.Range;
    ShowMap();
}

void ShowDefaultView() {
    S.CentreLat = S.DefaultView.Lat;
    S.CentreLon = S.DefaultView.Lon;
    S.Range = S.DefaultView.Range;
    ShowMap();
}
