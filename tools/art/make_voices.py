#!/usr/bin/env python3
"""Placeholder voice lines, footsteps and the shot of the guards (content/audio/guards/).

Spoken with espeak-ng and shaped with sox (Debian packages espeak-ng and sox): every clip is a
small mono WAV at 11,025 Hz. Run from the repository root: python3 tools/art/make_voices.py
"""
import os
import subprocess
import tempfile

OUT = os.path.join("content", "audio", "guards")
RATE = "11025"

# name: (voice, speed, pitch, text, radio)
LINES = {
    "alert1": ("en-us+m3", 165, 45, "Hey! You there, stop!", True),
    "alert2": ("en-us+m7", 170, 40, "Intruder! Over here!", True),
    "taunt1": ("en-us+m3", 150, 45, "Come out, I know you're there.", False),
    "taunt2": ("en-us+m7", 160, 40, "You can't hide forever.", False),
    "taunt3": ("en-us+m3", 170, 50, "Drop it and put your hands up!", False),
    "stay1": ("en-us+f3", 160, 55, "I'll wait here.", False),
    "stay2": ("en-us+f3", 150, 55, "Okay, holding this spot.", False),
    "follow1": ("en-us+f3", 165, 55, "Right behind you.", False),
    "follow2": ("en-us+f3", 160, 55, "Lead the way.", False),
    "joke1": ("en-us+f3", 170, 60, "Stop poking me, we are in the middle of a robbery.", False),
}


def run(*args):
    subprocess.run(args, check=True)


def main():
    os.makedirs(OUT, exist_ok=True)
    with tempfile.TemporaryDirectory() as tmp:
        for name, (voice, speed, pitch, text, radio) in LINES.items():
            raw = os.path.join(tmp, name + ".wav")
            run("espeak-ng", "-v", voice, "-s", str(speed), "-p", str(pitch), "-w", raw, text)
            effects = ["highpass", "400", "lowpass", "3000", "overdrive", "5"] if radio else []
            run("sox", raw, "-r", RATE, "-c", "1", "-b", "16", os.path.join(OUT, name + ".wav"),
                *effects, "norm", "-3")
    for i, (length, cut) in enumerate([(0.08, 900), (0.07, 1100), (0.09, 800)], start=1):
        run("sox", "-n", "-r", RATE, "-c", "1", "-b", "16", os.path.join(OUT, f"step{i}.wav"),
            "synth", str(length), "brownnoise", "lowpass", str(cut), "fade", "0", str(length),
            str(length - 0.01), "norm", "-6")
    run("sox", "-n", "-r", RATE, "-c", "1", "-b", "16", os.path.join(OUT, "shot.wav"), "synth",
        "0.25", "whitenoise", "lowpass", "2500", "fade", "0", "0.25", "0.24", "overdrive", "10",
        "norm", "-1")


if __name__ == "__main__":
    main()
