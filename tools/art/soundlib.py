"""Shared helpers of the sound generators: sox and espeak-ng calls, Ogg Vorbis output.

Every clip the game ships is mono, 22,050 Hz, Ogg Vorbis. sox runs with -R (its random numbers,
for dither and noise, start from the same seed every run) and writes the Ogg stream's serial
number from that generator too, so the same script gives the same bytes.
"""
import os
import shutil
import subprocess
import tempfile

RATE = 22050
# Vorbis quality (-1..10): 3 keeps speech and effects clean at about 40 kbit/s mono.
QUALITY = 3


def need(*tools):
    missing = [t for t in tools if shutil.which(t) is None]
    if missing:
        raise SystemExit("missing " + ", ".join(missing) + ": run scripts/install-art-tools.sh")


def run(args):
    """Runs a command, failing loudly with its error output."""
    result = subprocess.run(args, capture_output=True, text=True)
    if result.returncode != 0:
        raise SystemExit("command failed: " + " ".join(args) + "\n" + result.stderr)
    return result.stdout


def sox(*args):
    """sox with fixed random numbers and quiet output; args as for the command line."""
    run(["sox", "-R", "-V1"] + [str(a) for a in args])


class Workdir:
    """A temporary folder for intermediate WAVs, removed afterwards."""

    def __enter__(self):
        self.path = tempfile.mkdtemp(prefix="heist-art-")
        self.count = 0
        return self

    def __exit__(self, *exc):
        shutil.rmtree(self.path, ignore_errors=True)

    def wav(self, stem="t"):
        self.count += 1
        return os.path.join(self.path, "%s_%04d.wav" % (stem, self.count))


def synth(out, seconds, *spec, effects=()):
    """`sox -n out synth seconds spec... effects...` at the game's rate, mono."""
    sox("-n", "-r", RATE, "-c", 1, "-b", 16, out, "synth", seconds, *spec, *effects)


def mix(out, inputs, volumes=None, effects=()):
    """Mixes WAVs (each may be scaled by a volume) into one; lengths may differ."""
    if len(inputs) == 1:
        sox(inputs[0], out, *effects)
        return
    args = ["-m"]
    for k, path in enumerate(inputs):
        if volumes is not None:
            args += ["-v", volumes[k]]
        args.append(path)
    sox(*args, out, *effects)


def concat(out, inputs, effects=()):
    sox(*inputs, out, *effects)


def to_ogg(wav, ogg, peak_db=-1.5):
    """Normalises to `peak_db` dBFS and writes mono 22,050 Hz Ogg Vorbis."""
    os.makedirs(os.path.dirname(ogg), exist_ok=True)
    sox(wav, "-r", RATE, "-c", 1, "-C", QUALITY, ogg, "gain", "-n", peak_db)
