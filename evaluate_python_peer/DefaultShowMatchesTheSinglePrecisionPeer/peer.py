
import ctypes, math, sys
libm = ctypes.CDLL('libm.so.6')
libm.powf.restype = ctypes.c_float
libm.powf.argtypes = [ctypes.c_float, ctypes.c_float]
def f32(x): return ctypes.c_float(x).value
def add(a, b): return f32(a + b)
def sub(a, b): return f32(a - b)
def mul(a, b): return f32(a * b)
def div(a, b): return f32(a / b)
powf = libm.powf
G = f32(-9.8)
words = iter(open(sys.argv[1]).read().split())
def num(): return f32(float.fromhex(next(words)))
def count(): return int(next(words))
def vec(n): return [num() for _ in range(n)]
shells = []
for _ in range(count()):
    s = {'launch': num(), 'pos': vec(3), 'vel': vec(3), 'burst': num(), 'size': num(),
         'drag': num(), 'color': vec(4), 'launched': False, 'exploded': False, 'fires': []}
    for _ in range(count()):
        g = {'dir': vec(3), 'speed': num(), 'layers': []}
        for _ in range(count()):
            p = {'delay': num(), 'size': num(), 'drag': num(), 'films': []}
            for _ in range(count()):
                p['films'].append((num(), vec(4), vec(4)))
            g['layers'].append(p)
        s['fires'].append(g)
    shells.append(s)
times = vec(count())

def colour(d, frm, to, u):
    if d == 0: return to
    if math.isinf(d): return frm
    w = div(sub(d, u), d)
    return [add(mul(w, a), mul(sub(1.0, w), b)) for a, b in zip(frm, to)]

def step(t):
    out, sounds = [], 0
    for s in shells:
        if s['launch'] >= t:
            s['launched'] = False
            continue
        if not s['launched']:
            sounds += 1
            s['launched'] = True
        (px, py, pz), (vx, vy, vz) = s['pos'], s['vel']
        dt = sub(t, s['launch'])
        D = powf(s['drag'], dt)
        P = [add(mul(mul(vx, dt), D), px), add(mul(mul(vy, dt), D), py),
             add(mul(mul(add(mul(mul(dt, 0.5), G), vz), dt), D), pz)]
        shell_point = P + [s['size']] + s['color']
        if s['burst'] >= dt:
            s['exploded'] = False
            out.append(shell_point)
            continue
        if not s['exploded']:
            sounds += 1
            s['exploded'] = True
        tb = sub(dt, s['burst'])
        T = s['burst']
        S = mul(powf(s['drag'], T), T)
        B = [add(mul(vx, S), px), add(mul(vy, S), py), add(mul(add(mul(mul(T, 0.5), G), vz), S), pz)]
        for g in s['fires']:
            v = [mul(g['speed'], c) for c in g['dir']]
            acc, rem, prev = 0.0, tb, 1.0
            for p in g['layers']:
                if p['delay'] == 0:
                    if not p['films']:
                        out.append(shell_point)
                        break
                    prev = p['drag']
                    F = mul(powf(p['drag'], tb), tb)
                    Q = [add(B[0], mul(v[0], F)), add(B[1], mul(v[1], F)),
                         add(B[2], mul(add(v[2], mul(mul(0.5, tb), G)), F))]
                    u = tb
                elif p['delay'] <= rem:
                    acc = add(acc, p['delay'])
                    rem = sub(rem, p['delay'])
                    A = mul(powf(prev, acc), acc)
                    R = mul(powf(p['drag'], rem), rem)
                    E = [add(B[0], mul(A, v[0])), add(B[1], mul(A, v[1])),
                         add(B[2], mul(add(mul(mul(acc, 0.5), G), v[2]), A))]
                    Q = [add(mul(v[0], R), E[0]), add(mul(v[1], R), E[1]),
                         add(mul(add(mul(mul(rem, 0.5), G), v[2]), R), E[2])]
                    u = rem
                else:
                    continue
                for d, frm, to in p['films']:
                    if d >= u:
                        out.append(Q + [p['size']] + colour(d, frm, to, u))
                        break
                    u = sub(u, d)
    return sounds, out

for t in times:
    sounds, out = step(t)
    print(sounds, len(out))
    for point in out:
        print(' '.join(float.hex(x) for x in point))
