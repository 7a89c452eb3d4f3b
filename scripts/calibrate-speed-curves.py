#!/usr/bin/env python3
"""Fits gravityCoeffCurve and descentCoeffCurve of content/templates/TuningCurves.json so the
rider speed model's steady speeds follow the road power model for a 78 kg rider and bike.

    power = 1/2 rho CdA v^3 + Crr m g v cos(a) + m g v sin(a)
    rho 1.2 kg/m^3, CdA 0.32 m^2, Crr 0.004, m 78 kg, g 9.81, no wind, no drivetrain loss

Run from the repository root; it rewrites the two curves and prints the error table.
See Scripts/Riders/SpeedCalibration.md.
"""
import json
import math

RHO, CDA, CRR, G = 1.2, 0.32, 0.004, 9.81
MASS = 78.0
WATTS = [150, 200, 250, 300, 350, 400]
KMH_PER_UNIT = 1.1 * 3.6  # World::SpeedMult, then m/s to km/h
# Tuner values the fit assumes (Scripts/Content/Tuner.h).
FORWARD, DESCENT = 2.85, 50.0
CARRIED_PER_WATT = 0.00125 * 0.7 * (0.7 * MASS / 80 + 1) / 250
CURVES = "content/templates/TuningCurves.json"


def ref_kmh(watts, pct):
    a = math.atan(pct / 100)
    lo, hi = 0.0, 100.0
    for _ in range(100):
        v = (lo + hi) / 2
        need = 0.5 * RHO * CDA * v**3 + CRR * MASS * G * v * math.cos(a) + MASS * G * v * math.sin(a)
        lo, hi = (v, hi) if need < watts else (lo, v)
    return (lo + hi) / 2 * 3.6


def deg(pct):
    return math.degrees(math.atan(pct / 100))


def hermite(keys, t):
    if t <= keys[0][0]:
        return keys[0][1]
    if t >= keys[-1][0]:
        return keys[-1][1]
    for (t0, v0, m0), (t1, v1, m1) in zip(keys, keys[1:]):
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
    return [(p[0], p[1], t) for p, t in zip(points, m)]


def keys_of(curve):
    return [(k["time"], k["value"], k["outTangent"]) for k in curve["keys"]]


def best_slope(speeds, intercept):
    """Slope of speed = slope x watts + intercept with the least largest relative error."""
    lo, hi = 0.0, 1.0
    for _ in range(100):
        a = (lo + hi) / 2
        e = [(a * p + intercept) / v - 1 for p, v in zip(WATTS, speeds)]
        lo, hi = (lo, a) if max(e) + min(e) > 0 else (a, hi)
    a = (lo + hi) / 2
    return a, max(abs((a * p + intercept) / v - 1) for p, v in zip(WATTS, speeds))


def main():
    doc = json.load(open(CURVES))
    fields = doc["objects"][0]["components"][0]["fields"]
    carried = keys_of(fields["carriedMomentumCurve"])

    def slope_factor(th):
        return 1 if th <= 0 else -1 if th >= 10 else hermite(carried, th)

    # Level roads and climbs: speed is power x (forward x (1 - ascent penalty) / m + carried),
    # so the penalty sets the best proportional line at each gradient.
    ascent = []
    for pct in [0, 1, 2, 3, 4, 5, 6, 7, 8, 10, 12, 15, 20, 25, 30, 40, 57.735]:
        th = deg(pct)
        a, _ = best_slope([ref_kmh(p, pct) / KMH_PER_UNIT for p in WATTS], 0)
        ascent.append((th / 30, max(0.0, 1 - (a - CARRIED_PER_WATT * slope_factor(th)) / (FORWARD / MASS))))
    # Descents: the descent momentum is the intercept, the forward force the slope.
    fits = {}
    for pct in [-1, -2, -3, -4, -5, -6, -8, -10, -12, -15, -20, -25, -30]:
        speeds = [ref_kmh(p, pct) / KMH_PER_UNIT for p in WATTS]
        fits[pct] = min(((d / 100, *best_slope(speeds, d / 100)) for d in range(4001)), key=lambda f: f[2])
    # No descent momentum yet at 0 degrees (input 0.02 x mass / 21.8), none as a penalty below.
    coeff = [(0.0, 0.0), (0.02 * MASS / 21.8, 0.0)]
    coeff += [((-deg(pct) + 0.02 * MASS) / 21.8, f[0] / DESCENT) for pct, f in fits.items()]
    (x0, y0), (x1, y1) = coeff[-2], coeff[-1]
    coeff.append((1.0, min(1.0, y1 + (1 - x1) * (y1 - y0) / (x1 - x0))))
    coeff = monotone_tangents(coeff)
    # The ascent curve's descent side is the remaining penalty on the forward force.
    for pct, (d, a, _) in fits.items():
        th = deg(pct)
        kept = (a - CARRIED_PER_WATT) / (FORWARD / MASS * (1 - hermite(coeff, -th / 25)) * (1 + th / 30))
        ascent.append((th / 30, min(1.0, max(0.0, 1 - kept))))
    ascent = monotone_tangents(sorted(ascent))

    def rounded(keys):
        return [{"time": round(t, 5), "value": round(v, 5), "inTangent": round(m, 5), "outTangent": round(m, 5)}
                for t, v, m in keys]

    fields["gravityCoeffCurve"]["keys"] = rounded(ascent)
    fields["descentCoeffCurve"]["keys"] = rounded(coeff)
    with open(CURVES, "w") as out:
        out.write(json.dumps(doc, indent=1) + "\n")

    asc, desc = keys_of(fields["gravityCoeffCurve"]), keys_of(fields["descentCoeffCurve"])
    print("gradient %: model km/h / reference km/h (error) at", WATTS, "W")
    for pct in range(-5, 11):
        th = deg(pct)
        row = []
        for p in WATTS:
            f = p / MASS * FORWARD * (1 - hermite(asc, th / 30)) * (1 - hermite(desc, max(0.0, -th / 25)))
            d = 0.0
            if th < 0:
                f *= 1 + th / 30
                d = hermite(desc, (-th + 0.02 * MASS) / 21.8) * DESCENT
            m = (f + d + CARRIED_PER_WATT * p * slope_factor(th)) * KMH_PER_UNIT
            r = ref_kmh(p, pct)
            row.append("%5.1f/%5.1f (%+5.1f%%)" % (m, r, 100 * (m / r - 1)))
        print("%3d" % pct, " ".join(row))


if __name__ == "__main__":
    main()
