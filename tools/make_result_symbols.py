#!/usr/bin/env python3
"""Writes the two result screens (lost and won run) into assets/symbols/. They share one layout:
the three count-up fields stand where the screen code places them (x 82 at y 163, 386 and 636),
each in its own card; everything fades in with the backdrop over the run screen. Edit here and
run it again; the JSON files are committed."""
import json, os
A = os.path.join(os.path.dirname(os.path.abspath(__file__)), '..', 'assets')
NAVY = '#0F2531'; CARD = '#F2163545'; EDGE = '#2A5468'; GREY = '#9FB3C8'; WHITE = '#FFFFFF'; GOLD = '#FFD60A'

def text(name, value, x, y, w, h, size, color, **kw):
    c = {'text': {'value': value, 'w': w, 'h': h, 'size': size, 'color': color, 'bold': True, 'align': 'center', **kw},
         'x': x, 'y': y}
    if name: c['name'] = name
    return c

def fade(child, start, length=12):
    # Invisible until `start`, then in over `length` frames.
    return dict(child, keys=[{'frame': 1, 'alpha': 0}, {'frame': start, 'alpha': 0}, {'frame': start + length, 'alpha': 1}])

def rise(child, start, y, length=12, drop=24):
    return dict(child, keys=[{'frame': 1, 'alpha': 0, 'y': y + drop}, {'frame': start, 'alpha': 0, 'y': y + drop},
                             {'frame': start + length, 'alpha': 1, 'y': y}])

def card(y, h, start, accent):
    return [rise({'rect': {'x': 40, 'y': 0, 'w': 400, 'h': h, 'fill': CARD, 'radius': 18, 'stroke': EDGE, 'strokeWidth': 2}}, start, y),
            rise({'rect': {'x': 46, 'y': 0, 'w': 4, 'h': h - 36, 'fill': accent, 'radius': 3}, 'y': 18}, start, y + 18)]

def screen(name, frames, title, accent, reason_symbol, hero_art, levels_value):
    kids = [
        # The backdrop and the street art behind the cards come in over the run screen.
        fade({'rect': {'x': 0, 'y': 0, 'w': 480, 'h': 800, 'fill': NAVY}}, 1, 11),
        fade({'svg': 'title_bg.svg', 'x': 0, 'y': 0, 'w': 480, 'h': 800}, 1, 11),
        fade({'rect': {'x': 0, 'y': 0, 'w': 480, 'h': 8, 'fill': accent}}, 1, 11),
        rise(text(None, title, 0, 0, 480, 56, 44, accent), 1, 16, 23, -16),
        dict({'name': 'gameOverText_mc', 'symbol': reason_symbol, 'x': 0, 'y': 72},
             keys=[{'frame': 1, 'alpha': 0}, {'frame': 30, 'alpha': 0}, {'frame': 42, 'alpha': 1}]),
        # Levels completed: the field at y 163.
        *card(112, 126, 44, accent),
        rise({'svg': 'result_flag.svg', 'x': 60, 'y': 0, 'w': 56, 'h': 56}, 50, 163),
        rise(text(None, 'LEVELS COMPLETED', 82, 0, 316, 24, 15, GREY), 50, 128),
        fade(text('levels_txt', levels_value, 82, 163, 316, 56, 40, WHITE), 50),
        # Score: the field at y 386, under the screen's picture.
        *card(256, 216, 49, accent),
        rise({'svg': hero_art, 'x': 180, 'y': 0, 'w': 120, 'h': 80}, 55, 270),
        rise(text(None, 'SCORE', 82, 0, 316, 24, 15, GREY), 55, 354),
        fade(text('score_txt', '0', 82, 386, 316, 56, 46, WHITE), 55),
        rise(text(None, 'POINTS', 82, 0, 316, 20, 12, GREY), 55, 442),
        # Stars: the field at y 636, under a big star.
        *card(490, 236, 52, accent),
        rise({'svg': 'star_big.svg', 'x': 196, 'y': 0, 'w': 88, 'h': 88}, 58, 504),
        rise(text(None, 'BONUS STARS', 82, 0, 316, 24, 15, GREY), 58, 604),
        fade(text('stars_txt', '0 of 5', 82, 636, 316, 56, 40, GOLD), 58),
    ]
    d = {'name': name, 'frames': frames, 'labels': {'score': 70, 'end': 200}, 'blocker': True, 'children': kids}
    open(f'{A}/symbols/{name}.json', 'w').write(json.dumps(d, indent=1) + '\n')

def reason(name, value, color):
    d = {'name': name, 'frames': 1, 'children': [
        {'rect': {'x': 60, 'y': 2, 'w': 360, 'h': 32, 'fill': '#33000000', 'radius': 16}},
        text('reason_txt', value, 20, 0, 440, 36, 17, color, multiline=True)]}
    open(f'{A}/symbols/{name}.json', 'w').write(json.dumps(d, indent=1) + '\n')

reason('GameOverText', 'THE RUN IS OVER', '#FFD1B0')
reason('WinGameText', 'ALL FIVE LEVELS DONE', '#C8F5DA')
screen('GameOverController', 260, 'GAME OVER', '#FF7A1A', 'GameOverText', 'result_watch.svg', '0 of 5')
screen('WinGameController', 280, 'YOU WIN!', '#2ECC71', 'WinGameText', 'result_trophy.svg', '5 of 5')
