#!/usr/bin/python3
"""Music with known beats and bars: short MIDI pieces written from a tempo map
and rendered with fluidsynth and the General MIDI sound font.

    make_pieces.py OUTDIR [NAME...]

For each piece OUTDIR gets NAME.mid, NAME.wav (44.1 kHz stereo) and
NAME.truth: one line a beat, "SECONDS BAR.BEAT", bar 1 at the first full bar
(a pickup is bar 0). A piece already rendered by this same script is left
alone (NAME.made holds the script's hash).
"""
import hashlib
import os
import random
import subprocess
import sys

import mido

SOUND_FONT = "/usr/share/sounds/sf2/FluidR3_GM.sf2"
TICKS = 480  # per beat: the beat a listener taps, whatever note value it is
DRUMS = 9    # the General MIDI percussion channel
KICK, SNARE, HAT, OPEN_HAT, CRASH, RIDE = 36, 38, 42, 46, 49, 51

# Chords as semitones above C, a bar (or two) each.
PROGRESSION = [[0, 4, 7], [9, 12, 16], [5, 9, 12], [7, 11, 14], [2, 5, 9], [7, 11, 14], [0, 4, 7], [4, 7, 11]]


class piece_t:
    def __init__(self, name, metre, subdivision, tempos, pickup=0):
        self.name = name
        self.metre = metre              # beats a bar
        self.subdivision = subdivision  # notes a beat (2 or 3)
        self.tempos = tempos            # beats a minute, one for every beat
        self.pickup = pickup            # beats before bar 1
        self.notes = []                 # (beat, length in beats, channel, key, velocity)
        self.programs = {}

    def beats(self):
        return len(self.tempos)

    def bar_of(self, beat):
        return (beat - self.pickup) // self.metre

    def note(self, beat, length, channel, key, velocity):
        if 0 <= beat < self.beats():
            self.notes.append((beat, length, channel, key, velocity))


def steady(bpm, seconds):
    return [bpm] * int(seconds * bpm / 60)


def chord_of(piece, beat, bars_a_chord=1):
    return PROGRESSION[(piece.bar_of(int(beat)) // bars_a_chord) % len(PROGRESSION)]


def add_band(p, rng, drums_from=0, swing=0.0, drum_style="rock", chords=True, bass=True, lead=True):
    """Drums, bass, chords and a lead line over every beat of the piece."""
    p.programs.update({0: 0, 1: 33, 2: 81})  # piano, finger bass, saw lead
    for k in range(p.beats()):
        bar, pos = p.bar_of(k), (k - p.pickup) % p.metre
        root = 48 + chord_of(p, k)[0]
        if k >= p.pickup:
            if chords and (pos == 0 or pos == p.metre // 2):
                for s in chord_of(p, k):
                    p.note(k, 1.8 if p.metre % 2 == 0 else 0.9, 0, 60 + s, 78 if pos == 0 else 64)
            if bass:
                p.note(k, 0.9, 1, root - 12 + (7 if pos == p.metre - 1 else 0), 96 if pos == 0 else 80)
        if lead and rng.random() < 0.5:
            p.note(k + 0.5 * rng.randrange(2), 0.45, 2, 72 + rng.choice(chord_of(p, max(k, p.pickup))), 60)
        if k < drums_from:
            continue
        if drum_style == "rock":
            if k >= p.pickup and pos == 0 and bar % 4 == 0:
                p.note(k, 0.5, DRUMS, CRASH, 100)
            p.note(k, 0.2, DRUMS, KICK if pos % 2 == 0 else SNARE, 108 if pos == 0 else 96)
            for s in range(2):
                p.note(k + s * (0.5 + swing), 0.1, DRUMS, HAT, 70 if s == 0 else 56)
        elif drum_style == "hiphop":
            p.note(k, 0.2, DRUMS, SNARE if pos % 2 == 1 else KICK, 104)
            if pos == 2:
                p.note(k + 0.5 + swing, 0.2, DRUMS, KICK, 90)
            for s in range(2):
                p.note(k + s * (0.5 + swing), 0.1, DRUMS, HAT, 76 if s == 0 else 60)
        elif drum_style == "dnb":
            # The two-step: kick on 1 and the and of 3, snare on 2 and 4.
            if pos % 2 == 1:
                p.note(k, 0.2, DRUMS, SNARE, 110)
            elif pos == 0:
                p.note(k, 0.2, DRUMS, KICK, 110)
            if pos == 2:
                p.note(k + 0.5, 0.2, DRUMS, KICK, 96)
            for s in range(2):
                p.note(k + s * 0.5, 0.1, DRUMS, RIDE if s == 0 else HAT, 64)


def pop():
    p = piece_t("pop", 4, 2, steady(118, 40))
    add_band(p, random.Random(1))
    return p


def hiphop():
    p = piece_t("hiphop", 4, 2, steady(92, 42))
    add_band(p, random.Random(2), swing=0.17, drum_style="hiphop", chords=False)
    return p


def dnb():
    p = piece_t("dnb", 4, 2, steady(174, 36))
    add_band(p, random.Random(3), drum_style="dnb", lead=False)
    return p


def waltz():
    p = piece_t("waltz", 3, 2, steady(144, 40))
    rng = random.Random(4)
    p.programs.update({0: 0, 1: 32, 2: 73})  # piano, acoustic bass, flute
    for k in range(p.beats()):
        pos = k % 3
        if pos == 0:
            p.note(k, 0.9, 1, 36 + chord_of(p, k)[0], 100)
        else:
            for s in chord_of(p, k):
                p.note(k, 0.4, 0, 60 + s, 62)
        if rng.random() < 0.6:
            p.note(k, 0.9, 2, 76 + rng.choice(chord_of(p, k)), 70)
    return p


def ballad():
    """Piano alone for its first 30 s, drums after: the beat is the slow one."""
    p = piece_t("ballad", 4, 2, steady(70, 50))
    rng = random.Random(5)
    p.programs.update({0: 0, 1: 33, 2: 48})
    for k in range(p.beats()):
        pos = k % 4
        chord = chord_of(p, k)
        if pos == 0:
            p.note(k, 3.8, 1, 36 + chord[0], 90)
            for s in chord:
                p.note(k, 1.9, 0, 60 + s, 80)
        elif pos == 2:
            for s in chord:
                p.note(k, 1.9, 0, 60 + s, 66)
        p.note(k, 0.9, 0, 48 + chord[pos % 3], 72)
        p.note(k + 0.5, 0.45, 0, 55 + chord[(pos + 1) % 3], 46)
        if rng.random() < 0.5:
            p.note(k, 1.0, 2, 72 + rng.choice(chord), 56)
        if k * 60 / 70 >= 30:
            p.note(k, 0.2, DRUMS, KICK if pos % 2 == 0 else SNARE, 90)
            p.note(k + 0.5, 0.1, DRUMS, HAT, 50)
    return p


def ramp():
    beats = []
    t = 0.0
    while t < 40:
        bpm = 92 + (140 - 92) * min(1.0, t / 36)
        beats.append(bpm)
        t += 60 / bpm
    p = piece_t("ramp", 4, 2, beats)
    add_band(p, random.Random(6))
    return p


def ritardando():
    """Steady at 120, then the last six bars slow down to 66."""
    beats = steady(120, 34)
    beats = beats[: len(beats) // 4 * 4]
    slow = 24
    beats += [120 - (120 - 66) * ((i + 1) / slow) ** 1.5 for i in range(slow)]
    p = piece_t("ritardando", 4, 2, beats + [66, 66, 66, 66])
    add_band(p, random.Random(7), lead=False)
    return p


def strings():
    """Strings alone: pizzicato bass notes, a harp, a bowed ensemble on the chords."""
    p = piece_t("strings", 4, 2, steady(100, 40))
    rng = random.Random(8)
    p.programs.update({0: 48, 1: 45, 2: 46})  # ensemble, pizzicato, harp
    for k in range(p.beats()):
        pos = k % 4
        chord = chord_of(p, k)
        if pos == 0:
            for s in chord:
                p.note(k, 3.9, 0, 60 + s, 70)
        p.note(k, 0.5, 1, 36 + chord[0] + (7 if pos == 2 else 0), 100 if pos == 0 else 84)
        p.note(k + 0.5, 0.4, 1, 48 + chord[1], 60)
        if rng.random() < 0.7:
            p.note(k, 0.95, 2, 76 + rng.choice(chord), 72)
    return p


def six_eight():
    """6/8: two beats a bar, each of three eighths."""
    p = piece_t("six_eight", 2, 3, steady(64, 42))
    rng = random.Random(9)
    p.programs.update({0: 24, 1: 32, 2: 71})  # nylon guitar, acoustic bass, clarinet
    for k in range(p.beats()):
        pos = k % 2
        chord = chord_of(p, k, 1)
        p.note(k, 1.4, 1, 36 + chord[0] + (7 if pos else 0), 100 if pos == 0 else 80)
        for e in range(3):
            p.note(k + e / 3, 0.3, 0, 55 + chord[(e + pos) % 3] + 12 * (e == 2), 84 if e == 0 else 58)
        p.note(k, 0.2, DRUMS, KICK if pos == 0 else SNARE, 92 if pos == 0 else 80)
        for e in range(3):
            p.note(k + e / 3, 0.1, DRUMS, HAT, 50)
        if rng.random() < 0.5:
            p.note(k, 0.6, 2, 72 + rng.choice(chord), 64)
    return p


def pickup():
    """Three beats of melody before bar 1, which opens with a crash."""
    p = piece_t("pickup", 4, 2, steady(126, 38), pickup=3)
    rng = random.Random(10)
    for k in range(3):
        p.note(k, 0.9, 2, 72 + [4, 2, 0][k] + 7, 76)
    add_band(p, rng, drums_from=3)
    return p


PIECES = [pop, hiphop, dnb, waltz, ballad, ramp, ritardando, strings, six_eight, pickup]


def beat_times(piece):
    times, t = [], 0.0
    for bpm in piece.tempos:
        times.append(t)
        t += round(60e6 / bpm) / 1e6  # the tempo MIDI stores, in whole microseconds
    return times, t


def write_midi(piece, path):
    song = mido.MidiFile(ticks_per_beat=TICKS)
    track = mido.MidiTrack()
    song.tracks.append(track)
    events = []
    for k, bpm in enumerate(piece.tempos):
        events.append((k * TICKS, 0, mido.MetaMessage("set_tempo", tempo=round(60e6 / bpm))))
    for channel, program in piece.programs.items():
        events.append((0, 1, mido.Message("program_change", channel=channel, program=program)))
    for beat, length, channel, key, velocity in piece.notes:
        on = round(beat * TICKS)
        off = min(round((beat + length) * TICKS), piece.beats() * TICKS)
        events.append((on, 3, mido.Message("note_on", channel=channel, note=key, velocity=velocity)))
        events.append((off, 2, mido.Message("note_off", channel=channel, note=key, velocity=0)))
    events.append((piece.beats() * TICKS + TICKS, 4, mido.MetaMessage("end_of_track")))
    events.sort(key=lambda e: (e[0], e[1]))
    now = 0
    for tick, _, message in events:
        message.time = tick - now
        now = tick
        track.append(message)
    song.save(path)


def write_truth(piece, path):
    times, _ = beat_times(piece)
    with open(path, "w") as out:
        for k, t in enumerate(times):
            offset = k - piece.pickup
            bar = offset // piece.metre + 1
            out.write("%.6f %d.%d\n" % (t, bar, offset % piece.metre + 1))


def render(midi, wav):
    # Files appear whole under their names: tests may render one piece at once.
    made = "%s.%d.part.wav" % (wav, os.getpid())
    trimmed = "%s.%d.trim.wav" % (wav, os.getpid())
    subprocess.run(["fluidsynth", "-q", "-ni", "-g", "0.6", "-r", "44100", "-F", made, SOUND_FONT, midi],
                   check=True, stdout=subprocess.DEVNULL)
    # fluidsynth keeps rendering the release of the last notes: a second and a half is enough.
    subprocess.run(["sox", made, trimmed, "trim", "0", "%.3f" % (mido.MidiFile(midi).length + 1.5)], check=True)
    os.remove(made)
    os.replace(trimmed, wav)


def main():
    if len(sys.argv) < 2:
        sys.exit(__doc__)
    out = sys.argv[1]
    pieces = [make() for make in PIECES]
    wanted = set(sys.argv[2:])
    unknown = wanted - {p.name for p in pieces}
    if unknown:
        sys.exit("no piece " + ", ".join(sorted(unknown)))
    # A piece is made again when this script changes.
    with open(__file__, "rb") as source:
        made_by = hashlib.sha1(source.read()).hexdigest()
    os.makedirs(out, exist_ok=True)
    for piece in pieces:
        if wanted and piece.name not in wanted:
            continue
        base = os.path.join(out, piece.name)
        try:
            with open(base + ".made") as stamp:
                if stamp.read() == made_by and os.path.exists(base + ".wav") and os.path.exists(base + ".truth"):
                    continue
        except OSError:
            pass
        part = "%s.%d" % (base, os.getpid())
        write_midi(piece, part + ".mid")
        write_truth(piece, part + ".truth")
        render(part + ".mid", base + ".wav")
        os.replace(part + ".mid", base + ".mid")
        os.replace(part + ".truth", base + ".truth")
        with open(part + ".made", "w") as stamp:
            stamp.write(made_by)
        os.replace(part + ".made", base + ".made")


if __name__ == "__main__":
    main()
