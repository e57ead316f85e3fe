// The station update: the routines that change the station tables for
// every subsystem.  The decoders of the packet link, the navigation
// receiver and the operator's own placing all store a position through
// here, so the duplicate-position filter, the track memory, the alarm and
// the map's re-plot apply to each of them alike.
#pragma once

// Stores NewPosit into PositList entry CurPosit.  A station that moved (or
// one placed by the operator, countAsMoved) goes into the track memory and
// arms an alarm set on it.
void UpdateStation(bool countAsMoved = false);
// The own position is known: PositList entry 0 no longer holds the
// default latitude 0000.00.
bool OwnPositionKnown();
// Stores NewPosit under S.Line.key10 (a new PositList entry when it has
// none), with S.Comment and S.CommentLen already set: the station update,
// and the sender's first beacon text.  False when nothing was stored: the
// key is the own station's, whose position is the operator's and the
// navigation receiver's, never the air's.
bool StoreRecord();
