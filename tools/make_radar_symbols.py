#!/usr/bin/env python3
"""Writes the level radar (its rings, point labels, level caption and run prompt) into
assets/symbols/ and its rings into assets/art/. The rings are drawn where they score: a third,
two thirds and all of the level's distance from the start. Every level doubles its distance and
shows the map one zoom further out, so the rings have the same pixel radius at every level; the
radii below hold at mid latitudes (a level-1 run of 150 m at zoom 17 near 41 degrees north).
Edit here and run it again; the JSON and SVG files are committed."""
import json, math, os
A = os.path.join(os.path.dirname(os.path.abspath(__file__)), '..', 'assets')
NAVY = '#0F2531'; GREEN = '#2ECC71'; GOLD = '#FFD60A'; WHITE = '#FFFFFF'; ORANGE = '#FF7A1A'

LAT, ZOOM, METRES = 41.4, 17, 150
metres_per_px = 156543.03392 * math.cos(math.radians(LAT)) / 2 ** ZOOM
R_INNER, R_MIDDLE, R_OUTER = (round(METRES * f / metres_per_px) for f in (1 / 3, 2 / 3, 1))
HALF = R_OUTER + 13          # the radar's box; its centre is the start point
C = HALF


def w(name, d):
    with open(f'{A}/symbols/{name}.json', 'w') as f:
        f.write(json.dumps({'name': name, **d}, indent=1) + '\n')


def art(name, body, size):
    with open(f'{A}/art/{name}', 'w') as f:
        f.write(f'<svg xmlns="http://www.w3.org/2000/svg" viewBox="0 0 {size} {size}" width="{size}" height="{size}">\n{body}</svg>\n')


def ring_art(r, stem):
    # The box's edge is the ring's outer edge, so the ring's radius reads off its bounds.
    s = 2 * r + 8
    c = s / 2
    art(f'{stem}.svg', f'  <circle cx="{c}" cy="{c}" r="{r}" fill="none" stroke="{NAVY}" stroke-width="7" stroke-opacity="0.18"/>\n'
                         f'  <circle cx="{c}" cy="{c}" r="{r}" fill="none" stroke="{NAVY}" stroke-width="3" stroke-opacity="0.55"/>\n', s)
    art(f'{stem}_lit.svg', f'  <circle cx="{c}" cy="{c}" r="{r}" fill="{GREEN}" fill-opacity="0.14" stroke="{GREEN}" stroke-width="6"/>\n'
                             f'  <circle cx="{c}" cy="{c}" r="{r}" fill="none" stroke="{WHITE}" stroke-width="1.5"/>\n', s)
    return s


def ring_symbol(name, r, stem):
    s = ring_art(r, stem)
    lit = f'{name}Lit'
    w(lit, {'frames': 1, 'children': [{'svg': f'{stem}_lit.svg', 'x': -s / 2, 'y': -s / 2}]})
    # Rests on frame 1 until the run scores it, then lights up with a pulse and stays lit.
    w(name, {'frames': 24, 'labels': {'play': 2}, 'stops': [1, 24], 'children': [
        {'svg': f'{stem}.svg', 'x': -s / 2, 'y': -s / 2, 'frames': [1, 1]},
        {'symbol': lit, 'frames': [2, 24], 'keys': [{'frame': 2, 'scale': 1.15, 'alpha': 0}, {'frame': 10, 'scale': 0.97, 'alpha': 1}, {'frame': 14, 'scale': 1}]},
        {'symbol': lit, 'frames': [2, 16], 'keys': [{'frame': 6, 'scale': 1, 'alpha': 0.8}, {'frame': 16, 'scale': 1.12, 'alpha': 0}]}]})


ring_symbol('RadarRingInner', R_INNER, 'radar_inner')
ring_symbol('RadarRingMiddle', R_MIDDLE, 'radar_middle')
s = 2 * R_OUTER + 8
art('radar_outer.svg',
    f'  <circle cx="{s/2}" cy="{s/2}" r="{R_OUTER}" fill="{NAVY}" fill-opacity="0.035" stroke="{NAVY}" stroke-width="3.5" stroke-dasharray="12 8" stroke-opacity="0.8"/>\n'
    f'  <circle cx="{s/2}" cy="{s/2}" r="{R_OUTER}" fill="none" stroke="{WHITE}" stroke-width="1.2" stroke-dasharray="12 8" stroke-opacity="0.9"/>\n', s)

# Point labels sit on their rings towards the south-east: the star lies due north, south, east or
# west of the start and runs mostly follow streets, so the diagonals are crossed least.
ANGLE = math.radians(135)


def label(name, r, color):
    x = C + r * math.sin(ANGLE)
    y = C - r * math.cos(ANGLE)
    return [{'rect': {'x': round(x - 22, 1), 'y': round(y - 10, 1), 'w': 44, 'h': 20, 'fill': '#F00F2531', 'radius': 10,
                      'stroke': WHITE, 'strokeWidth': 1.5}},
            {'name': name, 'text': {'value': '0', 'w': 44, 'h': 18, 'size': 13, 'color': color, 'bold': True, 'align': 'center'},
             'x': round(x - 22, 1), 'y': round(y - 8, 1)}]


w('Radar', {'frames': 1, 'children': [
    # Keeps the radar's box square around the start, so the marker centres it there.
    {'rect': {'x': 0, 'y': 0, 'w': 2 * HALF, 'h': 2 * HALF, 'fill': '#00000000'}},
    {'name': 'radarOuter_gfx', 'svg': 'radar_outer.svg', 'x': C - s / 2, 'y': C - s / 2},
    {'name': 'radarMiddle_mc', 'symbol': 'RadarRingMiddle', 'x': C, 'y': C},
    {'name': 'radarInner_mc', 'symbol': 'RadarRingInner', 'x': C, 'y': C},
    *label('innerPoints_txt', R_INNER, WHITE),
    *label('middlePoints_txt', R_MIDDLE, WHITE),
    *label('checkPoints_txt', R_OUTER, GOLD),
    {'name': 'radarCheckPointCircle_mc', 'symbol': 'RadarCheckPointCircle', 'x': C, 'y': C},
    {'name': 'run_mc', 'symbol': 'RadarRun', 'x': C, 'y': C}]})

# "RUN!" under the start until the first step: white on a dark pill, readable on the light map.
w('RadarRunPrompt', {'frames': 30, 'children': [
    {'polygon': {'points': [0, -12, 12, 4, -12, 4], 'fill': ORANGE, 'stroke': WHITE, 'strokeWidth': 2},
     'keys': [{'frame': 1, 'y': -4, 'alpha': 1}, {'frame': 15, 'y': -10, 'alpha': 0.5}, {'frame': 30, 'y': -4, 'alpha': 1}]},
    {'rect': {'x': -32, 'y': 6, 'w': 64, 'h': 24, 'fill': '#F20F2531', 'radius': 12, 'stroke': ORANGE, 'strokeWidth': 2}},
    {'text': {'value': 'RUN!', 'w': 64, 'h': 22, 'size': 15, 'color': WHITE, 'bold': True, 'align': 'center'}, 'x': -32, 'y': 7}]})
