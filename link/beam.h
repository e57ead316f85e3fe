// The beam heading: a bearing taken with a directional antenna, reported in
// the own position record so that other stations can draw it and cross it
// with theirs.
#pragma once

// ctrl-B: asks for the heading and whether it is permanent.
void EnterBeamHeading();
// At each change of the clock hour: a temporary heading more than three
// hours old is withdrawn.
void CheckBeamTimeout();
