#!/usr/bin/env python3
"""The game's effects, ambience and music, synthesised with sox.

    python3 tools/art/make_sounds.py [CONTENT_DIR]

Writes mono 22,050 Hz Ogg Vorbis clips under content/audio/:
  footsteps/<surface>_<n>.ogg   concrete, wood, metal, grass; four variants each
  weapons/<weapon>_shot.ogg     pistol, smg, shotgun, rifle, sniper, guard_rifle
  doors/, safe/, atm/, tools/, pickups/, alarm/, car/   one-shots and loops
  ambience/street_loop.ogg, ambience/room_tone_loop.ogg
  music/menu_loop.ogg, music/gameplay_loop.ogg
Files named *_loop.ogg repeat without a seam. Variation comes from Python's random module with
a fixed seed, and sox runs with fixed random numbers, so the output is deterministic.
"""
import math
import os
import random
import subprocess
import sys
import wave

HERE = os.path.dirname(os.path.abspath(__file__))
sys.path.insert(0, HERE)

import numpy as np  # noqa: E402

from soundlib import RATE, Workdir, concat, mix, need, sox, synth, to_ogg  # noqa: E402


# ---- Helpers -----------------------------------------------------------------------------


def read_wav(path):
    """Any file sox reads, as mono floats at the game's rate."""
    raw = subprocess.run(["sox", "-R", "-V1", path, "-t", "raw", "-e", "signed", "-b", "16", "-L", "-r", str(RATE),
                          "-c", "1", "-"], capture_output=True, check=True).stdout
    return np.frombuffer(raw, dtype="<i2").astype(np.float64) / 32768.0


def write_wav(path, samples):
    data = np.clip(np.round(samples * 32767), -32767, 32767).astype("<i2")
    with wave.open(path, "wb") as f:
        f.setnchannels(1)
        f.setsampwidth(2)
        f.setframerate(RATE)
        f.writeframes(data.tobytes())


def seamless(work, src, seconds, crossfade):
    """A loop of `seconds` from a longer take: its last `crossfade` seconds blend (equal power)
    into its start, so the end runs on into the beginning without a click."""
    a = read_wav(src)
    n, x = int(round(seconds * RATE)), int(round(crossfade * RATE))
    if len(a) < n + x:
        raise SystemExit("%s: %d samples, a loop of %d needs %d" % (src, len(a), n, n + x))
    out = a[:n].copy()
    t = np.linspace(0, 1, x, endpoint=False)
    out[:x] = a[:x] * np.sin(t * np.pi / 2) + a[n:n + x] * np.cos(t * np.pi / 2)
    dst = work.wav("loop")
    write_wav(dst, out)
    return dst


def steady_loop(work, src, seconds, effects):
    """Effects with memory (reverb, filters) over a periodic take: runs them over two turns and
    keeps the second, whose start already carries the tail of the first."""
    twice = work.wav("twice")
    concat(twice, [src, src])
    wet = work.wav("wet")
    sox(twice, wet, *effects, "trim", seconds, seconds)
    return wet


def silence(work, seconds):
    out = work.wav("sil")
    synth(out, seconds, "sine", 0, effects=("vol", 0))
    return out


def placed(work, src, at, total):
    """`src` starting `at` seconds into a clip `total` seconds long (cut to fit)."""
    out = work.wav("placed")
    sox(src, out, "pad", at, total, "trim", 0, total)
    return out


def note_hz(semitones_from_a4):
    return 440.0 * 2 ** (semitones_from_a4 / 12.0)


class Library:
    """Collects finished clips and writes them to content/audio/."""

    def __init__(self, content):
        self.root = os.path.join(content, "audio")
        self.written = []

    def save(self, wav, rel, peak_db=-1.5):
        to_ogg(wav, os.path.join(self.root, rel), peak_db)
        self.written.append(rel)


# ---- Footsteps ---------------------------------------------------------------------------


def footstep(work, surface, rng):
    """One step on a surface: a heel strike and the sole's scuff, varied per variant."""
    v = rng.uniform(0.85, 1.15)  # a different shoe angle, a different pitch
    layers = []
    if surface == "concrete":
        thud = work.wav()
        synth(thud, 0.16, "brownnoise", effects=("lowpass", 900 * v, "highpass", 80, "fade", "l", 0.002, 0.16, 0.15))
        grit = work.wav()
        synth(grit, 0.09, "whitenoise", effects=("bandpass", 3500 * v, "1q", "vol", 0.35, "fade", "l", 0.003, 0.09, 0.08))
        layers = [thud, grit]
    elif surface == "wood":
        knock = work.wav()
        synth(knock, 0.22, "sine", 120 * v, "sine", 240 * v, effects=("remix", "-", "fade", "l", 0.002, 0.22, 0.21))
        body = work.wav()
        synth(body, 0.18, "pinknoise", effects=("bandpass", 700 * v, "2q", "vol", 0.8, "fade", "l", 0.002, 0.18, 0.17))
        layers = [knock, body]
        if rng.random() < 0.5:  # an old board creaks now and then
            creak = work.wav()
            synth(creak, 0.2, "sawtooth", "%d-%d" % (380 * v, 330 * v),
                  effects=("bandpass", 900, "3q", "tremolo", 37, 60, "vol", 0.12, "fade", "q", 0.03, 0.2, 0.08))
            layers.append(placed(work, creak, 0.03, 0.24))
    elif surface == "metal":
        # A grate or plate: inharmonic partials ringing briefly over a dull strike.
        ring = work.wav()
        partials = [430, 1170, 1930, 2870]
        spec = []
        for p in partials:
            spec += ["sine", p * v * rng.uniform(0.98, 1.02)]
        sox("-n", "-r", RATE, "-c", len(partials), "-b", 16, ring, "synth", 0.35, *spec,
            "remix", "-", "fade", "l", 0.001, 0.35, 0.34, "vol", 0.6)
        strike = work.wav()
        synth(strike, 0.06, "whitenoise", effects=("lowpass", 2500, "fade", "l", 0.001, 0.06, 0.055))
        layers = [ring, strike]
    elif surface == "grass":
        rustle = work.wav()
        synth(rustle, 0.24, "whitenoise", effects=("highpass", 1800 * v, "lowpass", 7000, "tremolo", 45 * v, 70,
                                                    "fade", "h", 0.04, 0.24, 0.15))
        soft = work.wav()
        synth(soft, 0.12, "brownnoise", effects=("lowpass", 400, "vol", 0.6, "fade", "l", 0.005, 0.12, 0.11))
        layers = [rustle, soft]
    out = work.wav("step")
    mix(out, layers, effects=("pad", 0.005, 0.02))
    return out


SURFACES = ["concrete", "wood", "metal", "grass"]


def make_footsteps(work, lib):
    rng = random.Random(17)
    for surface in SURFACES:
        for n in range(1, 5):
            lib.save(footstep(work, surface, rng), "footsteps/%s_%d.ogg" % (surface, n), peak_db=-3.0)


# ---- Weapons -----------------------------------------------------------------------------

# weapon: (crack length s, boom low-pass Hz, boom length s, tail reverb %, mechanical click)
WEAPONS = {
    "pistol": (0.03, 1800, 0.35, 35, "slide"),
    "smg": (0.02, 2400, 0.18, 25, "bolt"),
    "shotgun": (0.05, 900, 0.8, 55, "pump"),
    "rifle": (0.03, 1500, 0.55, 45, "bolt"),
    "sniper": (0.04, 1100, 1.2, 70, "bolt"),
    "guard_rifle": (0.03, 1300, 0.5, 40, "bolt"),
}


def gunshot(work, crack_s, lowpass, boom_s, reverb, click):
    crack = work.wav()
    synth(crack, crack_s, "whitenoise", effects=("highpass", 1200, "fade", "l", 0, crack_s, crack_s * 0.9))
    boom = work.wav()
    synth(boom, boom_s, "brownnoise", effects=("lowpass", lowpass, "overdrive", 20, "fade", "l", 0.001, boom_s, boom_s * 0.97))
    thump = work.wav()
    synth(thump, min(0.25, boom_s), "sine", "140:45", effects=("fade", "l", 0, min(0.25, boom_s), min(0.24, boom_s)))
    mech = work.wav()
    f = {"slide": 3200, "bolt": 2600, "pump": 1400}[click]
    synth(mech, 0.03, "square", f, effects=("bandpass", f, "2q", "vol", 0.15, "fade", "l", 0, 0.03, 0.028))
    total = boom_s + 0.25
    shot = work.wav("shot")
    mix(shot, [placed(work, crack, 0, total), placed(work, boom, 0, total), placed(work, thump, 0, total),
               placed(work, mech, 0.06, total)], volumes=[0.8, 1.0, 0.9, 1.0])
    out = work.wav("shot_rev")
    sox(shot, out, "reverb", reverb, 50, 80, "pad", 0, 0.3)
    return out


def make_weapons(work, lib):
    for name, params in WEAPONS.items():
        lib.save(gunshot(work, *params), "weapons/%s_shot.ogg" % name)
    empty = work.wav()
    synth(empty, 0.05, "square", 2200, effects=("bandpass", 2200, "3q", "fade", "l", 0, 0.05, 0.048, "pad", 0, 0.05))
    lib.save(empty, "weapons/empty_click.ogg", peak_db=-6.0)


# ---- Doors, safes, cash machines, tools, pickups, alarm ----------------------------------


def click(work, hz, seconds=0.02, vol=1.0):
    out = work.wav()
    synth(out, seconds, "square", hz, effects=("bandpass", hz, "2q", "vol", vol, "fade", "l", 0, seconds, seconds * 0.95))
    return out


def thud(work, seconds=0.25, lowpass=300, vol=1.0):
    out = work.wav()
    synth(out, seconds, "brownnoise", effects=("lowpass", lowpass, "vol", vol, "fade", "l", 0.002, seconds, seconds * 0.95))
    return out


def creak(work, seconds, f0, f1, vol=0.5):
    out = work.wav()
    synth(out, seconds, "sawtooth", "%d-%d" % (f0, f1),
          effects=("bandpass", 1000, "2q", "tremolo", 28, 70, "vol", vol, "fade", "q", 0.05, seconds, 0.1))
    return out


def sequence(work, events, total, effects=()):
    """Mixes (clip, start seconds, volume) events into a clip `total` seconds long."""
    out = work.wav("seq")
    mix(out, [placed(work, c, t, total) for c, t, _ in events], volumes=[v for _, _, v in events],
        effects=effects)
    return out


def make_doors(work, lib):
    latch = click(work, 1800, 0.03)
    total = 1.2
    lib.save(sequence(work, [(latch, 0, 0.8), (creak(work, 0.9, 300, 420), 0.08, 0.6), (thud(work, 0.1, 600), 0.05, 0.3)],
                      total, ("reverb", 25)), "doors/door_open.ogg")
    lib.save(sequence(work, [(creak(work, 0.4, 420, 320, 0.4), 0, 0.5), (thud(work, 0.3, 350), 0.38, 1.0),
                             (click(work, 2200, 0.03), 0.4, 0.8)], 1.0, ("reverb", 30)), "doors/door_close.ogg")
    lib.save(sequence(work, [(click(work, 1500, 0.04), 0, 1.0), (click(work, 900, 0.05), 0.12, 0.7)], 0.4),
             "doors/door_locked.ogg", peak_db=-3.0)


def make_safe(work, lib):
    rng = random.Random(5)
    # Working: the dial turns, the tumblers tick; one second that loops.
    ticks = [(click(work, rng.uniform(2600, 3400), 0.012, 0.7), t, 1.0)
             for t in [0.0, 0.11, 0.23, 0.33, 0.46, 0.58, 0.69, 0.81, 0.92]]
    work_take = sequence(work, ticks, 1.0)
    lib.save(steady_loop(work, work_take, 1.0, ("reverb", 15)), "safe/safe_work_loop.ogg", peak_db=-4.0)
    # Opening: bolts draw back, the heavy door swings.
    bolts = [(click(work, 700, 0.06), t, 1.0) for t in (0.0, 0.15, 0.3)]
    lib.save(sequence(work, bolts + [(thud(work, 0.4, 250), 0.35, 1.0), (creak(work, 1.2, 180, 240, 0.5), 0.45, 0.7)], 1.9,
                      ("reverb", 40)), "safe/safe_open.ogg")


def make_atm(work, lib):
    # Working: a card reader whirs and the keypad beeps; a loop of two seconds.
    whir = work.wav()
    synth(whir, 2.0, "sawtooth", 110, effects=("lowpass", 600, "tremolo", 6, 30, "vol", 0.35))
    beep = work.wav()
    synth(beep, 0.08, "sine", 1400, effects=("fade", "t", 0.005, 0.08, 0.01))
    beep2 = work.wav()
    synth(beep2, 0.08, "sine", 1750, effects=("fade", "t", 0.005, 0.08, 0.01))
    take = sequence(work, [(whir, 0, 1.0), (beep, 0.2, 0.7), (beep2, 0.55, 0.7), (beep, 1.2, 0.7)], 2.0)
    lib.save(steady_loop(work, take, 2.0, ("highpass", 80)), "atm/atm_work_loop.ogg", peak_db=-4.0)
    # Paying out: the counter flicks through notes, then the tray clacks open.
    flick = work.wav()
    synth(flick, 1.2, "whitenoise", effects=("bandpass", 2500, "1q", "tremolo", 24, 90, "vol", 0.8,
                                             "fade", "t", 0.05, 1.2, 0.1))
    motor = work.wav()
    synth(motor, 1.2, "sawtooth", 90, effects=("lowpass", 400, "vol", 0.3, "fade", "t", 0.05, 1.2, 0.2))
    lib.save(sequence(work, [(motor, 0, 1.0), (flick, 0.05, 1.0), (click(work, 900, 0.05), 1.3, 1.0),
                             (beep, 1.45, 0.6)], 1.7), "atm/atm_payout.ogg")


def make_tools(work, lib):
    rng = random.Random(9)
    # Hacking tool: data chirps in a one-second loop.
    chirps = []
    for k in range(10):
        c = work.wav()
        f = rng.choice([880, 1175, 1319, 1568, 1760, 2093])
        synth(c, 0.06, "square", f, effects=("lowpass", 3500, "vol", 0.4, "fade", "t", 0.003, 0.06, 0.01))
        chirps.append((c, k * 0.1, 1.0))
    lib.save(sequence(work, chirps, 1.0), "tools/hacking_tool_loop.ogg", peak_db=-4.0)
    # Lock picker: a pick scratches and the pins click, irregularly.
    picks = []
    for t in [0.0, 0.17, 0.29, 0.51, 0.63, 0.84]:
        picks.append((click(work, rng.uniform(3000, 4200), 0.015, 0.8), t, 1.0))
    scratch = work.wav()
    synth(scratch, 1.0, "whitenoise", effects=("bandpass", 5000, "3q", "tremolo", 11, 80, "vol", 0.15))
    picks.append((scratch, 0, 1.0))
    lib.save(steady_loop(work, sequence(work, picks, 1.0), 1.0, ("highpass", 200)), "tools/lock_picker_loop.ogg",
             peak_db=-4.0)
    # ATM device: a modem-like warble, two seconds.
    warble = work.wav()
    sox("-n", "-r", RATE, "-c", 2, "-b", 16, warble, "synth", 2.0, "sine", 1200, "sine", 2100,
        "remix", "-", "tremolo", 15, 90, "vol", 0.6)
    tones = work.wav()
    synth(tones, 2.0, "square", 600, effects=("lowpass", 2000, "tremolo", 4, 100, "vol", 0.25))
    lib.save(sequence(work, [(warble, 0, 1.0), (tones, 0, 1.0)], 2.0), "tools/atm_device_loop.ogg", peak_db=-4.0)
    # Stethoscope: the faint tick of tumblers through a cold metal bell, low and close.
    ticks = [(click(work, 900, 0.02, 0.6), t, 1.0) for t in (0.0, 0.5, 1.0, 1.5)]
    hum = work.wav()
    synth(hum, 2.0, "brownnoise", effects=("lowpass", 200, "vol", 0.08))
    lib.save(steady_loop(work, sequence(work, ticks + [(hum, 0, 1.0)], 2.0), 2.0, ("lowpass", 1800, "reverb", 10)),
             "tools/stethoscope_loop.ogg", peak_db=-4.0)
    # Done: a short confirming chirp when any tool finishes.
    done = [(click(work, 1568, 0.08, 0.5), 0, 1.0), (click(work, 2093, 0.12, 0.5), 0.09, 1.0)]
    lib.save(sequence(work, done, 0.3), "tools/tool_done.ogg", peak_db=-3.0)


def make_pickups(work, lib):
    ding = work.wav()
    synth(ding, 0.35, "sine", 1319, effects=("fade", "l", 0, 0.35, 0.33))
    ding2 = work.wav()
    synth(ding2, 0.45, "sine", 1760, effects=("fade", "l", 0, 0.45, 0.43))
    lib.save(sequence(work, [(ding, 0, 1.0), (ding2, 0.07, 0.8)], 0.6), "pickups/pickup_item.ogg", peak_db=-3.0)
    rng = random.Random(3)
    coins = [(click(work, rng.uniform(4000, 6000), 0.05, 0.8), t, 1.0) for t in (0.0, 0.05, 0.09, 0.15, 0.2)]
    paper = work.wav()
    synth(paper, 0.3, "whitenoise", effects=("bandpass", 3000, "1q", "tremolo", 30, 80, "vol", 0.4, "fade", "t", 0.01, 0.3, 0.15))
    lib.save(sequence(work, coins + [(paper, 0, 1.0)], 0.5), "pickups/pickup_cash.ogg", peak_db=-3.0)
    lib.save(sequence(work, [(click(work, 1200, 0.04), 0, 1.0), (click(work, 800, 0.05), 0.12, 1.0),
                             (thud(work, 0.12, 500, 0.5), 0.12, 1.0)], 0.4), "pickups/pickup_weapon.ogg", peak_db=-3.0)


def make_alarm(work, lib):
    # A bell: a hammer striking fast on a ringing gong; exactly one second loops.
    ring = work.wav()
    sox("-n", "-r", RATE, "-c", 3, "-b", 16, ring, "synth", 1.0, "sine", 1000, "sine", 2500, "sine", 3700,
        "remix", "-", "tremolo", 20, 100)
    lib.save(steady_loop(work, ring, 1.0, ("reverb", 30)), "alarm/alarm_bell_loop.ogg", peak_db=-3.0)
    # A siren: one rise and fall per two seconds, with whole-cycle phase so it loops.
    t = np.arange(int(2.0 * RATE)) / RATE
    freq = 650 + 300 * np.sin(2 * np.pi * t / 2.0)
    phase = 2 * np.pi * np.cumsum(freq) / RATE
    wail = 0.5 * np.sign(np.sin(phase)) * 0.5 + 0.5 * np.sin(phase) * 0.5
    raw = work.wav()
    write_wav(raw, wail)
    lib.save(steady_loop(work, raw, 2.0, ("lowpass", 2500, "reverb", 20)), "alarm/siren_loop.ogg", peak_db=-3.0)


def make_car(work, lib):
    # Engine at idle: firing pulses at 30 Hz with harmonics; every part repeats each second, so
    # one second loops. The game pitches it up with speed.
    take = work.wav()
    sox("-n", "-r", RATE, "-c", 4, "-b", 16, take, "synth", 1.0, "sawtooth", 30, "square", 60, "sine", 90, "sine", 15,
        "remix", "-", "tremolo", 5, 20)
    lib.save(steady_loop(work, take, 1.0, ("lowpass", 800, "overdrive", 8, "lowpass", 1200)), "car/engine_loop.ogg",
             peak_db=-3.0)
    start = work.wav()
    synth(start, 1.4, "sawtooth", "20:45", effects=("lowpass", 900, "tremolo", 12, 60, "fade", "t", 0.05, 1.4, 0.3))
    lib.save(start, "car/engine_start.ogg")
    # Tyres rolling on asphalt, and a skid.
    roll = work.wav()
    synth(roll, 3.5, "brownnoise", effects=("lowpass", 500, "highpass", 40))
    lib.save(seamless(work, roll, 3.0, 0.5), "car/tyres_roll_loop.ogg", peak_db=-6.0)
    squeal = work.wav()
    sox("-n", "-r", RATE, "-c", 2, "-b", 16, squeal, "synth", 2.5, "sine", 950, "whitenoise",
        "remix", "-", "bandpass", 1100, "1q", "tremolo", 9, 40)
    lib.save(seamless(work, squeal, 2.0, 0.4), "car/tyres_skid_loop.ogg", peak_db=-3.0)
    lib.save(sequence(work, [(click(work, 1500, 0.04), 0, 1.0), (thud(work, 0.3, 400), 0.05, 1.0)], 0.5),
             "car/door_slam.ogg")


def make_ambience(work, lib):
    # Street: far traffic, wind, and now and then a passing car's whoosh.
    traffic = work.wav()
    synth(traffic, 9.0, "brownnoise", effects=("lowpass", 350, "vol", 0.8))
    wind = work.wav()
    synth(wind, 9.0, "pinknoise", effects=("bandpass", 600, "0.5q", "tremolo", 0.23, 60, "vol", 0.25))
    passing = work.wav()
    synth(passing, 3.0, "pinknoise", effects=("lowpass", 1200, "fade", "q", 1.5, 3.0, 1.5, "vol", 0.6))
    take = sequence(work, [(traffic, 0, 1.0), (wind, 0, 1.0), (passing, 2.0, 1.0), (passing, 5.5, 0.6)], 9.0)
    lib.save(seamless(work, take, 8.0, 1.0), "ambience/street_loop.ogg", peak_db=-10.0)
    # Room tone: air handling at 50 Hz and its harmonics over a soft hiss.
    hum = work.wav()
    sox("-n", "-r", RATE, "-c", 3, "-b", 16, hum, "synth", 7.0, "sine", 50, "sine", 100, "sine", 150, "remix", "-",
        "vol", 0.3)
    air = work.wav()
    synth(air, 7.0, "pinknoise", effects=("lowpass", 900, "vol", 0.3))
    take = sequence(work, [(hum, 0, 1.0), (air, 0, 1.0)], 7.0)
    lib.save(seamless(work, take, 6.0, 1.0), "ambience/room_tone_loop.ogg", peak_db=-14.0)


# ---- Music -------------------------------------------------------------------------------
# A loop is four bars of four beats. Each bar has a chord (semitones from A4 of its root and
# the chord's intervals). Every eighth note is rendered as one slice with whatever plays on it
# (arpeggio, bass, kick, snare, hat); the slices are joined, a pad of the chords runs under
# them, and the reverb runs over two turns so the loop's start carries its own tail.

MINOR, MAJOR = (0, 3, 7), (0, 4, 7)

SONGS = {
    # Menu: calm and a little mysterious; A minor - F - C - G at 96 beats per minute.
    "menu_loop": {
        "bpm": 96,
        "chords": [(0, MINOR), (-4, MAJOR), (3, MAJOR), (-2, MAJOR)],
        "kick": [0, 4],  # eighth-note slots of a bar
        "snare": [],
        "hat": [2, 6],
        "arp": [0, 1, 2, 1, 0, 1, 2, 1],
        "bass": [0, 3, 4],
        "arp_octave": 0,
        "gain": {"arp": 0.45, "pad": 0.35, "bass": 0.6, "kick": 0.7, "snare": 0, "hat": 0.15},
    },
    # Gameplay: tense and driving; D minor - Bb - G minor - A at 120 beats per minute.
    "gameplay_loop": {
        "bpm": 120,
        "chords": [(-7, MINOR), (1, MAJOR), (-2, MINOR), (0, MAJOR)],
        "kick": [0, 3, 4],
        "snare": [2, 6],
        "hat": [0, 1, 2, 3, 4, 5, 6, 7],
        "arp": [0, 2, 1, 2, 0, 2, 1, 2],
        "bass": [0, 1, 2, 3, 4, 5, 6, 7],
        "arp_octave": 12,
        "gain": {"arp": 0.35, "pad": 0.3, "bass": 0.55, "kick": 0.8, "snare": 0.45, "hat": 0.12},
    },
}


def drum(work, kind, seconds):
    out = work.wav(kind)
    if kind == "kick":
        synth(out, seconds, "sine", "120:40", effects=("fade", "l", 0, seconds, seconds * 0.9))
    elif kind == "snare":
        noise = work.wav()
        synth(noise, seconds, "whitenoise", effects=("bandpass", 1800, "0.7q", "fade", "l", 0, seconds, seconds * 0.95))
        tone = work.wav()
        synth(tone, seconds, "sine", 190, effects=("fade", "l", 0, seconds, seconds * 0.8))
        mix(out, [noise, tone], volumes=[0.8, 0.6])
    else:  # hat
        synth(out, seconds, "whitenoise", effects=("highpass", 7000, "fade", "l", 0, seconds, seconds * 0.6))
    return out


def compose(work, song):
    step = 60.0 / song["bpm"] / 2  # an eighth note
    gain = song["gain"]
    slices, pads = [], []
    kick, snare, hat = drum(work, "kick", step), drum(work, "snare", step), drum(work, "hat", step)
    for root, chord in song["chords"]:
        pad = work.wav("pad")
        spec = []
        for interval in chord:
            spec += ["triangle", note_hz(root + interval - 12)]
        sox("-n", "-r", RATE, "-c", len(chord), "-b", 16, pad, "synth", step * 8, *spec, "remix", "-",
            "lowpass", 1500, "fade", "q", step * 2, step * 8, step * 2)
        pads.append(pad)
        for slot in range(8):
            parts, vols = [], []
            tone = chord[song["arp"][slot]] + root + song["arp_octave"]
            arp = work.wav("arp")
            synth(arp, step, "pluck", note_hz(tone), effects=("fade", "t", 0, step, step * 0.3))
            parts.append(arp)
            vols.append(gain["arp"])
            if slot in song["bass"]:
                bass = work.wav("bass")
                synth(bass, step, "sawtooth", note_hz(root - 24), effects=("lowpass", 500, "fade", "t", 0.005, step, step * 0.4))
                parts.append(bass)
                vols.append(gain["bass"])
            for kind, clip in (("kick", kick), ("snare", snare), ("hat", hat)):
                if slot in song[kind] and gain[kind] > 0:
                    parts.append(clip)
                    vols.append(gain[kind])
            out = work.wav("slice")
            mix(out, parts, volumes=vols)
            slices.append(out)
    beats = work.wav("beats")
    concat(beats, slices)
    pad_track = work.wav("pads")
    concat(pad_track, pads)
    take = work.wav("take")
    mix(take, [beats, pad_track], volumes=[1.0, gain["pad"]])
    seconds = step * 8 * len(song["chords"])
    return steady_loop(work, take, seconds, ("reverb", 35, 50, 70, "equalizer", 100, "1q", 2))


def make_music(work, lib):
    for name, song in SONGS.items():
        lib.save(compose(work, song), "music/%s.ogg" % name, peak_db=-2.0)


def main():
    need("sox")
    content = sys.argv[1] if len(sys.argv) > 1 else os.path.join(HERE, "..", "..", "content")
    lib = Library(content)
    with Workdir() as work:
        for make in (make_footsteps, make_weapons, make_doors, make_safe, make_atm, make_tools, make_pickups,
                     make_alarm, make_car, make_ambience, make_music):
            make(work, lib)
    print("wrote", len(lib.written), "clips under", lib.root)


if __name__ == "__main__":
    main()
