#!/usr/bin/env python3
"""Synthesises the game's library sounds into assets/sounds/NAME.wav (16-bit mono, 22050 Hz).

Each sound is a short sequence of notes: (frequency Hz, duration s, waveform). Run it again after
changing a sound and commit the WAV files it writes.
"""
import math
import os
import struct
import wave

RATE = 22050
OUT = os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "assets", "sounds")


def tone(freq, dur, shape="sine", vol=0.5, slide=0.0):
    n = int(RATE * dur)
    out = []
    phase = 0.0
    for i in range(n):
        t = i / RATE
        f = freq + slide * (i / max(1, n - 1))
        phase += 2 * math.pi * f / RATE
        if shape == "square":
            v = 1.0 if math.sin(phase) >= 0 else -1.0
            v *= 0.6
        elif shape == "tri":
            v = 2 / math.pi * math.asin(math.sin(phase))
        elif shape == "noise":
            v = math.sin(phase * 7.3) * math.sin(phase * 3.1 + 1.7)
        else:
            v = math.sin(phase)
        # Short attack and release so notes do not click.
        env = min(1.0, t / 0.005, (dur - t) / 0.02 if dur - t < 0.02 else 1.0)
        out.append(v * vol * max(0.0, env))
    return out


def rest(dur):
    return [0.0] * int(RATE * dur)


def seq(*parts):
    s = []
    for p in parts:
        s.extend(p)
    return s


SOUNDS = {
    "Beep1Sound": seq(tone(1200, 0.06, "sine", 0.45)),
    "Beep3Sound": seq(tone(300, 0.12, "square", 0.35), rest(0.03), tone(220, 0.18, "square", 0.35)),
    "ShortBeepSound": seq(tone(1800, 0.025, "sine", 0.3)),
    "Level1Sound": seq(tone(523, 0.12), tone(659, 0.12), tone(784, 0.25)),
    "Level2Sound": seq(tone(587, 0.12), tone(740, 0.12), tone(880, 0.25)),
    "Level3Sound": seq(tone(659, 0.12), tone(831, 0.12), tone(988, 0.25)),
    "Level4Sound": seq(tone(698, 0.12), tone(880, 0.12), tone(1047, 0.25)),
    "LastRoundSound": seq(tone(784, 0.1), tone(988, 0.1), tone(1175, 0.1), tone(1568, 0.35, "tri")),
    "CheckpointSound": seq(tone(1319, 0.08, "tri"), tone(1760, 0.14, "tri")),
    "LevelCompleteSound": seq(tone(784, 0.1), tone(1047, 0.1), tone(1319, 0.1), tone(1568, 0.4, "tri")),
    "SecondsLeftSound": seq(tone(880, 0.1, "square", 0.3), rest(0.1), tone(880, 0.1, "square", 0.3), rest(0.1), tone(880, 0.1, "square", 0.3)),
    "RunFasterSound": seq(tone(440, 0.15, "square", 0.3), tone(660, 0.15, "square", 0.3), tone(880, 0.25, "square", 0.3)),
    "TooFastSound": seq(tone(880, 0.2, "square", 0.3, slide=-440), tone(440, 0.3, "square", 0.3, slide=-220)),
    "StarSound": seq(tone(1568, 0.06, "tri"), tone(2093, 0.06, "tri"), tone(2637, 0.06, "tri"), tone(3136, 0.3, "tri", 0.35)),
    "GameOverSound": seq(tone(392, 0.25, "tri"), tone(330, 0.25, "tri"), tone(262, 0.6, "tri")),
    "WinSound": seq(tone(523, 0.15), tone(659, 0.15), tone(784, 0.15), tone(1047, 0.3), rest(0.05), tone(784, 0.12), tone(1047, 0.6, "tri")),
}


def write(name, samples):
    path = os.path.join(OUT, name + ".wav")
    with wave.open(path, "wb") as w:
        w.setnchannels(1)
        w.setsampwidth(2)
        w.setframerate(RATE)
        w.writeframes(b"".join(struct.pack("<h", int(max(-1.0, min(1.0, s)) * 32000)) for s in samples))


def main():
    os.makedirs(OUT, exist_ok=True)
    for name, samples in SOUNDS.items():
        write(name, samples)
    print(f"wrote {len(SOUNDS)} sounds to {os.path.normpath(OUT)}")


if __name__ == "__main__":
    main()
