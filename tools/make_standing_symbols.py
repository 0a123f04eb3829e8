#!/usr/bin/env python3
"""Writes the player menu and the rank screen after a run into assets/symbols/ and their art into
assets/art/. Both screens share one standing-and-top-list layout, built here once by standing();
the player menu adds its welcome and its buttons. Edit the layout here and run it again; the JSON
and SVG files are committed."""
import json, math, os
A = os.path.join(os.path.dirname(os.path.abspath(__file__)), '..', 'assets')
NAVY = '#0F2531'; ORANGE = '#FF7A1A'; WHITE = '#FFFFFF'; GREEN = '#2ECC71'; SLATE = '#1B3A4B'
DIM = '#A6FFFFFF'; RED = '#E5484D'; GOLD = '#FFD60A'


def w(name, d):
    d = {'name': name, **d}
    with open(f'{A}/symbols/{name}.json', 'w') as f:
        f.write(json.dumps(d, indent=1) + '\n')


def art(name, body, vw, vh):
    with open(f'{A}/art/{name}', 'w') as f:
        f.write(f'<svg xmlns="http://www.w3.org/2000/svg" viewBox="0 0 {vw} {vh}" width="{vw}" height="{vh}">\n{body}</svg>\n')


def text(name, value, x, y, wd, h, size=18, color=WHITE, bold=False, align='center', **kw):
    t = {'value': value, 'w': wd, 'h': h, 'size': size, 'color': color, 'bold': bold, 'align': align}
    t.update(kw)
    c = {'text': t, 'x': x, 'y': y}
    if name:
        c['name'] = name
    return c


def rect(x, y, wd, h, fill, radius=0, stroke=None, sw=0, name=None, **kw):
    r = {'x': x, 'y': y, 'w': wd, 'h': h, 'fill': fill}
    if radius:
        r['radius'] = radius
    if stroke:
        r['stroke'] = stroke
        r['strokeWidth'] = sw
    c = {'rect': r}
    if name:
        c['name'] = name
    c.update(kw)
    return c


def button(sym, label, wd, h, fill, size):
    w(sym, {'frames': 1, 'children': [rect(0, 0, wd, h, fill, radius=h / 2, stroke='#40FFFFFF', sw=2),
                                      text(None, label, 0, 0, wd, h, size=size, bold=True)]})


def star_path(cx, cy, outer, inner):
    pts = []
    for i in range(10):
        r = outer if i % 2 == 0 else inner
        a = -math.pi / 2 + i * math.pi / 5
        pts.append(f'{cx + r * math.cos(a):.2f} {cy + r * math.sin(a):.2f}')
    return 'M' + ' L'.join(pts) + ' Z'


os.makedirs(A + '/symbols', exist_ok=True)
os.makedirs(A + '/art', exist_ok=True)

# --- art ---------------------------------------------------------------------------------------
# The meter: a half dial, red at the left end (last place) through orange to green at the right
# end (first place). Its centre, the needle's pivot, is at (92, 92).
ticks = ''.join(
    f'  <line x1="{92 - 68 * math.cos(math.radians(a)):.1f}" y1="{92 - 68 * math.sin(math.radians(a)):.1f}" '
    f'x2="{92 - 60 * math.cos(math.radians(a)):.1f}" y2="{92 - 60 * math.sin(math.radians(a)):.1f}" '
    f'stroke="#FFFFFF" stroke-opacity="0.5" stroke-width="2"/>\n' for a in range(0, 181, 30))
art('rank_meter_dial.svg',
    '  <defs><linearGradient id="g" x1="0" y1="0" x2="1" y2="0">'
    f'<stop offset="0" stop-color="{RED}"/><stop offset="0.5" stop-color="{ORANGE}"/>'
    f'<stop offset="1" stop-color="{GREEN}"/></linearGradient></defs>\n'
    '  <path d="M 12 92 A 80 80 0 0 1 172 92" fill="none" stroke="#FFFFFF" stroke-opacity="0.2" stroke-width="18"/>\n'
    '  <path d="M 12 92 A 80 80 0 0 1 172 92" fill="none" stroke="url(#g)" stroke-width="12"/>\n' + ticks, 184, 96)
# The needle points left from its pivot, which lies at (84, 6).
art('rank_meter_needle.svg',
    f'  <path d="M 0 6 L 84 1 L 84 11 Z" fill="{WHITE}" stroke="{NAVY}" stroke-width="1"/>\n'
    f'  <circle cx="84" cy="6" r="5.5" fill="{ORANGE}" stroke="{WHITE}" stroke-width="1.5"/>\n', 90, 12)
dots = ''.join(
    f'  <circle cx="{20 + 14 * math.cos(i * math.pi / 4):.2f}" cy="{20 + 14 * math.sin(i * math.pi / 4):.2f}" '
    f'r="{2 + i * 0.35:.2f}" fill="{ORANGE}" fill-opacity="{0.2 + i * 0.1:.2f}"/>\n' for i in range(8))
art('loading_circle.svg', dots, 40, 40)
art('ranking_stars.svg', ''.join(f'  <path d="{star_path(7 + 14 * i, 7, 6.8, 2.8)}" fill="{GOLD}"/>\n' for i in range(5)), 70, 14)
art('ranking_stars_empty.svg', ''.join(
    f'  <path d="{star_path(7 + 14 * i, 7, 6.8, 2.8)}" fill="#FFFFFF" fill-opacity="0.15" stroke="#FFFFFF" stroke-opacity="0.35" stroke-width="0.8"/>\n'
    for i in range(5)), 70, 14)
art('trophy_icon.svg',
    f'  <path d="M3 1 H11 V5 A4 4 0 0 1 3 5 Z" fill="{GOLD}"/>\n'
    f'  <path d="M3 2 H1 V4 A2.5 2.5 0 0 0 3.6 6.5 M11 2 H13 V4 A2.5 2.5 0 0 1 10.4 6.5" fill="none" stroke="{GOLD}" stroke-width="1.2"/>\n'
    f'  <rect x="6.2" y="8.5" width="1.6" height="2.5" fill="{GOLD}"/>\n'
    f'  <rect x="4" y="11" width="6" height="2" rx="0.6" fill="{GOLD}"/>\n', 14, 14)

# --- library symbols of the standing and the top list -----------------------------------------
# The loading clip: the circle ticks round whenever the playhead comes back to frame 1.
w('MyRankLoadingCircle', {'frames': 1, 'children': [{'svg': 'loading_circle.svg', 'x': -20, 'y': -20, 'w': 40, 'h': 40}]})
w('myRankLoaderBot_mc_79', {'frames': 6, 'children': [
    {'ellipse': {'x': -28, 'y': -28, 'w': 56, 'h': 56, 'fill': '#CC0F2531'}},
    {'name': 'loadingCircle_mc', 'symbol': 'MyRankLoadingCircle'}]})
# Rotation 0 points the needle at the dial's left end (last place), 180 at its right end.
w('MyRankMeterNeedle', {'frames': 1, 'children': [{'svg': 'rank_meter_needle.svg', 'x': -84, 'y': -6, 'w': 90, 'h': 12}]})
w('MyRankMeterBar', {'frames': 1, 'children': [
    {'svg': 'rank_meter_dial.svg', 'x': -92, 'y': -92, 'w': 184, 'h': 96},
    {'name': 'myRankMeterBar_gfx', 'symbol': 'MyRankMeterNeedle'}]})
# The list window is 449 x 400: the container's authored height is the window's, so the scroll
# range ends with the last row at the window's lower edge.
LIST_W, WINDOW_H, ROW_H = 449, 400, 40
w('MyRankListContainer', {'frames': 1, 'children': [rect(0, 0, LIST_W, WINDOW_H, '#00000000', mouseEnabled=False)]})
w('MyRankContainerMask', {'frames': 1, 'children': [rect(0, 0, LIST_W, WINDOW_H, WHITE)]})
w('RankingListStarsMask', {'frames': 1, 'children': [rect(0, 0, 70, 14, WHITE)]})
STARS_X = 366
w('RankingListButton', {'frames': 3, 'labels': {'light': 1, 'dark': 2, 'flash': 3}, 'stops': [1, 2, 3], 'children': [
    rect(0, 0, LIST_W, ROW_H, '#1F4254', frames=[1, 1]),
    rect(0, 0, LIST_W, ROW_H, '#163444', frames=[2, 2]),
    rect(0, 0, LIST_W, ROW_H, ORANGE, frames=[3, 3]),
    rect(0, ROW_H - 1, LIST_W, 1, '#26FFFFFF'),
    text('rank_txt', '', 4, 9, 46, 22, size=16, bold=True),
    text('name_txt', '', 54, 9, 166, 22, size=15, align='left'),
    text('score_txt', '', 220, 9, 80, 22, size=15, bold=True, align='right'),
    {'svg': 'trophy_icon.svg', 'x': 312, 'y': 13, 'w': 14, 'h': 14},
    text('trophies_txt', '', 328, 9, 34, 22, size=14, align='left'),
    {'svg': 'ranking_stars_empty.svg', 'x': STARS_X, 'y': 13, 'w': 70, 'h': 14},
    {'name': 'rankingListStars_gfx', 'svg': 'ranking_stars.svg', 'x': STARS_X, 'y': 13, 'w': 70, 'h': 14},
    # Rests just left of the stars, showing none; moving right by 14 px per star uncovers them.
    {'name': 'rankingListStarsMask_mc', 'symbol': 'RankingListStarsMask', 'x': STARS_X - 70, 'y': 13,
     'maskOf': 'rankingListStars_gfx'}]})
# The knob's y runs from 6 to 398 in the scroller; it rests at the top.
w('MyRankScrollerKnob', {'frames': 1, 'children': [rect(3, -14, 24, 28, ORANGE, radius=12, stroke=WHITE, sw=2)]})
w('MyRankScreenScroller', {'frames': 1, 'children': [
    rect(12, 0, 6, 404, SLATE, radius=3),
    {'name': 'myRankScreenScroller_btn', 'symbol': 'MyRankScrollerKnob', 'x': 0, 'y': 6}]})


# --- the shared layout --------------------------------------------------------------------------
def standing(header, band):
    """The layout both screens share: header line, standing panel with the meter, a band for the
    screen's own controls, the top list's heading, window backing and loading clips."""
    kids = [rect(0, 0, 480, 800, NAVY, blocker=True),
            rect(0, 0, 480, 44, SLATE),
            header,
            rect(12, 52, 456, 170, SLATE, radius=14, stroke='#33FFFFFF', sw=1),
            text(None, 'RANK', 38, 58, 160, 18, size=13, color=DIM, bold=True),
            {'name': 'myRankMeterBar_mc', 'symbol': 'MyRankMeterBar', 'x': 118, 'y': 186},
            text('rank_txt', '-', 58, 192, 120, 28, size=22, color=ORANGE, bold=True)]
    for i, (label, name, value) in enumerate([('SCORE', 'score_txt', '-'), ('GAMES', 'games_txt', '-'),
                                               ('TROPHIES', 'trophies_txt', '--'), ('STARS', 'stars_txt', '-.-')]):
        y = 64 + i * 38
        kids += [rect(236, y - 4, 220, 34, '#14303F', radius=8),
                 text(None, label, 246, y + 4, 100, 18, size=13, color=DIM, bold=True, align='left'),
                 text(name, value, 330, y, 116, 26, size=20, bold=True, align='right')]
    kids += band
    kids += [text('topPlayers_txt', 'TOP PLAYERS', 14, 292, 452, 24, size=16, color=ORANGE, bold=True, align='left'),
             rect(0, 320, LIST_W, WINDOW_H, '#0B1C25'),
             rect(LIST_W, 320, 480 - LIST_W, WINDOW_H, '#0B1C25'),
             {'name': 'myRankLoaderTop_mc', 'symbol': 'myRankLoaderBot_mc_79', 'x': 118, 'y': 140},
             {'name': 'myRankLoaderBot_mc', 'symbol': 'myRankLoaderBot_mc_79', 'x': 224, 'y': 520}]
    return kids


button('PlayButton', 'PLAY', 220, 54, GREEN, 26)
button('PlayerMenuProfileButton', 'MY PROFILE', 200, 46, SLATE, 17)
w('PlayerMenuScreenController', {'frames': 1, 'children': standing(
    text('welcome_txt', 'HELLO!', 0, 6, 480, 32, size=22, bold=True),
    [{'name': 'profile_btn', 'symbol': 'PlayerMenuProfileButton', 'x': 16, 'y': 234},
     {'name': 'play_btn', 'symbol': 'PlayButton', 'x': 244, 'y': 230}])})
w('MyRankScreen', {'frames': 1, 'children': standing(
    text(None, 'YOUR STANDING', 0, 6, 480, 32, size=22, color=ORANGE, bold=True),
    [text(None, 'Tap a player to see the games behind the score.', 14, 240, 452, 36, size=15, color=DIM)])})
