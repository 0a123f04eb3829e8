#!/usr/bin/env python3
"""Makes the NMEA tracks the tests and the headless driver replay (tests/data/*.nmea) and the
five-level run that desktop play replays (tools/tracks/five_levels.nmea).

Each track is a route description: a start point and a list of legs. A leg either stands still
for a number of seconds or moves straight along a compass bearing for a distance at a speed.
Every leg also states the receiver's HDOP, so a stretch of weak signal is just a leg with a large
HDOP. One epoch per second: an RMC sentence (position, ground speed, date) then a GGA sentence
(position, fix quality, HDOP). With the replay's range error of 5 m the accuracy is 10 x HDOP m.

    python3 tools/make_tracks.py            # writes tests/data/ and tools/tracks/
    python3 tools/make_tracks.py --out DIR --desktop-out DIR
"""
import argparse
import datetime
import math
import os

EARTH_RADIUS_M = 6371000.0
START = (41.3833, 2.1393)
START_TIME = datetime.datetime(2025, 6, 1, 8, 0, 0, tzinfo=datetime.timezone.utc)
RUN, WALK, CAR = 3.0, 0.8, 12.0
BRISK = 4.5  # a fast runner, still under the driving limit of 5 m/s

# name: (description, legs). Legs: ("stand", seconds, hdop) or ("move", bearing_deg, metres, speed_mps, hdop).
ROUTES = {
    "straight_run": (
        "stands 10 s, runs 200 m north then 200 m east at 3 m/s",
        [("stand", 10, 1.0), ("move", 0, 200, RUN, 1.0), ("move", 90, 200, RUN, 1.0)],
    ),
    "walk_too_slow": (
        "stands 10 s, walks 150 m north at 0.8 m/s",
        [("stand", 10, 1.0), ("move", 0, 150, WALK, 1.0)],
    ),
    "car_too_fast": (
        "stands 10 s, drives 900 m east at 12 m/s",
        [("stand", 10, 1.0), ("move", 90, 900, CAR, 1.0)],
    ),
    "weak_signal": (
        "runs north at 3 m/s: 60 m good, 45 m at HDOP 8, then exactly 50 m and 50.1 m accuracy, then good",
        [("stand", 10, 1.2), ("move", 0, 60, RUN, 1.2), ("move", 0, 45, RUN, 8.0),
         ("move", 0, 9, RUN, 5.0), ("move", 0, 9, RUN, 5.01), ("move", 0, 90, RUN, 1.2)],
    ),
    "level1_run": (
        "a whole level 1: stands 12 s for the signal test, then runs 180 m north at 3 m/s",
        [("stand", 12, 1.0), ("move", 0, 180, RUN, 1.0), ("stand", 3, 1.0)],
    ),
}

# The whole game on a desktop: stands for the signal test, then runs each level on a leg of its
# own (north, east, north, west, north) with room to spare past the level's distance, since a
# level starts at the first fix after the previous one ended. About twenty minutes.
DESKTOP_ROUTES = {
    "five_levels": (
        "stands 12 s for the signal test, then runs five levels (170, 360, 700, 1360, 2700 m) at 4.5 m/s",
        [("stand", 12, 1.0), ("move", 0, 170, BRISK, 1.0), ("move", 90, 360, BRISK, 1.0),
         ("move", 0, 700, BRISK, 1.0), ("move", 270, 1360, BRISK, 1.0), ("move", 0, 2700, BRISK, 1.0),
         ("stand", 5, 1.0)],
    ),
}


def destination(lat, lon, bearing_deg, metres):
    """Point reached from (lat, lon) along a great circle: spherical earth."""
    phi1, lam1, theta = math.radians(lat), math.radians(lon), math.radians(bearing_deg)
    delta = metres / EARTH_RADIUS_M
    phi2 = math.asin(math.sin(phi1) * math.cos(delta) + math.cos(phi1) * math.sin(delta) * math.cos(theta))
    lam2 = lam1 + math.atan2(math.sin(theta) * math.sin(delta) * math.cos(phi1),
                             math.cos(delta) - math.sin(phi1) * math.sin(phi2))
    return math.degrees(phi2), math.degrees(lam2)


def checksum(body):
    c = 0
    for ch in body.encode("ascii"):
        c ^= ch
    return "%02X" % c


def sentence(body):
    return "$%s*%s\r\n" % (body, checksum(body))


def nmea_lat(lat):
    hemi = "N" if lat >= 0 else "S"
    lat = abs(lat)
    deg = int(lat)
    return "%02d%08.5f" % (deg, (lat - deg) * 60.0), hemi


def nmea_lon(lon):
    hemi = "E" if lon >= 0 else "W"
    lon = abs(lon)
    deg = int(lon)
    return "%03d%08.5f" % (deg, (lon - deg) * 60.0), hemi


def epoch(t, lat, lon, speed_mps, course, hdop):
    hhmmss = t.strftime("%H%M%S") + ".00"
    ddmmyy = t.strftime("%d%m%y")
    la, ns = nmea_lat(lat)
    lo, ew = nmea_lon(lon)
    knots = speed_mps * 3600.0 / 1852.0
    rmc = "GPRMC,%s,A,%s,%s,%s,%s,%.3f,%.1f,%s,,,A" % (hhmmss, la, ns, lo, ew, knots, course, ddmmyy)
    gga = "GPGGA,%s,%s,%s,%s,%s,1,08,%.2f,12.0,M,49.5,M,," % (hhmmss, la, ns, lo, ew, hdop)
    return sentence(rmc) + sentence(gga)


def track(legs):
    lat, lon = START
    t = START_TIME
    out = []
    course = 0.0
    for leg in legs:
        if leg[0] == "stand":
            _, seconds, hdop = leg
            for _ in range(int(seconds)):
                out.append(epoch(t, lat, lon, 0.0, course, hdop))
                t += datetime.timedelta(seconds=1)
        else:
            _, bearing, metres, speed, hdop = leg
            course = float(bearing)
            steps = int(math.ceil(metres / speed))
            step = metres / steps
            for _ in range(steps):
                lat, lon = destination(lat, lon, bearing, step)
                out.append(epoch(t, lat, lon, speed, course, hdop))
                t += datetime.timedelta(seconds=1)
    return "".join(out)


def main():
    here = os.path.dirname(os.path.abspath(__file__))
    ap = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    ap.add_argument("--out", default=os.path.join(here, "..", "tests", "data"))
    ap.add_argument("--desktop-out", default=os.path.join(here, "tracks"))
    args = ap.parse_args()
    for folder, routes in ((args.out, ROUTES), (args.desktop_out, DESKTOP_ROUTES)):
        os.makedirs(folder, exist_ok=True)
        for name, (desc, legs) in routes.items():
            path = os.path.join(folder, name + ".nmea")
            with open(path, "w", newline="") as f:
                f.write(track(legs))
            print("%s: %s" % (os.path.normpath(path), desc))


if __name__ == "__main__":
    main()
