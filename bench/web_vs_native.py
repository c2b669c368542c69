#!/usr/bin/env python3
"""The search benchmark's requests on the native core and on the WebAssembly core (node), side
by side in one run: each request runs in both, one after the other, three times, and the fastest
of each counts. Prints a table of milliseconds and ratios (search, 最高防御) and the reading of
the request's inputs apart.

  python3 bench/web_vs_native.py [--native build/bin/core_timing] [--node build-web/bin/core-timing.js]
"""
import argparse
import math
import subprocess


def run(command, label, shipped, wide):
    out = subprocess.run(command + [shipped, wide, label], check=True, capture_output=True,
                         text=True).stdout.strip().split("\t")
    return [float(v) for v in out[1:4]], out[4:6]


def main():
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("--native", default="build/bin/core_timing")
    parser.add_argument("--node", default="build-web/bin/core-timing.js")
    parser.add_argument("--shipped", default="build/bin/test.db")
    parser.add_argument("--wide", default="build/bench/wide/test.db")
    parser.add_argument("--repeat", type=int, default=3)
    args = parser.parse_args()
    labels = [line.split("\t")[0] for line in subprocess.run(
        [args.native, args.shipped, args.wide], check=True, capture_output=True,
        text=True).stdout.strip().splitlines()]
    print(f"| request | search native ms | search wasm ms | ratio | 最高防御 native ms | "
          f"最高防御 wasm ms | ratio | inputs native / wasm ms |")
    print("|---|---:|---:|---:|---:|---:|---:|---:|")
    ratios = []
    for label in labels:
        best = {}
        for _ in range(args.repeat):
            for name, command in (("native", [args.native]), ("wasm", ["node", args.node])):
                times, found = run(command, label, args.shipped, args.wide)
                if name in best and best[name][1] != found:
                    raise SystemExit(f"{label}: {name} found {found}, before {best[name][1]}")
                old = best.get(name, ([math.inf] * 3, found))[0]
                best[name] = ([min(a, b) for a, b in zip(old, times)], found)
        if best["native"][1] != best["wasm"][1]:
            raise SystemExit(f"{label}: native found {best['native'][1]}, wasm {best['wasm'][1]}")
        n, w = best["native"][0], best["wasm"][0]
        ratios.append((w[0] / n[0], w[1] / n[1]))
        print(f"| {label} | {n[0]:.3f} | {w[0]:.3f} | {w[0] / n[0]:.2f} | {n[1]:.2f} | "
              f"{w[1]:.2f} | {w[1] / n[1]:.2f} | {n[2]:.2f} / {w[2]:.2f} |")
    geo = [math.exp(sum(math.log(r[i]) for r in ratios) / len(ratios)) for i in (0, 1)]
    print(f"\ngeometric mean of the ratios: search {geo[0]:.2f}, 最高防御 {geo[1]:.2f}; "
          f"largest: search {max(r[0] for r in ratios):.2f}, 最高防御 {max(r[1] for r in ratios):.2f}")


if __name__ == "__main__":
    main()
