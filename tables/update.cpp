// The station update (see update.h): where every decoded or placed
// position enters PositList.
#include <cmath>

#include "core/assert.h"
#include "core/station.h"
#include "core/tables.h"
#include "core/text.h"
#include "files/track.h"
#include "map/symbols.h"
#include "tables/update.h"

bool OwnPositionKnown() { return S.PositList[0].Field(26, 7) != "0000.00"; }

void UpdateStation(bool countAsMoved) {
    KVOR_ASSERT(S.CurPosit >= 0 && S.CurPosit <= S.MaxPosits);
    if (S.CurPosit < 0 || S.CurPosit > S.MaxPosits) return;
    S.PendingTime = 0;   // a fix still staged is dropped
    const float threshold = S.DupeFilterOff ? 0.005f : 0.04f;
    const Rec80& old = S.PositList[S.CurPosit];
    auto num = [](const Rec80& r, int col, int len) { return float(Val(r.Field(col, len))); };
    const bool moved = countAsMoved || std::fabs(num(S.NewPosit, 26, 7) - num(old, 26, 7)) > threshold ||
                       std::fabs(num(S.NewPosit, 35, 8) - num(old, 35, 8)) > threshold;
    if (S.CurPosit == S.AlarmIndex && moved) S.AlarmOn = true;
    if (moved) TrackAppend(S.NewPosit);
    S.PositList[S.CurPosit] = S.NewPosit;
    if (S.CurrentScreen == Screens::Map) PlotStation(S.CurPosit);
}

bool StoreRecord() {
    S.Line.kind = "Pos:";
    FindPosit(S.Line.key10);
    if (S.CurPosit == 0) {
        // An object named like the own station: the own position is the
        // operator's and the navigation receiver's, never the air's.
        S.Line.kind = "My:";
        return false;
    }
    if (S.CurPosit < 0) NewPositEntry(S.Line.key10);
    UpdateStation();
    KVOR_ASSERT(S.CurLatest >= 0 && S.CurLatest <= S.MaxLatest);
    if (S.CurLatest < 0 || S.CurLatest > S.MaxLatest) return true;
    Rec128& rec = S.LatestList[S.CurLatest];
    const std::string stored = rec.Trimmed();
    if (stored.ends_with("NEW")) {
        // Nothing but the call known yet: the comment becomes the first
        // beacon text, stored by the receive loop as for a beacon.
        S.Line.info = S.Comment;
        S.NewPosit.Clear();
    }
    // A known beacon text is refreshed as heard now.
    if (Right(stored, S.CommentLen) == Right(S.Comment, S.CommentLen)) rec.SetField(11, S.TimeGroup);
    return true;
}
