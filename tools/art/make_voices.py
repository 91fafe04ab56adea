#!/usr/bin/env python3
"""The spoken lines: guards' first alerts and taunts, companions' stay and follow replies and
their jokes. Synthesised with espeak-ng in several voices and pitches and shaped with sox
(guards speak through a radio: band-limited, driven, with a squelch at both ends).

    python3 tools/art/make_voices.py [CONTENT_DIR]

Writes content/audio/voices/<speaker>/<kind>_<n>.ogg and content/audio/voices/lines.yaml, which
maps every clip (path under content/) to its speaker and its text, for subtitles. The text of a
line lives only in LINES below: edit it there and run the script again.
"""
import os
import sys

HERE = os.path.dirname(os.path.abspath(__file__))
sys.path.insert(0, HERE)

from soundlib import Workdir, mix, need, run, sox, synth, to_ogg  # noqa: E402

# Speakers: espeak-ng voice (language + variant), pitch 0..99, speed in words per minute, and
# whether the line goes over a guard's radio.
SPEAKERS = {
    "guard_a": {"name": "Guard", "voice": "en-us+m3", "pitch": 32, "speed": 165, "radio": True},
    "guard_b": {"name": "Guard", "voice": "en-gb+m7", "pitch": 45, "speed": 175, "radio": True},
    "guard_c": {"name": "Guard", "voice": "en-gb-scotland+m1", "pitch": 22, "speed": 155, "radio": True},
    "companion_a": {"name": "Vince", "voice": "en-us+m2", "pitch": 55, "speed": 160, "radio": False},
    "companion_b": {"name": "Mara", "voice": "en-gb-x-rp+f3", "pitch": 62, "speed": 165, "radio": False},
    "companion_c": {"name": "Rook", "voice": "en-029+m4", "pitch": 40, "speed": 150, "radio": False},
}

# kind -> lines, per speaker. Guards: `alert` (the first sighting) and `taunt` (during a fight).
# Companions: `stay` (answer to an order to hold), `follow` (answer to an order to come) and
# `joke` (the reward for pestering them).
GUARD_LINES = {
    "guard_a": {
        "alert": ["Hey! Stop right there!", "Intruder on the ground floor!", "Who's there? Show yourself!"],
        "taunt": [
            "You picked the wrong building.",
            "Give it up, you're surrounded!",
            "Drop the bag and nobody gets hurt!",
            "I can hear you breathing.",
        ],
    },
    "guard_b": {
        "alert": ["Contact! We've got a thief!", "Freeze! Security!", "Sound the alarm, someone's inside!"],
        "taunt": [
            "There's no way out of here.",
            "Backup is on the way!",
            "You call that sneaking?",
            "Come out with your hands up!",
        ],
    },
    "guard_c": {
        "alert": ["Oi! What are you doing here?", "Movement by the vault!", "Control, I've got eyes on a suspect!"],
        "taunt": [
            "Nobody robs my shift.",
            "You'll not get far with that.",
            "Stay down!",
            "I've been waiting all night for this.",
        ],
    },
}

COMPANION_LINES = {
    "companion_a": {
        "stay": ["Okay, I'll hold here.", "Got it. Waiting right here."],
        "follow": ["Right behind you, boss.", "Let's move."],
        "joke": [
            "Why did the safecracker bring a ladder? He heard the vault was on the next level.",
            "My last getaway driver got lost. Now he's in the witness protection programme. Still lost.",
        ],
    },
    "companion_b": {
        "stay": ["I'll keep watch.", "Fine. Don't be long."],
        "follow": ["On your six.", "Lead the way."],
        "joke": [
            "I told the guard I was a locksmith. Technically, I do make keys. Out of other people's keys.",
            "What do you call a thief who steals soap? A clean getaway.",
        ],
    },
    "companion_c": {
        "stay": ["Holding position.", "I'm not moving an inch."],
        "follow": ["Coming, coming.", "Yeah, yeah, I'm with you."],
        "joke": [
            "Stop poking me. I'm a professional. I have a business card and everything.",
            "If you press that button one more time, I'm taking a bigger cut.",
        ],
    },
}


def speak(work, speaker, text):
    """espeak-ng to a WAV at its own rate (22,050 Hz)."""
    out = work.wav("speech")
    amplitude = "190" if speaker["radio"] else "150"
    run(["espeak-ng", "-v", speaker["voice"], "-p", str(speaker["pitch"]), "-s", str(speaker["speed"]),
         "-a", amplitude, "-g", "2", "-w", out, text])
    return out


def radio(work, dry):
    """A handheld radio: a telephone band, some drive and a squelch burst before and after."""
    band = work.wav("band")
    sox(dry, band, "highpass", 500, "lowpass", 2800, "overdrive", 12, "compand", "0.01,0.2",
        "-60,-60,-30,-15,0,-6", "pad", 0.12, 0.15)
    noise = work.wav("squelch")
    # Two short bursts of band-passed noise at the ends, as the key is pressed and let go.
    synth(noise, 0.08, "whitenoise", effects=("bandpass", 1800, "1.5q", "fade", "t", 0.005, 0.08, 0.03))
    key_up = work.wav("keyup")
    sox(noise, key_up, "vol", 0.5)
    length = float(run(["soxi", "-D", band]).strip())
    tail = work.wav("tail")
    sox(noise, tail, "vol", 0.35, "pad", max(0.0, length - 0.1))
    hiss = work.wav("hiss")
    synth(hiss, length, "pinknoise", effects=("bandpass", 2000, "2q", "vol", 0.02))
    out = work.wav("radio")
    mix(out, [band, key_up, tail, hiss])
    return out


def plain(work, dry):
    """A companion beside the player: a little warmth and no clicks at the ends."""
    out = work.wav("plain")
    sox(dry, out, "highpass", 90, "equalizer", 220, "1q", 2, "compand", "0.02,0.25",
        "-60,-60,-30,-20,0,-8", "pad", 0.03, 0.08, "fade", "t", 0.01)
    return out


def yaml_quote(text):
    return '"' + text.replace("\\", "\\\\").replace('"', '\\"') + '"'


def main():
    need("espeak-ng", "sox", "soxi")
    content = sys.argv[1] if len(sys.argv) > 1 else os.path.join(HERE, "..", "..", "content")
    entries = []
    with Workdir() as work:
        for table in (GUARD_LINES, COMPANION_LINES):
            for speaker_id, kinds in table.items():
                speaker = SPEAKERS[speaker_id]
                for kind, lines in kinds.items():
                    for n, text in enumerate(lines, start=1):
                        dry = speak(work, speaker, text)
                        shaped = radio(work, dry) if speaker["radio"] else plain(work, dry)
                        rel = "audio/voices/%s/%s_%d.ogg" % (speaker_id, kind, n)
                        to_ogg(shaped, os.path.join(content, rel), peak_db=-1.0)
                        entries.append((rel, speaker_id, speaker["name"], kind, text))
    header = [
        "# The spoken lines: clip path under content/ -> who says it and what (subtitles).",
        "# Written by tools/art/make_voices.py; edit the lines there and run it again.",
        "# speaker: the voice's folder; name: what a subtitle shows; kind: alert, taunt (guards),",
        "# stay, follow, joke (companions).",
    ]
    body = []
    for rel, speaker_id, name, kind, text in entries:
        body.append("%s:" % rel)
        body.append("  speaker: %s" % speaker_id)
        body.append("  name: %s" % name)
        body.append("  kind: %s" % kind)
        body.append("  text: %s" % yaml_quote(text))
    with open(os.path.join(content, "audio", "voices", "lines.yaml"), "w") as f:
        f.write("\n".join(header + body) + "\n")
    print("wrote", len(entries), "voice lines to", os.path.join(content, "audio", "voices"))


if __name__ == "__main__":
    main()
