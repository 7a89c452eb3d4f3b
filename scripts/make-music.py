#!/usr/bin/env python3
"""Synthesises the game's music into content/music as Ogg Vorbis, then checks each file.

    scripts/make-music.py [CONTENT_DIR]

Each song is a short loop of our own: chords on a soft pad, a bass line and a melody from the
song's scale, written here as note numbers and rendered sample by sample (mono, 22050 Hz),
then encoded with sox. The check decodes every file again with sox and prints a table of its
duration, level (RMS and peak in dBFS) and strongest pitch class, and fails when one is not
what its cue asks for: title songs calm and in their key, gameplay songs faster and driving,
the podium song a bright fanfare, none of them clipping.
"""
import math
import os
import random
import struct
import subprocess
import sys
import tempfile
import wave

RATE = 22050
NAMES = ["C", "C#", "D", "D#", "E", "F", "F#", "G", "G#", "A", "A#", "B"]
MAJOR = [0, 2, 4, 5, 7, 9, 11]
MINOR = [0, 2, 3, 5, 7, 8, 10]

# name: cue, tonic (MIDI), scale, beats a minute, bars, chord roots (scale degrees), style
SONGS = {
    "MainTitle": ("title", 60, MAJOR, 92, 12, [0, 4, 5, 3], "calm"),
    "TitleMorning": ("title", 67, MAJOR, 84, 10, [0, 3, 4, 0], "calm"),
    "TitleValley": ("title", 65, MAJOR, 100, 12, [0, 5, 3, 4], "calm"),
    "GameplayBreakaway": ("gameplay", 57, MINOR, 132, 16, [0, 5, 2, 6], "drive"),
    "GameplayClimb": ("gameplay", 64, MINOR, 124, 16, [0, 3, 6, 4], "drive"),
    "PodiumFanfare": ("podium", 62, MAJOR, 112, 8, [0, 0, 4, 0], "fanfare"),
}

# What each cue must sound like: seconds, RMS dBFS, beats a minute.
EXPECT = {
    "title": {"seconds": (20, 40), "rms": (-26, -14), "bpm": (80, 104)},
    "gameplay": {"seconds": (25, 40), "rms": (-22, -12), "bpm": (118, 140)},
    "podium": {"seconds": (12, 25), "rms": (-22, -12), "bpm": (100, 120)},
}
PEAK_MAX = -1.0


def freq(note):
    return 440.0 * 2 ** ((note - 69) / 12)


def render(spec, seed):
    cue, tonic, scale, bpm, bars, roots, style = spec
    rng = random.Random(seed)
    beat = 60.0 / bpm
    total = int(bars * 4 * beat * RATE) + RATE  # a second of tail
    out = [0.0] * total

    def note(start, length, pitch, level, timbre):
        f = freq(pitch)
        n0 = int(start * RATE)
        n = int(length * RATE)
        attack = 0.01 if timbre != "pad" else 0.3
        for i in range(n):
            t = i / RATE
            if n0 + i >= total:
                break
            env = min(1.0, t / attack) * math.exp(-t * (1.5 if timbre == "pad" else 4.0))
            env *= min(1.0, (n - i) / (0.02 * RATE))  # no click at the end
            w = 2 * math.pi * f * t
            if timbre == "pad":
                s = math.sin(w) + 0.3 * math.sin(2 * w) + 0.1 * math.sin(3 * w)
            elif timbre == "bell":
                s = math.sin(w) + 0.4 * math.sin(2.76 * w) * math.exp(-t * 6)
            elif timbre == "bass":
                s = math.sin(w) + 0.5 * math.sin(2 * w)
            else:  # brass: a bright stack of the first partials
                s = math.sin(w) + 0.6 * math.sin(2 * w) + 0.45 * math.sin(3 * w)
            out[n0 + i] += level * env * s

    def degree(d, octave=0):
        return tonic + scale[d % 7] + 12 * (d // 7 + octave)

    for bar in range(bars):
        root = roots[bar % len(roots)]
        t0 = bar * 4 * beat
        # The chord: root, third and fifth of the scale on the pad.
        for k in (0, 2, 4):
            note(t0, 4 * beat, degree(root + k, -1), 0.07, "pad")
        # The bass: whole notes when calm, eighths when driving, fanfare on beats.
        if style == "drive":
            for e in range(8):
                note(t0 + e * beat / 2, beat / 2 * 0.9, degree(root, -2) + (12 if e % 4 == 3 else 0),
                     0.16, "bass")
            # The hi-hat: short noise on the off-beats.
            for e in range(8):
                start = int((t0 + e * beat / 2 + beat / 4) * RATE)
                for i in range(int(0.03 * RATE)):
                    if start + i < total:
                        out[start + i] += 0.05 * rng.uniform(-1, 1) * (1 - i / (0.03 * RATE))
        else:
            note(t0, 4 * beat, degree(root, -2), 0.14, "bass")
        # The melody: chord tones and steps, a note a beat (halves when calm).
        step = beat if style != "calm" else beat * 2
        count = int(4 * beat / step)
        d = root + 7
        for m in range(count):
            if style == "fanfare":  # a fanfare climbs the chord: root, third, fifth, octave
                d = root + 7 + [0, 2, 4, 7][m % 4]
            else:
                d += rng.choice([-2, -1, 0, 1, 2]) if m else 0
                d = max(root + 4, min(root + 11, d))
            timbre = "brass" if style == "fanfare" else "bell"
            note(t0 + m * step, step * 0.95, degree(d), 0.12 if style != "drive" else 0.1, timbre)
    # The song ends on its tonic chord.
    end = bars * 4 * beat
    for k in (0, 2, 4):
        note(end - 0.01, 1.0, degree(k), 0.08, "pad")
    return out


def write_ogg(samples, path):
    peak = max(1e-9, max(abs(s) for s in samples))
    scale = 0.8 / peak  # every song peaks at the same level
    with tempfile.TemporaryDirectory() as tmp:
        raw = os.path.join(tmp, "song.wav")
        with wave.open(raw, "wb") as w:
            w.setnchannels(1)
            w.setsampwidth(2)
            w.setframerate(RATE)
            w.writeframes(b"".join(struct.pack("<h", int(max(-1, min(1, s * scale)) * 32767))
                                   for s in samples))
        subprocess.run(["sox", raw, "-C", "3", path, "fade", "t", "0.05", "-0", "0.8"], check=True)


def decode(path):
    data = subprocess.run(["sox", path, "-t", "raw", "-e", "signed", "-b", "16", "-c", "1",
                           "-r", str(RATE), "-"], check=True, capture_output=True).stdout
    return [v / 32768 for v in struct.unpack("<%dh" % (len(data) // 2), data)]


def pitch_class(samples):
    """The strongest pitch class over octaves 2 to 5 (Goertzel on the first 12 s)."""
    part = samples[: RATE * 12 : 2]
    rate = RATE / 2
    strength = [0.0] * 12
    for pc in range(12):
        for octave in range(2, 6):
            f = freq(12 * (octave + 1) + pc)
            k = 2 * math.cos(2 * math.pi * f / rate)
            s1 = s2 = 0.0
            for x in part:
                s1, s2 = x + k * s1 - s2, s1
            strength[pc] += s1 * s1 + s2 * s2 - k * s1 * s2
    return max(range(12), key=lambda pc: strength[pc])


def db(x):
    return 20 * math.log10(max(x, 1e-9))


def main():
    content = sys.argv[1] if len(sys.argv) > 1 else os.path.join(
        os.path.dirname(os.path.abspath(__file__)), "..", "content")
    folder = os.path.join(content, "music")
    os.makedirs(folder, exist_ok=True)
    failures = []
    print(f"{'file':<24}{'cue':<10}{'seconds':>8}{'rms dB':>8}{'peak dB':>8}{'bpm':>5}"
          f"{'key':>5}{'heard':>6}  verdict")
    for seed, (name, spec) in enumerate(SONGS.items()):
        path = os.path.join(folder, name + ".ogg")
        write_ogg(render(spec, seed), path)
        samples = decode(path)
        seconds = len(samples) / RATE
        rms = db(math.sqrt(sum(s * s for s in samples) / len(samples)))
        peak = db(max(abs(s) for s in samples))
        heard = pitch_class(samples)
        cue, tonic, scale, bpm = spec[0], spec[1], spec[2], spec[3]
        want = EXPECT[cue]
        problems = []
        if not want["seconds"][0] <= seconds <= want["seconds"][1]:
            problems.append("length")
        if not want["rms"][0] <= rms <= want["rms"][1]:
            problems.append("level")
        if peak > PEAK_MAX:
            problems.append("clips")
        if not want["bpm"][0] <= bpm <= want["bpm"][1]:
            problems.append("tempo")
        # The key is heard when the strongest pitch class is its tonic or its fifth.
        if (heard - tonic) % 12 not in (0, 7):
            problems.append("key")
        verdict = "ok" if not problems else "FAIL: " + ", ".join(problems)
        if problems:
            failures.append(name)
        print(f"{name + '.ogg':<24}{cue:<10}{seconds:>8.1f}{rms:>8.1f}{peak:>8.1f}{bpm:>5}"
              f"{NAMES[tonic % 12]:>5}{NAMES[heard]:>6}  {verdict}")
    if failures:
        sys.exit("not as their cues ask: " + ", ".join(failures))


if __name__ == "__main__":
    main()
