#!/usr/bin/env python3
"""Writes a show script of real size for the benchmarks: CUES cues over
SECONDS on POSITIONS positions, effects drawn from the library that
`hokuva-show effects` lists, calibres and colours drawn to suit them.

    bench/big_script.py HOKUVA_SHOW CUES [--seconds 3600] [--positions 20] [--seed 1] > big.show.toml
"""
import argparse
import random
import subprocess


def library(hokuva_show):
    out = subprocess.run([hokuva_show, "effects"], check=True, capture_output=True, text=True).stdout
    effects = []
    for line in out.splitlines():
        name, _, rest = line.partition(" (")
        effects.append((name, rest.split(")")[0]))
    return effects


def main():
    p = argparse.ArgumentParser()
    p.add_argument("hokuva_show")
    p.add_argument("cues", type=int)
    p.add_argument("--seconds", type=float, default=3600.0)
    p.add_argument("--positions", type=int, default=20)
    p.add_argument("--seed", type=int, default=1)
    a = p.parse_args()
    rng = random.Random(a.seed)
    effects = library(a.hokuva_show)
    colours = ["red", "green", "blue", "gold", "silver", "white", "purple", "orange"]
    lines = ['[show]', f'title = "{a.cues} cues"', f"seed = {a.seed}", "",
             "[site]", "audience = [[-600, -400], [600, -400]]", ""]
    span = 20.0 * (a.positions - 1)
    for i in range(a.positions):
        lines += ["[[site.position]]", f'name = "P{i + 1}"', f"at = [{-span / 2 + 20.0 * i:.1f}, 0]", ""]
    times = sorted(rng.uniform(10.0, a.seconds - 20.0) for _ in range(a.cues))
    for at in times:
        name, kind = rng.choice(effects)
        calibre = rng.choice([75, 100, 125, 150]) if kind == "shell" else 50
        lines += ["[[cue]]", f"at = {at:.3f}", f'effect = "{name}"',
                  f'position = "P{rng.randrange(a.positions) + 1}"', f"caliber = {calibre}"]
        if kind == "shell":
            lines.append(f'colour = "{rng.choice(colours)}"')
        lines.append("")
    print("\n".join(lines))


if __name__ == "__main__":
    main()
