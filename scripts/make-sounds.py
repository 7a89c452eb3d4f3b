#!/usr/bin/env python3
"""Synthesises the game's sound effects into content/sounds with sox, then checks each file.

    scripts/make-sounds.py [CONTENT_DIR]

Every sound is made by sox from noise and tones (mono, 22050 Hz): the menu click, the
rider's drivetrain (chain on the cogs, two variants), the freehub's ratchet while coasting,
two derailleur shifts, two wheel whooshes (the wind past a rider) and the race-result screen's
coin loop and cash register. The check decodes every file again with sox and prints its
length, level (RMS and peak in dBFS), the share of its energy in its band and its pulse rate,
and fails when one is not what its cue needs: a click short and bright, the chain a steady
loop in the upper mids, the ratchet ticking, the whoosh low and swelling, nothing clipping.
"""
import math
import os
import struct
import subprocess
import sys

RATE = 22050

# name: file type, then the sox effects chain after "-n" (synth first).
SOUNDS = {
    # A short bright tick: a 3 kHz tone burst and a touch of noise, 35 ms, fast decay.
    "Click": ("wav", ["synth", "0.035", "sine", "3000", "synth", "0.035", "whitenoise",
                      "mix", "fade", "q", "0.001", "0.035", "0.03", "gain", "-6", "highpass", "1500",
                      "gain", "-n", "-6"]),
    # Chain rolling over the cogs at 80 rpm (pitch 1): band-passed noise pulsed by the
    # chain's links, a 2 s loop.
    "Drivetrain1": ("ogg", ["synth", "2", "whitenoise", "sinc", "900-3800",
                            "tremolo", "40", "90", "gain", "-n", "-13"]),
    "Drivetrain2": ("ogg", ["synth", "2", "whitenoise", "sinc", "700-3200",
                            "tremolo", "32", "90", "gain", "-n", "-14"]),
    # The freehub's pawls ticking at 20 mph (pitch 1): a 3 ms tick 30 times a second.
    "Freehub": ("ogg", ["synth", "0.003", "whitenoise", "gain", "-10", "highpass", "3000",
                        "pad", "0", "0.030333", "repeat", "29", "gain", "-n", "-10"]),
    # A derailleur shift: a click then the chain's clunk onto the next cog.
    "Gearshift1": ("wav", ["synth", "0.16", "whitenoise", "band", "2500", "1500",
                           "tremolo", "12", "100", "fade", "q", "0.002", "0.16", "0.06",
                           "gain", "-n", "-8"]),
    "Gearshift2": ("wav", ["synth", "0.2", "whitenoise", "band", "1800", "1200",
                           "tremolo", "10", "100", "fade", "q", "0.002", "0.2", "0.08",
                           "gain", "-n", "-8"]),
    # The wind past a rider: low brown noise that swells and dies away.
    "Whoosh1": ("ogg", ["synth", "1.2", "brownnoise", "lowpass", "700",
                        "fade", "h", "0.5", "1.2", "0.6", "gain", "-n", "-6"]),
    "Whoosh2": ("ogg", ["synth", "1.6", "brownnoise", "lowpass", "500",
                        "fade", "h", "0.7", "1.6", "0.8", "gain", "-n", "-6"]),
    # The race-result screen: coins jingling (a loop) and the till's bell.
    "CoinLoop": ("ogg", ["synth", "1.5", "sine", "4200", "sine", "5300", "tremolo", "9",
                         "90", "gain", "-n", "-14"]),
    "Cashier": ("wav", ["synth", "0.8", "pluck", "1760", "synth", "0.8", "pluck", "mix", "2637",
                        "fade", "q", "0.002", "0.8", "0.6", "gain", "-n", "-4"]),
}

# What each sound must measure: seconds, RMS dBFS, the band (Hz) that holds at least
# `share` of the energy, and for pulsed sounds the pulse rate (per second).
EXPECT = {
    "Click": {"seconds": (0.02, 0.06), "rms": (-30, -8), "band": (1500, 8000), "share": 0.7},
    "Drivetrain1": {"seconds": (1.9, 2.1), "rms": (-30, -14), "band": (600, 5000),
                    "share": 0.7, "pulse": (36, 44)},
    "Drivetrain2": {"seconds": (1.9, 2.1), "rms": (-30, -14), "band": (500, 4500),
                    "share": 0.7, "pulse": (29, 35)},
    "Freehub": {"seconds": (0.95, 1.05), "rms": (-34, -12), "band": (3000, 11025),
                "share": 0.6, "pulse": (27, 33)},
    "Gearshift1": {"seconds": (0.12, 0.2), "rms": (-34, -10), "band": (800, 6000),
                   "share": 0.7},
    "Gearshift2": {"seconds": (0.15, 0.25), "rms": (-34, -10), "band": (600, 5000),
                   "share": 0.7},
    "Whoosh1": {"seconds": (1.1, 1.3), "rms": (-24, -8), "band": (0, 900), "share": 0.85,
                "swell": True},
    "Whoosh2": {"seconds": (1.5, 1.7), "rms": (-24, -8), "band": (0, 700), "share": 0.85,
                "swell": True},
    "CoinLoop": {"seconds": (1.4, 1.6), "rms": (-30, -14), "band": (3800, 6000),
                 "share": 0.8, "pulse": (8, 10)},
    "Cashier": {"seconds": (0.7, 0.9), "rms": (-30, -8), "band": (1500, 6000), "share": 0.7},
}
PEAK_MAX = -0.5


def make(name, kind, effects, folder):
    path = os.path.join(folder, name + "." + kind)
    args = ["sox", "-R", "-n", "-r", str(RATE), "-c", "1"]
    if kind == "ogg":
        args += ["-C", "3"]
    else:
        args += ["-b", "16"]
    subprocess.run(args + [path] + effects, check=True)
    return path


def decode(path):
    data = subprocess.run(["sox", path, "-t", "raw", "-e", "signed", "-b", "16", "-c", "1",
                           "-r", str(RATE), "-"], check=True, capture_output=True).stdout
    count = len(data) // 2
    return [v / 32768.0 for v in struct.unpack("<%dh" % count, data[:count * 2])]


def db(x):
    return 20 * math.log10(max(x, 1e-9))


def band_share(samples, low, high):
    """Share of the energy between low and high Hz, summed over the power spectra of
    512-sample windows (at most eight, spread over the sound)."""
    n = 512
    inside = total = 0.0
    starts = list(range(0, max(1, len(samples) - n + 1), n))
    for start in starts[::max(1, len(starts) // 8)]:
        window = samples[start:start + n]
        if len(window) < n:
            window = window + [0.0] * (n - len(window))
        for k in range(1, n // 2):
            f = k * RATE / n
            w = 2 * math.pi * k / n
            # Goertzel for bin k.
            s1 = s2 = 0.0
            c = 2 * math.cos(w)
            for x in window:
                s0 = x + c * s1 - s2
                s2, s1 = s1, s0
            re = s1 - s2 * math.cos(w)
            im = s2 * math.sin(w)
            power = re * re + im * im
            total += power
            if low <= f <= high:
                inside += power
    return inside / total if total > 0 else 0.0


def envelope(samples, step):
    return [math.sqrt(sum(x * x for x in samples[i:i + step]) / step)
            for i in range(0, len(samples) - step + 1, step)]


def pulse_rate(samples):
    """The repetition rate of the loudness (1 ms steps), 4..80 a second: the shortest lag
    whose autocorrelation peaks within 80 % of the strongest (longer lags repeat it)."""
    step = RATE // 1000
    env = envelope(samples, step)
    mean = sum(env) / len(env)
    env = [e - mean for e in env]
    lags = range(1000 // 80, 1000 // 4 + 1)
    scores = {lag: sum(env[i] * env[i + lag] for i in range(len(env) - lag)) / (len(env) - lag)
              for lag in range(lags.start - 1, lags.stop + 1)}
    best = max(scores[lag] for lag in lags)
    for lag in lags:
        if scores[lag] >= 0.8 * best and scores[lag] >= scores[lag - 1] and \
                scores[lag] >= scores[lag + 1]:
            return 1000.0 / lag
    return 0.0


def swells(samples):
    """Louder in its middle third than in its first and last tenths."""
    n = len(samples)
    def rms(a, b):
        part = samples[a:b]
        return math.sqrt(sum(x * x for x in part) / max(1, len(part)))
    middle = rms(n // 3, 2 * n // 3)
    return middle > 2 * rms(0, n // 10) and middle > 2 * rms(n - n // 10, n)


def check(name, path):
    samples = decode(path)
    want = EXPECT[name]
    seconds = len(samples) / RATE
    rms = db(math.sqrt(sum(x * x for x in samples) / max(1, len(samples))))
    peak = db(max(abs(x) for x in samples))
    # The band share of a long sound is measured on its first second.
    share = band_share(samples[:RATE], *want["band"])
    rate = pulse_rate(samples) if "pulse" in want else None
    problems = []
    if not want["seconds"][0] <= seconds <= want["seconds"][1]:
        problems.append("length %.3f s" % seconds)
    if not want["rms"][0] <= rms <= want["rms"][1]:
        problems.append("RMS %.1f dB" % rms)
    if peak > PEAK_MAX:
        problems.append("peak %.1f dB clips" % peak)
    if share < want["share"]:
        problems.append("%.0f%% in %d-%d Hz" % (share * 100, *want["band"]))
    if rate is not None and not want["pulse"][0] <= rate <= want["pulse"][1]:
        problems.append("pulse %.1f/s" % rate)
    if want.get("swell") and not swells(samples):
        problems.append("does not swell")
    print("| %s | %.3f | %.1f | %.1f | %d-%d Hz: %.0f%% | %s |" % (
        os.path.basename(path), seconds, rms, peak, want["band"][0], want["band"][1],
        share * 100, "%.1f" % rate if rate is not None else "-"))
    return problems


def main():
    content = sys.argv[1] if len(sys.argv) > 1 else os.path.join(
        os.path.dirname(os.path.abspath(__file__)), "..", "content")
    folder = os.path.join(content, "sounds")
    os.makedirs(folder, exist_ok=True)
    print("| file | s | RMS dB | peak dB | band share | pulse /s |")
    print("|---|---|---|---|---|---|")
    failed = False
    for name, (kind, effects) in SOUNDS.items():
        path = make(name, kind, effects, folder)
        problems = check(name, path)
        if problems:
            failed = True
            print("  %s: %s" % (name, "; ".join(problems)), file=sys.stderr)
    if failed:
        sys.exit(1)


if __name__ == "__main__":
    main()
