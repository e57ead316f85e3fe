// The gateway's scenario compiled in: both ends of a gateway between the
// radio and the internet feed, so that the demo and the tests show one
// without a radio or a network.  A public-service event on the bay near the
// demo map's centre: field stations on the radio, one heard directly and
// others only through the digipeater; the event's headquarters on the
// internet, sending a field station a message; and what else both sides
// carry, among it every kind of packet a gateway must not pass on.
#include "sim/sim.h"

std::string_view SimGateScenario() {
    return R"net(# The Severn century ride: the built-in scenario of a gateway, its radio
# and its internet feed.  Entries are on the radio's side until "side feed".
seed 2121
answer 3 20

# ---- The radio ----------------------------------------------------------
# The digipeater on Sandy Point: it answers today's WIDE1-1 and WIDE2-1.
digi W3DIG WIDE1-1 WIDE2-1 delay 0.8
every 600 from 1 W3DIG>BEACON:!3900.72N/07623.88W#WIDE digi, Sandy Point

# The field stations.  N3FLD at the start and finish is heard directly (no
# digipeater has repeated its packets); the rest stop and the support
# vehicle are heard only through the digipeater.
every 120 from 2 N3FLD>XNET,WIDE1-1:=3858.90N/07629.60W-Start and finish, aid station 1
every 180 from 4 N3RST>XNET,W3DIG*,WIDE2-1:=3903.10N/07624.20W-Rest stop 2, Sandy Point
mobile N3SAG-9 38.99N 76.55W 95 12 range 5 every 60 from 6 form compressed symbol > dest XNET path W3DIG*,WIDE2-1 comment Support vehicle
every 300 from 30 N3RST>XNET,W3DIG*,WIDE2-1:>Rest stop 2: water and first aid

# A field station's report to the headquarters on the internet, repeated
# until the headquarters' acknowledgement comes back on the radio.
every 150 from 40 times 4 until-ack N3FLD>XNET,WIDE1-1::W3EOC    :Aid station 1 open, 2 riders in{3

# What a gateway keeps off the feed: packets for the radio only, packets
# that came from the internet (a third-party packet of another gateway, a
# path through the internet), a query, the same packet heard twice within
# seconds (directly and through a second digipeater), and broken headers.
every 600 from 8 N3NET>XNET,NOGATE:>Net control: radio traffic only
every 600 from 10 N3LOC>XNET,RFONLY,WIDE1-1:>Repeater check, local only
every 600 from 12 W3GATE>XNET,WIDE1-1:}K1NET>XNET,TCPIP,W3GATE*:=3859.20N/07627.60W-Heard on the internet
every 900 from 14 N3OLD>XNET,TCPIP*:>Came from the internet once
every 900 from 16 N3FLD>XNET,WIDE1-1:?KVOR?
every 600 from 18 N3RST>XNET,W3DIG*,WIDE2-1:>Rest stop 2: 14 riders through
every 600 from 19 N3RST>XNET,W3DIG,W3HIL*:>Rest stop 2: 14 riders through
every 900 from 20 raw N3LONGCALL>XNET:call sign too long
every 900 from 21 raw N3X>XNET

# ---- The internet feed --------------------------------------------------
side feed

# The headquarters, on the internet only: its position and status, a
# message to N3FLD (repeated until N3FLD acknowledges it), one to N3RST,
# whom the gateway hears only through the digipeater, and one to the
# gateway itself.
every 300 from 3 W3EOC>XNET,TCPIP*,qAC,KVORSIM:=3858.35N/07630.20Wo Ride headquarters, county EOC
every 600 from 5 W3EOC>XNET,TCPIP*,qAC,KVORSIM:>Ride net on 147.090, EOC on line
every 120 from 20 times 5 until-ack W3EOC>XNET,TCPIP*,qAC,KVORSIM::N3FLD    :Meet at the field{12
every 300 from 35 times 3 until-ack W3EOC>XNET,TCPIP*,qAC,KVORSIM::N3RST    :How many riders through?{13
every 180 from 50 times 3 until-ack W3EOC>XNET,TCPIP*,qAC,KVORSIM::{mycall9}:Gateway check, please ack{14

# Other stations of the feed: one at home, a phone on the move, one that
# another gateway heard, one far away (the filter keeps it out), a message
# to a station on no radio of this gateway, a third-party packet.
every 600 from 7 K3WEB>XNET,TCPIP*,qAC,KVORSIM:=3859.80N/07631.10W-Home station on the internet
mobile N3PHN-9 38.96N 76.52W 300 25 range 6 every 90 from 9 form compressed symbol > dest XNET comment Phone on the internet
every 600 from 11 K3FAR>XNET,WIDE2-1,qAR,K3OGW:!3904.00N/07633.00W-Heard by another gateway
every 600 from 13 W6FAR>XNET,TCPIP*,qAC,KVORSIM:!3745.00N/12225.00W-Far away
every 900 from 15 K3WEB>XNET,TCPIP*,qAC,KVORSIM::K3FAR    :See you at the finish{4
every 900 from 17 K3WEB>XNET,TCPIP*,qAC,KVORSIM:}N3HOM>XNET,TCPIP,K3WEB*:=3857.90N/07628.80W-Relayed position
)net";
}
