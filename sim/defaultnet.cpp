// The scenario compiled in, so that `--com1 sim` works anywhere: a small net
// on the Chesapeake Bay around Annapolis, near the demo map's centre
// (39 N, 76.5 W).  Every kind of line a station meets on such a net is in
// it; most stations are heard within the first twenty seconds.
#include "platform/platform.h"
#include "sim/sim.h"

std::string_view SimDefaultScenario() {
    return R"net(# The Chesapeake Bay net: the built-in scenario of the simulated TNC.
seed 1939
answer 3 25

# The digipeater on Sandy Point: it repeats packets sent via RELAY or WIDE,
# or via today's WIDE1-1 and WIDE2-1, so the station hears its own packets
# come back.
digi W3DIG RELAY WIDE WIDE1-1 WIDE2-1 delay 0.8
every 600 from 1 W3DIG>BEACON:!3900.72N/07623.88W#WIDE digi, Sandy Point
every 600 from 6 W3DIG>ID:W3DIG/R RELAY/D WIDE/D

# Fixed sites.  Each answers the station's messages a few seconds after it
# hears them, except N3KNT, whose operator is never at the keyboard: a
# message to it is repeated on its decaying period for as long as it waits.
every 900 from 2 K3ANN>BEACON:!3858.68N/07629.52W-Annapolis, 2m and 70cm
every 1200 from 4 N3ARN>BEACON:@{time}/3901.92N/07630.18W-Arnold, home station
every 1200 from 5 W3NAV>BEACON:!3858.98N/07629.04W;PBBS W3NAV-1, 24 hours
every 900 from 8 no-ack N3KNT>BEACON:!3858.62N/07618.84W-Kent Island
every 1000 from 10 K3SEV>BEACON:!3904.20N/07632.70W:Severna Park club station
every 800 from 12 N3EDG>BEACON:!3857.42N/07633.00W-Edgewater
every 900 from 18 K3QRY>BEACON:!3856.10N/07634.50W-Mayo

# The weather station on Thomas Point: wind direction and speed and the
# temperature change from report to report; it answers ?WX? too.
every 300 from 4 wx W3BAY>KVOR:@{time}/3853.94N/07626.16W_{rnd:000-359}/{rnd:003-018}/T{rnd:038-046}/None/WXstn(auto)

# Mobiles, in time-stamped reports computed from course and speed; each
# turns back when it is its range away from where it started.
mobile N3MOB-9 38.99N 76.55W 95 45 range 15 every 45 from 3 comment US-50 commuter
mobile K3TRK-9 38.98N 76.52W 350 35 range 10 every 60 from 5 form zulu comment Delivery truck, MD-2
mobile K3BUS-9 39.00N 76.70W 80 25 range 8 every 75 from 6 comment Shuttle bus
mobile N3SAIL-8 38.93N 76.40W 200 6 range 4 every 120 from 7 symbol ~ comment S/V Osprey, under sail

# Stations whose TNCs send their GPS sentences as they are.
mobile W3FRY-8 38.96N 76.46W 130 12 range 6 every 90 from 8 form gga,rmc dest BEACON
mobile N3AIR-7 39.05N 76.60W 60 110 range 20 alt 1200 every 60 from 10 form gga dest BEACON

# Objects: a fixed one and a moving one, each sent by the station that
# looks after it.
every 600 from 13 K3ANN>KVOR:FIREWORKS*{time}/3858.20N/07628.50W/Fireworks barge, Spa Creek
mobile K3RCE 38.95N 76.42W 160 7 object LEADBOAT symbol ~ range 3 every 120 from 14 comment Bay race leader

# Grid-square reports, six and four characters.
every 1200 from 9 N3GRD>BEACON:[FM19sc]Portable, field day site
every 1800 from 11 W3HFX>CQ:[FM18]HF station on 40 meters

# Beacons to the other destinations the station takes, and two it turns
# away (a call sign and TEST).
every 900 from 12 K3CQX>CQ:CQ CQ de K3CQX, anyone on the bay net?
every 900 from 15 W3NAV>MAIL:Mail for: N3ARN K3ANN
every 1800 from 17 N3EOC>QST:Bay net tonight 2000 local on 147.090
every 700 from 14 N3ABC>W3XYZ:see you at the hamfest Saturday
every 1000 from 16 N3TST>TEST:testing 1 2 3

# Queries: everybody answers, the station too.
every 1800 from 40 K3QRY>KVOR:?KVOR?
every 3600 from 400 N3ARN>KVOR:?WX?

# Today's forms, as stations send them now.  Their destinations name their
# software, or (trackers) hold their position, so the station shows them
# when it takes all destinations (ctrl-O, or the configuration's 22nd line,
# as the demo's has it).  A tracker, a compressed mobile, an object and an
# item, a weather station in both its forms, a status report, a packet from
# the internet passed on by a gateway, a bulletin, a digipeater with an
# overlay.
mobile K3TRK-7 38.97N 76.48W 45 28 range 6 every 40 from 4 form tracker symbol > comment Tracker on MD-2
mobile N3CMP-9 39.02N 76.58W 250 22 range 8 every 50 from 6 form compressed symbol k dest SWF200 comment Pickup truck
every 700 from 7 N3EOC>SWF200:;REGATTA  *{ztime}z3857.10N/07627.40Wo Regatta start line
every 900 from 9 N3EOC>SWF200:)AIDTENT!3859.30N\\07630.60W+First aid tent
every 300 from 5 wx W3WXK>SWW001:@{ztime}z3901.10N/07631.40W_{rnd:000-359}/{rnd:003-018}g{rnd:010-025}t{rnd:038-046}r{rnd:000-005}p{rnd:000-020}P{rnd:000-010}h{rnd:40-95}b{rnd:10050-10250}Severn weather
every 300 from 20 W3WXK>SWW001:_{mdhm}c{rnd:000-359}s{rnd:003-018}g{rnd:010-025}t{rnd:038-046}r{rnd:000-005}h{rnd:40-95}b{rnd:10050-10250}
every 1200 from 11 K3ANN>SWF200:>{ztime}zBay net tonight 2000 local on 147.090
every 600 from 12 W3GATE>SWGATE:}K1NET>SWF200,TCPIP,W3GATE*:=3859.20N/07627.60W-Heard on the internet
every 1500 from 14 N3EOC>SWF200::BLN1     :Race safety briefing at 1800 at the yacht club
every 900 from 3 W3OVR>SWF200:!3859.90N307631.90W#PHG5360 Overlay digi, Crownsville

# A message to the station, repeated until it is acknowledged, and a ping.
every 120 from 30 times 5 until-ack K3ANN>KVOR:{mycall9}:Welcome to the bay net, 73{1
every 1200 from 25 N3MOB-9>KVOR:Ping! (test pkt via RELAY)

# What else a real net carries: a call too long, a header with too little
# after it, a line that followed the TNC's prompt, a bell in a text.
every 1500 from 20 raw N3LONGCALL>BEACON:call sign too long
every 1300 from 22 raw N3X>KVOR:ab
every 1400 from 24 raw cmd:W3NAV>BEACON:PBBS open, send mail to W3NAV
every 1100 from 19 N3ODD>BEACON:Old TNC\x07 with a bell in its text
)net";
}
