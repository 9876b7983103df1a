#!/usr/bin/env python3
"""Synthesises the firework sound "reverb.wav": a sharp noise burst with a
low thump and a decaying, darkening reverberant tail. 16-bit stereo PCM at
44100 Hz, 1.6 seconds. The noise comes from a fixed linear congruential
generator, so every run writes the same bytes.

    make_reverb.py OUTPUT.wav
"""
import math
import struct
import sys

RATE = 44100
SECONDS = 1.6
CHANNELS = 2
PEAK = 0.6


class Noise:
    """Uniform noise in [-1, 1) from a 32-bit LCG."""

    def __init__(self, seed):
        self.state = seed & 0xFFFFFFFF

    def next(self):
        self.state = (self.state * 1664525 + 1013904223) & 0xFFFFFFFF
        return self.state / 2147483648.0 - 1.0


def channel(seed):
    noise = Noise(seed)
    frames = int(RATE * SECONDS)
    fade = int(RATE * 0.05)
    out = []
    low = 0.0
    for i in range(frames):
        t = i / RATE
        attack = min(1.0, t / 0.001)
        burst = noise.next() * math.exp(-t / 0.018)
        thump = math.sin(2 * math.pi * 55.0 * t) * math.exp(-t / 0.12)
        # The tail grows darker as it decays: the low-pass closes over time.
        k = 0.5 * math.exp(-t / 0.5) + 0.03
        low += k * (noise.next() - low)
        tail = low * math.exp(-t / 0.38) * (1.0 - math.exp(-t / 0.01))
        s = attack * (0.85 * burst + 0.45 * thump) + 1.6 * tail
        if i >= frames - fade:
            s *= (frames - i) / fade
        out.append(s)
    return out


def main():
    if len(sys.argv) != 2:
        sys.exit(__doc__)
    left, right = channel(0x5EED1), channel(0x5EED2)
    scale = PEAK / max(max(abs(v) for v in left), max(abs(v) for v in right))
    pcm = bytearray()
    for l, r in zip(left, right):
        pcm += struct.pack("<hh", round(l * scale * 32767), round(r * scale * 32767))
    block = CHANNELS * 2
    header = b"RIFF" + struct.pack("<I", 36 + len(pcm)) + b"WAVE"
    header += b"fmt " + struct.pack("<IHHIIHH", 16, 1, CHANNELS, RATE, RATE * block, block, 16)
    header += b"data" + struct.pack("<I", len(pcm))
    with open(sys.argv[1], "wb") as f:
        f.write(header + pcm)


if __name__ == "__main__":
    main()
