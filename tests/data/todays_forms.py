#!/usr/bin/env python3
"""Makes the corpus of monitor lines in today's packet forms.

Writes todays_forms.txt (one monitor line a line, ended by a line feed; the
bytes of positions encoded in the destination are written as they go on the
air) and todays_forms.labels (the label the receive loop must show for each
kind of line, and how many lines get it).  The station test reads both: it
feeds every line to a station that takes all destinations (ctrl-O) and
counts the labels it shows on row 25.

The lines come from a net of fixed stations, weather stations, mobiles with
trackers that put their position in the destination, compressed mobiles,
objects and items (some killed again), status reports, third-party packets
and a few messages, with a few lines made bad on purpose: positions beyond
the poles or the date line or with 60 minutes, impossible time stamps,
fields that begin like one of today's forms and are not, and bad headers.

The labels follow from what the station's tables hold when each line comes,
which this script tracks as it writes: a station heard for the first time
whose packet carries a position shows its comment as its first text
("BCN:"); a report that makes a new position entry shows "Add:"; one for a
known entry "Pos:"; texts "BCN:" (all destinations are taken, so none is
"New:").  The net stays within the tables (fewer than 60 positions and 80
stations), so no entry is pushed out.

Run it from anywhere: python3 tests/data/todays_forms.py

todays_forms.records beside them holds what each line leaves in the
station's tables, written by the station test itself; a corpus made anew
needs it made anew too, as its header says (KVOR_UPDATE_GOLDEN=1), and the
difference read before it is committed.
"""

import math
import os
import random
from collections import Counter

HERE = os.path.dirname(os.path.abspath(__file__))
rnd = random.Random(1939)


# ---- Encoders ----------------------------------------------------------------

def base91(value, digits):
    out = []
    for _ in range(digits):
        out.append(chr(value % 91 + 33))
        value //= 91
    return "".join(reversed(out))


def compressed(lat, lon, table, symbol, cs=None):
    """lat north, lon east positive; cs: ('course', deg, knots), ('alt', feet),
    ('range', miles) or None."""
    y = int(round((90 - lat) * 380926))
    x = int(round((180 + lon) * 190463))
    s = table + base91(y, 4) + base91(x, 4) + symbol
    if cs is None:
        return s + "  " + chr(33 + 0x00)
    kind = cs[0]
    if kind == "course":
        c = chr(33 + int(round(cs[1] / 4)) % 90)
        sp = chr(33 + int(round(math.log(cs[2] + 1) / math.log(1.08))))
        return s + c + sp + chr(33 + 0x18)   # a fix of its own, course and speed
    if kind == "alt":
        v = int(round(math.log(cs[1]) / math.log(1.002)))
        return s + chr(33 + v // 91) + chr(33 + v % 91) + chr(33 + 0x10)   # type: altitude
    if kind == "range":
        sp = chr(33 + int(round(math.log(cs[1] / 2) / math.log(1.08))))
        return s + "{" + sp + chr(33 + 0x00)
    raise ValueError(kind)


def dms(deg):
    """Degrees as whole degrees, minutes and hundredths of a minute."""
    h = int(round(abs(deg) * 6000))
    return h // 6000, (h % 6000) // 100, h % 100


def plain(lat, lon, table="/", symbol="-"):
    d, m, h = dms(lat)
    la = "%02d%02d.%02d%s" % (d, m, h, "N" if lat >= 0 else "S")
    d, m, h = dms(lon)
    lo = "%03d%02d.%02d%s" % (d, m, h, "E" if lon > 0 else "W")
    return la + table + lo + symbol


STATES = {"off duty": (1, 1, 1), "en route": (1, 1, 0), "in service": (1, 0, 1), "returning": (1, 0, 0),
          "committed": (0, 1, 1), "special": (0, 1, 0), "priority": (0, 0, 1), "emergency": (0, 0, 0)}


def mice(lat, lon, course, speed, symbol=">", table="/", state="en route", altitude_m=None, comment=""):
    """The destination call and the information field of a tracker's report."""
    d, m, h = dms(lat)
    digits = "%02d%02d%02d" % (d, m, h)
    lon_deg, lon_min, lon_hun = dms(lon)
    bits = STATES[state]
    flags = (lat >= 0, lon_deg >= 100 or lon_deg <= 9, lon < 0)   # north, +100, west
    dest = ""
    for i, ch in enumerate(digits):
        v = int(ch)
        on = bits[i] if i < 3 else flags[i - 3]
        dest += chr(ord("P") + v) if on else ch
    if lon_deg <= 9:
        b1 = lon_deg + 118
    elif lon_deg <= 99:
        b1 = lon_deg + 28
    elif lon_deg <= 109:
        b1 = lon_deg + 8
    else:
        b1 = lon_deg - 72
    b2 = lon_min + 88 if lon_min < 10 else lon_min + 28
    b3 = lon_hun + 28
    sp = speed // 10 + 28
    dc = (speed % 10) * 10 + course // 100 + 28
    se = course % 100 + 28
    info = "`" + "".join(chr(b) for b in (b1, b2, b3, sp, dc, se)) + symbol + table
    if altitude_m is not None:
        info += base91(int(altitude_m) + 10000, 3) + "}"
    return dest, info + comment


def stamp_z(day, hour, minute):
    return "%02d%02d%02dz" % (day, hour, minute)


# ---- The net -----------------------------------------------------------------

class Net:
    """The lines written and the labels the station shows for them."""

    def __init__(self):
        self.lines = []
        self.labels = Counter()
        self.new = {}          # station -> its text is still "NEW"
        self.positions = set()  # keys with a position entry
        self.objects = set()    # keys that are objects or items

    def heard(self, src):
        if src not in self.new:
            self.new[src] = True

    def add(self, line, label):
        assert "\n" not in line and "\r" not in line
        assert len(line) <= 128, line
        self.lines.append(line)
        self.labels[label] += 1

    def position(self, src, dest, info, key=None, is_object=False):
        self.heard(src)
        key = key or src
        label = "Pos:" if key in self.positions else "Add:"
        self.positions.add(key)
        if is_object:
            self.objects.add(key)
        if self.new[src]:
            label = "BCN:"
            self.new[src] = False
        self.add(src + ">" + dest + ":" + info, label)
        assert len(self.positions) < 60 and len(self.new) < 80

    def text(self, src, dest, info, label="BCN:"):
        self.heard(src)
        self.new[src] = False
        self.add(src + ">" + dest + ":" + info, label)

    def weather(self, src, dest, info):
        self.heard(src)
        self.new[src] = False
        self.add(src + ">" + dest + ":" + info, "Wx:")

    def kill(self, src, dest, info, key):
        self.heard(src)
        self.positions.discard(key)
        self.objects.discard(key)
        self.add(src + ">" + dest + ":" + info, "Kill")

    def message(self, src, dest, info):
        self.heard(src)
        self.add(src + ">" + dest + ":" + info, "Msg:")

    def bad(self, line, label):
        self.add(line, label)


def build():
    net = Net()
    day = 22
    # UTC is five hours ahead of the test station's clock at 12:00.
    utc_hour = 17

    fixed = []
    for i in range(14):
        call = "N%dF%s" % (i % 10, chr(65 + i) * 2)
        lat = 38.6 + rnd.random() * 0.8
        lon = -(76.2 + rnd.random() * 0.8)
        fixed.append((call, lat, lon))
    weather = [("W3WX%s" % chr(65 + i), 38.7 + 0.1 * i, -(76.3 + 0.1 * i)) for i in range(5)]
    trackers = []
    for i in range(10):
        trackers.append(["K%dTRK-%d" % (i % 10, i + 1), 38.8 + 0.05 * i, -(76.9 - 0.06 * i),
                         rnd.randrange(0, 360), rnd.randrange(5, 70)])
    compressed_mobiles = []
    for i in range(8):
        compressed_mobiles.append(["W%dCMP-9" % i, 39.0 - 0.04 * i, -(76.4 + 0.05 * i),
                                   rnd.randrange(0, 360), rnd.randrange(3, 60)])
    objects = ["EVENT%d" % i for i in range(6)] + ["BUOY-%02d" % i for i in range(4)]
    items = ["AID", "MEDIC1", "FIRSTAID9"[:9], "WATER", "TENT-44"]
    senders = ["K3OBJ", "N3OBJ", "W3OBJ"]
    gateways = ["W3GATE", "K3IGT"]
    statuses = ["Net tonight 2000 local", "QRV 147.090", "Portable in the park", "On the air from the boat"]
    ext = ["PHG5132", "PHG2360", "RNG0025", "DFS2360", ""]

    def minute():
        return rnd.randrange(0, 60)

    for rnd_i in range(70):
        # Fixed stations: "=" and "!" with the alternate table, overlays,
        # ambiguity and data extensions; some with a time stamp.
        for call, lat, lon in rnd.sample(fixed, 5):
            form = rnd.randrange(7)
            sym = rnd.choice("-#&k")
            if form == 0:
                info = "=" + plain(lat, lon, "/", sym) + rnd.choice(ext) + "Fixed site"
            elif form == 1:
                info = "!" + plain(lat, lon, "\\", rnd.choice("#&n")) + rnd.choice(ext) + "Alternate table"
            elif form == 2:
                info = "=" + plain(lat, lon, rnd.choice("S2TE"), "#") + "Overlay digi"
            elif form == 3:
                p = plain(lat, lon, "/", sym)
                blanks = rnd.randrange(1, 5)
                for k in [6, 5, 3, 2][:blanks]:
                    p = p[:k] + " " + p[k + 1:]
                    p = p[:9 + k + 1] + " " + p[9 + k + 2:]
                info = "!" + p + "Ambiguous"
            elif form == 4:
                info = "@" + stamp_z(day, utc_hour - rnd.randrange(0, 3), minute()) + plain(lat, lon, "/", sym) + "Stamped UTC"
            elif form == 5:
                info = "/" + "%02d%02d%02dh" % (utc_hour - 1, minute(), minute()) + plain(lat, lon, "/", sym) + "/A=000123"
            else:
                info = "/" + "%02d%02d%02d/" % (day, 11, minute()) + plain(lat, lon, "/", sym) + "Local time"
            net.position(call, rnd.choice(["SWF200", "BEACON", "SWF300"]), info)

        # Weather stations, with and without their position.
        for call, lat, lon in rnd.sample(weather, 2):
            fields = "%03d/%03dg%03dt%03dr%03dp%03dP%03dh%02db%05d" % (
                rnd.randrange(0, 360), rnd.randrange(0, 25), rnd.randrange(0, 40), rnd.randrange(20, 80),
                rnd.randrange(0, 20), rnd.randrange(0, 120), rnd.randrange(0, 90), rnd.randrange(20, 99),
                rnd.randrange(9900, 10300))
            if rnd.randrange(3):
                lead = rnd.choice(["!", "=", "@" + stamp_z(day, utc_hour, minute())])
                net.position(call, "SWW001", lead + plain(lat, lon, "/", "_") + fields + "Home weather")
            else:
                net.weather(call, "SWW001", "_%02d%02d%02d%02dc%03ds%03dg%03dt%03dr%03dh%02d" % (
                    12, day, 11, minute(), rnd.randrange(0, 360), rnd.randrange(0, 25), rnd.randrange(0, 40),
                    rnd.randrange(20, 80), rnd.randrange(0, 20), rnd.randrange(20, 99)))

        # Trackers with their position in the destination; they move.
        for t in rnd.sample(trackers, 4):
            t[1] += math.cos(math.radians(t[3])) * t[4] / 3600
            t[2] += math.sin(math.radians(t[3])) * t[4] / 3600
            dest, info = mice(t[1], t[2], t[3], t[4], symbol=rnd.choice(">kv[j"), table="/",
                              state=rnd.choice(list(STATES)), altitude_m=rnd.choice([None, 12, 40]),
                              comment=rnd.choice(["", ">", "]Tracker", "Commuting"]))
            net.position(t[0], dest + rnd.choice(["", "-1"]), info)

        # Compressed mobiles: course and speed, altitude or range.
        for c in rnd.sample(compressed_mobiles, 3):
            c[1] += math.cos(math.radians(c[3])) * c[4] / 3600
            c[2] += math.sin(math.radians(c[3])) * c[4] / 3600
            cs = rnd.choice([("course", c[3], c[4]), ("alt", rnd.randrange(10, 5000)), ("range", 20), None])
            lead = rnd.choice(["!", "=", "/%02d%02d%02dz" % (day, utc_hour, minute())])
            net.position(c[0], "SWZ123", lead + compressed(c[1], c[2], rnd.choice("/\\a"), ">", cs) + "Compressed")

        # Objects and items, some killed again.
        if rnd_i % 2 == 0:
            name = rnd.choice(objects)
            src = rnd.choice(senders)
            lat, lon = 38.9 + rnd.random() * 0.2, -(76.4 + rnd.random() * 0.2)
            st = "%02d%02d%02dz" % (day, utc_hour, minute())
            if "%-9s" % name in net.objects and rnd.randrange(4) == 0:
                net.kill(src, "SWO001", ";%-9s_%s%s" % (name, st, plain(lat, lon, "/", "/")) + "Over", "%-9s" % name)
            else:
                pos = plain(lat, lon, "/", rnd.choice("/o[")) if rnd.randrange(2) else compressed(lat, lon, "/", "o")
                net.position(src, "SWO001", ";%-9s*%s%s" % (name, st, pos) + "Event", key="%-9s" % name,
                             is_object=True)
        if rnd_i % 3 == 0:
            name = rnd.choice(items)
            src = rnd.choice(senders)
            lat, lon = 38.95 + rnd.random() * 0.1, -(76.45 + rnd.random() * 0.1)
            key = "%-9s" % name
            if key in net.objects and rnd.randrange(3) == 0:
                net.kill(src, "SWO001", ")%s_%s" % (name, plain(lat, lon, "/", "+")), key)
            else:
                net.position(src, "SWO001", ")%s!%s" % (name, plain(lat, lon, "\\", "+")) + "Item", key=key,
                             is_object=True)

        # Status reports, with and without a time stamp.
        if rnd_i % 2 == 1:
            call = rnd.choice(fixed)[0]
            stamp = stamp_z(day, utc_hour, minute()) if rnd.randrange(2) else ""
            net.text(call, "SWF200", ">" + stamp + rnd.choice(statuses))

        # Third-party packets, now and then one inside another.
        if rnd_i % 4 == 0:
            call, lat, lon = rnd.choice(fixed)
            inner = call + ">SWF200,TCPIP,W3GATE*:=" + plain(lat, lon, "/", "-") + "Via the gateway"
            gw = rnd.choice(gateways)
            if rnd_i % 8 == 0:
                inner = rnd.choice(gateways) + ">SWGATE,TCPIP*:}" + inner
            net.heard(call)
            label = "Pos:" if call in net.positions else "Add:"
            net.positions.add(call)
            if net.new[call]:
                label = "BCN:"
                net.new[call] = False
            net.add(gw + ">SWGATE:}" + inner, label)

        # Messages in the station's own form.
        if rnd_i % 10 == 5:
            src = rnd.choice(fixed)[0]
            net.message(src, "KVOR", "%-9s:see you at the hamfest{%d" % (rnd.choice(fixed)[0], rnd_i % 10))

        # Messages of today between other stations (numbers of up to 5
        # letters and digits, their acknowledgements) and bulletins, each
        # bulletin of its own text so that none is a copy.
        if rnd_i % 10 == 7:
            src, to = rnd.choice(fixed)[0], rnd.choice(fixed)[0]
            number = "%d" % rnd_i if rnd_i % 20 == 7 else "M%04d" % rnd_i
            net.message(src, "SWM001", ":%-9s:meet at the field day{%s" % (to, number))
            net.message(to, "SWM001", ":%-9s:ack%s" % (src, number))
        if rnd_i % 25 == 3:
            src = rnd.choice(fixed)[0]
            net.heard(src)
            net.add(src + ">SWM001::BLN%s     :Net bulletin %d" % ("0123456789ABCDEFGHIJKLMNOPQRSTUVWXYZ"[rnd_i % 36], rnd_i), "Bln:")

    # Lines made bad on purpose.
    bad = [
        ("N3BAD>SWF200:=9100.00N/07600.00W-Beyond the pole", "Pos?"),
        ("N3BAD>SWF200:!4800.00S/18100.00W-Beyond the date line", "Pos?"),
        ("N3BAD>SWF200:=4875.00N/07600.00W-Seventy-five minutes", "Pos?"),
        ("N3BAD>SWF200:=4800.00N/07660.00W-Sixty minutes", "Pos?"),
        ("N3BAD>SWF200:!" + "/" + base91(68574960, 4) + base91(10000000, 4) + ">  !" + "Below the south pole", "Pos?"),
        ("N3BAD>SWF200:!" + "/" + base91(1000, 4) + base91(68574960, 4) + ">  !" + "Beyond 180", "Pos?"),
        (";EVENT99  *221700z9500.00N/07600.00W/Beyond", "Pos?"),
        ("N3BAD>SWF200:@321200z4800.00N/07600.00W-Day 32", "Tim?"),
        ("N3BAD>SWF200:@222400z4800.00N/07600.00W-Hour 24", "Tim?"),
        ("N3BAD>SWF200:/221260/4800.00N/07600.00W-Minute 60", "Tim?"),
        ("N3BAD>SWF200:@256000h4800.00N/07600.00W-Hour 25", "Tim?"),
        ("N3BAD>SWF200:;EVENT98  *000000z4800.00N/07600.00W/Day 0", "Tim?"),
        ("N3BAD>SWW001:_13221200c090s005t050", "Tim?"),
        ("N3BAD>SWF200:>222599zStatus at 25:99", "Tim?"),
        ("N3BAD>SWF200:=4800.00N/0760", "Fmt?"),
        ("N3BAD>SWF200:)X!4800.00N/07600.00W+Name too short", "Fmt?"),
        ("N3BAD>SWF200:;NONAME", "Fmt?"),
        ("N3BAD>HELLO1:`not a tracker", "Fmt?"),
        ("N3BAD>SWW001:_no weather here", "Fmt?"),
        ("N3BAD>SWF200:/garbage after a slash", "Fmt?"),
        ("N3BAD>SWF200,WIDE1-1,WIDE2-1:=4800.00N/07600.00W-Path shown", "Hdr?"),
        ("N3BAD>SWF200:ab", "Hdr?"),
        ("W3GATE>SWGATE:}N3IN>SWF200,TCPIP*:ab", "Hdr?"),
    ]
    for line, label in bad:
        if line.startswith(";"):
            line = "N3BAD>SWO001:" + line
        if label == "Fmt?":
            # The text is kept as the sender's beacon text.
            net.heard("N3BAD")
            net.new["N3BAD"] = False
        net.bad(line, label)
    # Spread the bad lines over the corpus.
    bad_lines = net.lines[-len(bad):]
    good = net.lines[:-len(bad)]
    # The labels depend on the order of the good lines only, since bad
    # lines change nothing but N3BAD's text.
    out = []
    step = len(good) // (len(bad_lines) + 1)
    for i, b in enumerate(bad_lines):
        out.extend(good[i * step:(i + 1) * step])
        out.append(b)
    out.extend(good[len(bad_lines) * step:])
    return out, net.labels


def main():
    lines, labels = build()
    with open(os.path.join(HERE, "todays_forms.txt"), "wb") as f:
        for line in lines:
            f.write(line.encode("latin-1") + b"\n")
    with open(os.path.join(HERE, "todays_forms.labels"), "w") as f:
        f.write("# label count: what the receive loop shows for the lines of todays_forms.txt\n")
        for label, count in sorted(labels.items()):
            f.write("%s %d\n" % (label, count))
    print("%d lines" % len(lines), dict(labels))


if __name__ == "__main__":
    main()
