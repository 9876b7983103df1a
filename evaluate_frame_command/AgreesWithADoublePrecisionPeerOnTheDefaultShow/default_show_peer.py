
import math, sys
t = float(sys.argv[1])
def moved(p, v, s, d):
    k = s * d ** s
    return (p[0] + v[0] * k, p[1] + v[1] * k, p[2] + (v[2] - 4.9 * s) * k)
def mix(w, a, b):
    return tuple(w * x + (1 - w) * y for x, y in zip(a, b))
dirs = []
e = -90
while e < 90:
    a = -180
    while a < 180:
        ar, er = math.radians(a), math.radians(e)
        dirs.append((math.cos(ar) * math.cos(er), math.sin(ar) * math.cos(er), math.sin(er)))
        a += abs(e) + 10
    e += 10
launch = (0.0, 0.0, 1000.0)
if 0 < t <= 2:
    print(*moved(launch, (0, 0, 20), t, 0.95), 250, 1, 1, 1, 1)
elif t > 2:
    burst = moved(launch, (0, 0, 20), 2, 0.95)
    tb = t - 2
    for d in dirs:
        v = tuple(25 * c for c in d)
        if tb <= 10:
            print(*moved(burst, v, tb, 0.95), 25, *mix((10 - tb) / 10, (0.82,) * 3, (0.75,) * 3), 1)
        for k in range(1, 321):
            s = k / 32
            r = tb - s
            if 0 <= r <= 0.25:
                print(*moved(moved(burst, v, s, 0.95), v, r, 0.9), 12.5,
                      *mix((0.25 - r) / 0.25, (1, 0.75, 0.5), (0, 0, 0)), 1)
