#!/usr/bin/python3
"""Scores `hokuva-show beats` against pieces whose beats are known, with
mir_eval's metrics.

    score_beats.py HOKUVA_SHOW SET_DIR [--pieces a,b] [--variants clean,mp3] [--line]

SET_DIR holds the pieces tests/music/pieces/make_pieces.py rendered (NAME.wav
and NAME.truth); the variants are made beside them, once, by sox and ffmpeg:
clean (the WAV itself), flac, mp3, ogg, reverb (compressed, with reverb) and
noise (pink noise about 15 dB under the music).

Per file it prints beat F (within 70 ms), CMLt, AMLt, whether the tempo is
within 4 %, downbeat F, the error of bar 9.1 in ms and the metre found; then
the means and counts, and, for every piece made in more than one encoding,
the largest distance of a beat of an encoded copy from the clean copy's.
The metre is the beats a bar, or N/8 for compound time.
With --line it prints only "name value" pairs of one file, for tests.
"""
import argparse
import os
import statistics
import subprocess
import sys
import time

import mir_eval
import numpy

VARIANTS = ["clean", "reverb", "noise", "mp3", "ogg"]


def run(args):
    subprocess.run(args, check=True, stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)


def variant(set_dir, name, kind):
    """The path of the piece in that variant, made when it is missing."""
    wav = os.path.join(set_dir, name + ".wav")
    if kind == "clean":
        return wav
    ext = {"flac": "flac", "mp3": "mp3", "ogg": "ogg"}.get(kind, "wav")
    path = os.path.join(set_dir, "%s.%s.%s" % (name, kind, ext))
    if os.path.exists(path) and os.path.getmtime(path) >= os.path.getmtime(wav):
        return path
    part = "%s.%d.part.%s" % (path, os.getpid(), ext)
    if kind == "flac":
        run(["ffmpeg", "-y", "-v", "error", "-i", wav, "-c:a", "flac", part])
    elif kind == "mp3":
        run(["ffmpeg", "-y", "-v", "error", "-i", wav, "-c:a", "libmp3lame", "-b:a", "128k", part])
    elif kind == "ogg":
        run(["ffmpeg", "-y", "-v", "error", "-i", wav, "-c:a", "libvorbis", "-q:a", "3", part])
    elif kind == "reverb":
        run(["sox", "-R", wav, part, "compand", "0.005,0.15", "6:-60,-40,-30,-12,0,-6", "-3", "-60", "0.05",
             "reverb", "60", "50", "90", "gain", "-n", "-1"])
    elif kind == "noise":
        noise = "%s.%d.pink.wav" % (path, os.getpid())
        seconds = float(subprocess.run(["soxi", "-D", wav], check=True, capture_output=True, text=True).stdout)
        # -R: the same noise every time, so scores repeat.
        run(["sox", "-R", "-n", "-r", "44100", "-c", "2", "-b", "16", noise, "synth", "%.3f" % seconds, "pinknoise",
             "vol", "0.08"])
        run(["sox", "-R", "-m", wav, noise, part])
        os.remove(noise)
    else:
        sys.exit("no variant " + kind)
    os.replace(part, path)
    return path


def read_truth(path):
    beats, labels = [], []
    for line in open(path):
        t, label = line.split()
        beats.append(float(t))
        labels.append(label)
    return numpy.array(beats), labels


def read_map(text):
    """Beats and their BAR.BEAT labels, beats a bar and whether a beat is
    three eighths, from .beats text."""
    beats, labels, per_bar, compound = [], [], 0, 0
    for line in text.splitlines():
        words = line.split("#")[0].split()
        if not words:
            continue
        if words[0] == "hokuva-beats":
            per_bar = int(words[words.index("bar") + 1])
        elif words == ["beat-value", "3/8"]:
            compound = 1
        elif len(words) >= 3 and words[1] == "beat":
            beats.append(float(words[0]))
            labels.append(words[2])
    return numpy.array(beats), labels, per_bar, compound


def downbeats(beats, labels):
    return numpy.array([t for t, l in zip(beats, labels) if l.endswith(".1")])


def beat_of(beats, labels, label):
    for t, l in zip(beats, labels):
        if l == label:
            return t
    return None


def median_period(beats):
    return statistics.median(numpy.diff(beats)) if len(beats) > 2 else 0


def score(tool, path, truth_path):
    ref, ref_labels = read_truth(truth_path)
    start = time.process_time()
    made = subprocess.run([tool, "beats", path], capture_output=True, text=True)
    est, est_labels, per_bar, compound = read_map(made.stdout) if made.returncode == 0 else (numpy.array([]), [], 0, 0)
    f = mir_eval.beat.f_measure(ref, est)
    _, cmlt, _, amlt = mir_eval.beat.continuity(ref, est) if len(est) > 1 else (0, 0, 0, 0)
    p_ref, p_est = median_period(ref), median_period(est)
    tempo_ok = p_est > 0 and abs(p_est - p_ref) <= 0.04 * p_ref
    down_f = mir_eval.beat.f_measure(downbeats(ref, ref_labels), downbeats(est, est_labels))
    true9, found9 = beat_of(ref, ref_labels, "9.1"), beat_of(est, est_labels, "9.1")
    bar9 = abs(found9 - true9) * 1000 if found9 is not None else float("inf")
    return {"status": made.returncode, "beat_f": f, "cmlt": cmlt, "amlt": amlt, "tempo_ok": int(tempo_ok),
            "downbeat_f": down_f, "bar9_ms": bar9, "metre": per_bar, "compound": compound, "beats": est, "error": made.stderr}


def largest_shift(a, b):
    """Seconds from a beat of either map to the nearest beat of the other, at most."""
    if len(a) == 0 or len(b) == 0:
        return float("inf") if len(a) != len(b) else 0.0
    def far(x, y):
        return max(float(numpy.min(numpy.abs(y - t))) for t in x)
    return max(far(a, b), far(b, a))


def main():
    parser = argparse.ArgumentParser(description=__doc__, formatter_class=argparse.RawDescriptionHelpFormatter)
    parser.add_argument("tool")
    parser.add_argument("set_dir")
    parser.add_argument("--pieces", default="")
    parser.add_argument("--variants", default=",".join(VARIANTS))
    parser.add_argument("--line", action="store_true")
    o = parser.parse_args()
    names = o.pieces.split(",") if o.pieces else sorted(
        f[:-6] for f in os.listdir(o.set_dir) if f.endswith(".truth"))
    kinds = o.variants.split(",")
    results = {}
    for name in names:
        for kind in kinds:
            r = score(o.tool, variant(o.set_dir, name, kind), os.path.join(o.set_dir, name + ".truth"))
            results[(name, kind)] = r
            if o.line:
                print(" ".join("%s %s" % (k, v) for k, v in r.items() if k not in ("beats", "error")))
                sys.stderr.write(r["error"])
            else:
                print("%-11s %-7s F %.3f CMLt %.3f AMLt %.3f tempo %s downbeat F %.3f bar 9.1 %7.1f ms metre %s%s"
                      % (name, kind, r["beat_f"], r["cmlt"], r["amlt"], "ok " if r["tempo_ok"] else "off",
                         r["downbeat_f"], r["bar9_ms"], "%d/8" % (3 * r["metre"]) if r["compound"] else r["metre"],
                         "" if r["status"] == 0 else " EXIT %d" % r["status"]))
    if o.line:
        return
    rs = list(results.values())
    n = len(rs)
    print("files %d  beat F %.3f  CMLt %.3f  AMLt %.3f  tempo within 4 %% %d/%d  downbeat F %.3f  "
          "bar 9.1 within 70 ms %d/%d  failed runs %d"
          % (n, statistics.mean(r["beat_f"] for r in rs), statistics.mean(r["cmlt"] for r in rs),
             statistics.mean(r["amlt"] for r in rs), sum(r["tempo_ok"] for r in rs), n,
             statistics.mean(r["downbeat_f"] for r in rs), sum(r["bar9_ms"] <= 70 for r in rs), n,
             sum(r["status"] != 0 for r in rs)))
    if "clean" in kinds:
        for name in names:
            for kind in kinds:
                if kind != "clean" and kind in ("flac", "mp3", "ogg"):
                    shift = largest_shift(results[(name, "clean")]["beats"], results[(name, kind)]["beats"])
                    print("%-11s clean vs %-4s largest beat shift %.1f ms" % (name, kind, shift * 1000))


if __name__ == "__main__":
    main()
