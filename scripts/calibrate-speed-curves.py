#!/usr/bin/env python3
"""Authors gravityCoeffCurve and descentCoeffCurve of content/templates/TuningCurves.json for
the rider speed model, and prints how the model then rides against its checks:

  - speed never falls as the road tips down, for every total weight at equal W/kg;
  - speed is continuous through the level road (no step on the slightest dip);
  - weight does not matter until a real descent: within 0..-0.5 degrees every rider of up to
    105 kg with bike rides the same speed at the same W/kg;
  - climbs and descents keep the road power model's speeds relative to the level road.

    scripts/calibrate-speed-curves.py           author the curves, write them, print the checks
    scripts/calibrate-speed-curves.py --check   print the checks of the curves in the file

Run from the repository root. See Scripts/Riders/SpeedCalibration.md.
"""
import json
import math
import sys

# The road power model the shapes are taken from.
RHO, CDA, CRR, G = 1.2, 0.32, 0.004, 9.81
MASS = 78.0  # 70 kg rider, 8 kg bike
WATTS = [150, 200, 250, 300, 350, 400]
KMH_PER_UNIT = 1.1 * 3.6  # World::SpeedMult, then m/s to km/h
# Tuner values (Scripts/Content/Tuner.h).
FORWARD, DESCENT = 2.1, 50.0
CARRIED, CARRIED_POWER, CARRIED_WEIGHT = 0.00125, 0.7, 0.7
CURVES = "content/templates/TuningCurves.json"

# Total weights (rider, bike and wheels) the curves are authored for.
LIGHTEST, HEAVIEST = 50.0, 130.0
# Up to this weight a -0.5 degree road gives no descent momentum.
NEUTRAL_HEAVIEST = 105.0
# The descent momentum's input ((|angle| + 0.02 x weight) / 21.8) at which it starts: the
# heaviest rider's input on the level, so that no rider gets momentum from a level road.
DESCENT_START = 0.02 * HEAVIEST / 21.8
# The lightest rider reaches that input this many degrees down; until there the forward force
# must not fall, or a light rider would slow down as the road tips down.
FLAT_DEGREES = 21.8 * DESCENT_START - 0.02 * LIGHTEST
# The level road's penalty that the first FLAT_DEGREES of descent take back, just as fast as
# the model's own factor (1 - angle / 30) takes the forward force away.
LEVEL_PENALTY = FLAT_DEGREES / 30.0
# The descent momentum curve's steepest slope.
MAX_RAMP = 0.6


def ref_kmh(watts, pct):
    a = math.atan(pct / 100)
    lo, hi = 0.0, 200.0
    for _ in range(100):
        v = (lo + hi) / 2
        need = 0.5 * RHO * CDA * v**3 + CRR * MASS * G * v * math.cos(a) + MASS * G * v * math.sin(a)
        lo, hi = (v, hi) if need < watts else (lo, v)
    return (lo + hi) / 2 * 3.6


def deg(pct):
    return math.degrees(math.atan(pct / 100))


def hermite(keys, t):
    """The engine's curve: cubic Hermite between keys (time, value, in tangent, out tangent),
    the end values held outside."""
    if t <= keys[0][0]:
        return keys[0][1]
    if t >= keys[-1][0]:
        return keys[-1][1]
    for (t0, v0, _, m0), (t1, v1, m1, _) in zip(keys, keys[1:]):
        if t0 <= t <= t1:
            w = t1 - t0
            s = (t - t0) / w
            return ((2 * s**3 - 3 * s**2 + 1) * v0 + (s**3 - 2 * s**2 + s) * w * m0 +
                    (-2 * s**3 + 3 * s**2) * v1 + (s**3 - s**2) * w * m1)


def monotone_tangents(points):
    """Fritsch-Carlson tangents: the curve never overshoots between its keys."""
    n = len(points)
    d = [(points[i + 1][1] - points[i][1]) / (points[i + 1][0] - points[i][0]) for i in range(n - 1)]
    m = [d[0]] + [0 if d[i - 1] * d[i] <= 0 else (d[i - 1] + d[i]) / 2 for i in range(1, n - 1)] + [d[-1]]
    for i in range(n - 1):
        if d[i] == 0:
            m[i] = m[i + 1] = 0
            continue
        a, b = m[i] / d[i], m[i + 1] / d[i]
        if a * a + b * b > 9:
            tau = 3 / math.sqrt(a * a + b * b)
            m[i], m[i + 1] = tau * a * d[i], tau * b * d[i]
    return [[p[0], p[1], t, t] for p, t in zip(points, m)]


def keys_of(curve):
    return [(k["time"], k["value"], k["inTangent"], k["outTangent"]) for k in curve["keys"]]


def carried_per_watt(mass):
    return CARRIED * CARRIED_POWER * (CARRIED_WEIGHT * min(max(mass, 0), 120) / 80 + 1) / 250


class Model:
    """Steady speeds of the speed model (no wind, below 45 mph, no brake)."""

    def __init__(self, fields):
        self.asc = keys_of(fields["gravityCoeffCurve"])
        self.desc = keys_of(fields["descentCoeffCurve"])
        self.carried = keys_of(fields["carriedMomentumCurve"])

    def slope_factor(self, th):
        return 1 if th <= 0 else -1 if th >= 10 else hermite(self.carried, th)

    def forward(self, wpkg, th):
        x = 1.0 if th < -25 else 0.0 if th > 0 else th / -25
        f = wpkg * FORWARD * (1 - hermite(self.asc, th / 30)) * (1 - hermite(self.desc, x))
        if th < 0:
            f *= 1 - min(1.0, th / -30)
        return f

    def descent(self, th, mass):
        return hermite(self.desc, (-th + 0.02 * mass) / 21.8) * DESCENT if th < 0 else 0.0

    def kmh(self, wpkg, th, mass):
        units = (self.forward(wpkg, th) + self.descent(th, mass) +
                 carried_per_watt(mass) * wpkg * mass * self.slope_factor(th))
        return max(units, 0.0) * KMH_PER_UNIT


def best_slope(speeds):
    """Slope of speed = slope x watts with the least largest relative error."""
    lo, hi = 0.0, 1.0
    for _ in range(100):
        a = (lo + hi) / 2
        e = [a * p / v - 1 for p, v in zip(WATTS, speeds)]
        lo, hi = (lo, a) if max(e) + min(e) > 0 else (a, hi)
    return (lo + hi) / 2


def author(fields):
    cpw = carried_per_watt(MASS)

    def kept(pct):
        """The forward force a gradient keeps, against the level road's, in the power model."""
        th = deg(pct)
        sf = 1 if th <= 0 else -1 if th >= 10 else hermite(keys_of(fields["carriedMomentumCurve"]), th)
        a = best_slope([ref_kmh(p, pct) / KMH_PER_UNIT for p in WATTS])
        return (a - cpw * sf) / (best_slope([ref_kmh(p, 0) / KMH_PER_UNIT for p in WATTS]) - cpw)

    # Climbs: the power model's speed against the level road's, under the level penalty.
    ascent = [(deg(pct) / 30, 1 - (1 - LEVEL_PENALTY) * kept(pct))
              for pct in [0, 1, 2, 3, 4, 5, 6, 7, 8, 10, 12, 15, 20, 25, 30, 40, 57.735]]
    ascent = monotone_tangents(ascent)
    # The first degrees of descent: the penalty that keeps (1 - penalty) x (1 - angle / 30)
    # at the level road's (1 - LEVEL_PENALTY), an exact cubic fit of 1 - (1 - p) / (1 + t).
    t_flat = -LEVEL_PENALTY
    ascent[0][2] = 1 - LEVEL_PENALTY
    descent_side = [[-1.0, 0.0, 0.0, 0.0], [t_flat, 0.0, 0.0, 1 / (1 - LEVEL_PENALTY)]]
    ascent = descent_side + ascent

    # Descents: the momentum term makes up what the level road's speed scale leaves of the power
    # model's descent speed once the forward force is counted. Until the descent starts there is
    # none; the fit starts at -3 %, where a 78 kg rider is well past the start.
    fields["gravityCoeffCurve"]["keys"] = rounded(ascent)
    fields["descentCoeffCurve"]["keys"] = rounded([[0.0, 0.0, 0.0, 0.0], [DESCENT_START, 0.0, 0.0, 0.0]])
    scale = Model(fields).kmh(250 / MASS, 0, MASS) / ref_kmh(250, 0)
    coeff = []
    for _ in range(4):  # the forward force's own descent penalty reads the same curve
        model = Model(fields)
        points = [(0.0, 0.0), (DESCENT_START, 0.0)]
        for pct in [-3, -4, -5, -6, -8, -10, -12, -15, -20, -25, -30, -40, -50, -60, -80]:
            th = deg(pct)
            d = sum(scale * ref_kmh(p, pct) / KMH_PER_UNIT - model.forward(p / MASS, th) -
                    cpw * p for p in WATTS) / len(WATTS)
            x = (-th + 0.02 * MASS) / 21.8
            # Never falling, and never steeper than MAX_RAMP: the momentum of a light rider and
            # the penalty on the forward force read the ramp at different points, and the
            # momentum has to keep ahead.
            x0, v0 = points[-1]
            points.append((x, min(max(v0, d / DESCENT), v0 + MAX_RAMP * (x - x0))))
        # Level until the start, then a ramp at once: where the lightest rider's momentum
        # starts, his forward force is already falling.
        coeff = [[0.0, 0.0, 0.0, 0.0]] + monotone_tangents(points[1:])
        coeff[1][2] = 0.0
        fields["descentCoeffCurve"]["keys"] = rounded(coeff)
    return scale


def rounded(keys):
    return [{"time": round(t, 5), "value": round(v, 5), "inTangent": round(mi, 5), "outTangent": round(mo, 5)}
            for t, v, mi, mo in keys]


def checks(fields):
    model = Model(fields)
    weights = [50, 63, 78, 86, 100, 115, 130]
    failed = 0
    print("Checks of the speed model's steady speeds (no wind)")
    # Never slower as the road tips down, from +15 to -40 degrees.
    worst = (0.0, None)
    drops = 0
    for mass in weights:
        for wpkg in [0.5, 1, 2, 3, 4, 5, 6, 8, 10]:
            prev = None
            for i in range(1501):
                th = 15 - i * 0.0367
                v = model.kmh(wpkg, th, mass)
                if prev is not None and v < prev - 1e-6 * prev:
                    drops += 1
                    if prev - v > worst[0]:
                        worst = (prev - v, (mass, wpkg, th))
                prev = v
    ok = worst[1] is None
    failed += not ok
    print("  never slower as the road tips down (+15..-40 deg, 50..130 kg, 0.5..10 W/kg): %s" %
          ("yes" if ok else "no, %d steps slower, at most %.4f km/h at %s" % (drops, *worst)))
    # Continuous through the level road.
    jump = max(abs(model.kmh(w, -1e-4, m) - model.kmh(w, 0, m)) for m in weights for w in [2, 4, 6, 10])
    failed += jump > 0.01
    print("  largest step between 0 and -0.0001 deg: %.4f km/h" % jump)
    # -0.5 degrees at least as fast as the level, for every weight.
    gain = min(model.kmh(w, -0.5, m) - model.kmh(w, 0, m) for m in weights for w in [2, 4, 6, 10])
    failed += gain < -1e-4
    print("  -0.5 deg against level, smallest gain over every weight: %+.4f km/h" % gain)
    # Weight neutral near level.
    for th in [0, -0.25, -0.5, -1.0, -2.0, -3.0]:
        neutral = [m for m in weights if m <= NEUTRAL_HEAVIEST]
        spread = [model.kmh(6, th, m) for m in neutral]
        print("  at %5.2f deg, 6 W/kg, %g..%g kg: %.2f..%.2f km/h" %
              (th, neutral[0], neutral[-1], min(spread), max(spread)))
        if th >= -0.5:
            failed += max(spread) - min(spread) > 0.05
    print("  descent momentum starts at input %.4f: %.2f deg down for %g kg, %.2f for %g kg" %
          (DESCENT_START, 21.8 * DESCENT_START - 0.02 * NEUTRAL_HEAVIEST, NEUTRAL_HEAVIEST,
           FLAT_DEGREES, LIGHTEST))
    print()
    print("km/h by gradient (%) for 63 / 78 / 86 kg at 4 and 6 W/kg, beside the power model for"
          " 78 kg at the same W/kg")
    for pct in [10, 7, 5, 3, 1, 0, -0.5, -1, -2, -3, -5, -7, -10, -15]:
        th = deg(pct)
        cells = []
        for w in [4, 6]:
            cells.append("%5.1f %5.1f %5.1f (%5.1f)" % (model.kmh(w, th, 63), model.kmh(w, th, 78),
                                                       model.kmh(w, th, 86), ref_kmh(w * MASS, pct)))
        print("%6.1f   %s   %s" % (pct, cells[0], cells[1]))
    return failed


def main():
    doc = json.load(open(CURVES))
    fields = doc["objects"][0]["components"][0]["fields"]
    if "--check" not in sys.argv[1:]:
        scale = author(fields)
        with open(CURVES, "w") as out:
            out.write(json.dumps(doc, indent=1) + "\n")
        print("wrote %s: level penalty %.4f, flat descent to %.2f deg, descent momentum from %.4f,"
              " descents at %.3f of the power model's speed" %
              (CURVES, LEVEL_PENALTY, FLAT_DEGREES, DESCENT_START, scale))
        print()
    return 1 if checks(fields) else 0


if __name__ == "__main__":
    sys.exit(main())
