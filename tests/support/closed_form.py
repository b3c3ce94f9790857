"""Michaelis-Menten's substrate curve in closed form, for the test scripts (standard library
only): S = Km W((S0/Km) exp((S0 - Vmax t)/Km)), W by Newton's method on
w + ln w = ln(S0/Km) + (S0 - Vmax t)/Km, to convergence."""
import math

# Below this, w + ln w = target has w = e^target to rounding (w < 1e-300), and Newton's ln w
# would fail once e^target underflows to 0.
TINY_TARGET = -690.0


def substrate(s0, km, vmax, t):
    target = math.log(s0 / km) + (s0 - vmax * t) / km
    if target < TINY_TARGET:
        return km * math.exp(target)
    w = target - math.log(target) if target > 1 else math.exp(target)
    for _ in range(200):
        step = (w + math.log(w) - target) * w / (w + 1)
        w = max(w - step, w / 16)
        if abs(step) <= 1e-16 * w:
            break
    return km * w
