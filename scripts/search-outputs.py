#!/usr/bin/env python3
"""Proves that a change leaves the search's answers alone.

Records what `vexa-match search` prints for a few hundred random requests on the shipped
catalogue (JSON with plans and build details, and the text table), then compares two such
recordings byte for byte:

    scripts/search-outputs.py record build/bin/vexa-match /tmp/before.jsonl
    ... change, rebuild ...
    scripts/search-outputs.py record build/bin/vexa-match /tmp/after.jsonl
    scripts/search-outputs.py compare /tmp/before.jsonl /tmp/after.jsonl

The requests are drawn from a fixed seed, so two recordings ask the same questions. Each runs in
one of four data folders: no charm, a charm in use, an excluded list, and a fixed body piece.
"""
import argparse
import json
import os
import random
import shutil
import sqlite3
import subprocess
import sys
import tempfile


def skill_names(vexa, data_dir):
    out = subprocess.run([vexa, "skills", "--data-dir", data_dir], check=True,
                         capture_output=True, text=True).stdout
    return [line.split()[0] for line in out.splitlines()[1:] if line.strip()]


def make_data_dirs(vexa, catalogue, root):
    """Four program folders sharing the catalogue, each with a user.db of its own."""
    dirs = {}
    for name in ("plain", "charm", "excluded", "fixed"):
        d = os.path.join(root, name)
        os.makedirs(d)
        shutil.copy(catalogue, os.path.join(d, "test.db"))
        subprocess.run([vexa, "skills", "--data-dir", d], check=True, capture_output=True)
        dirs[name] = d
    with sqlite3.connect(os.path.join(dirs["charm"], "user.db")) as db:
        db.execute("insert into DefStone values(NULL,'c',3,2,1,4,2,3,1)")
    with sqlite3.connect(os.path.join(dirs["excluded"], "user.db")) as db:
        for part in range(5):
            for piece in range(1, 60, 3):
                db.execute("insert into ExceptList values(?,?)", (part, piece))
    with sqlite3.connect(os.path.join(dirs["fixed"], "user.db")) as db:
        db.execute("insert into FixedList values(1,12)")
        db.execute("insert into FixedList values(1,40)")
    return dirs


def requests(skills, count, seed):
    rng = random.Random(seed)
    for _ in range(count):
        args = []
        for skill in rng.sample(skills, rng.randint(2, 6)):
            args += ["--skill", skill]
        args += ["--weapon-slots", str(rng.randint(0, 3)), "--rarity", str(rng.randint(4, 8))]
        for flag in ("--gunner", "--female", "--no-charm", "--allow-arena"):
            if rng.random() < 0.3:
                args.append(flag)
        yield rng.choice(["plain", "charm", "excluded", "fixed"]), args


def record(args):
    vexa = os.path.abspath(args.vexa)
    catalogue = args.catalogue or os.path.join(os.path.dirname(vexa), "test.db")
    with tempfile.TemporaryDirectory() as root, open(args.out, "w", encoding="utf-8") as out:
        dirs = make_data_dirs(vexa, catalogue, root)
        skills = skill_names(vexa, dirs["plain"])
        for i, (where, request) in enumerate(requests(skills, args.count, args.seed)):
            entry = {"request": request, "data": where}
            for mode, extra in (("json", ["--json"]), ("text", [])):
                run = subprocess.run(
                    [vexa, "search", "--data-dir", dirs[where], "--plans", "--details"] +
                    extra + request, capture_output=True)
                entry[mode] = {"rc": run.returncode,
                               "stdout": run.stdout.decode("utf-8", "surrogateescape"),
                               "stderr": run.stderr.decode("utf-8", "surrogateescape")}
            out.write(json.dumps(entry, ensure_ascii=False) + "\n")
            if (i + 1) % 50 == 0:
                print(f"{i + 1} requests recorded", file=sys.stderr)
    return 0


def compare(args):
    with open(args.a, encoding="utf-8") as a, open(args.b, encoding="utf-8") as b:
        left, right = a.readlines(), b.readlines()
    if len(left) != len(right):
        print(f"different numbers of requests: {len(left)} and {len(right)}")
        return 1
    differing = [i for i, (x, y) in enumerate(zip(left, right)) if x != y]
    found = 0
    for line in left:
        run = json.loads(line)["json"]
        if run["rc"] == 0 and json.loads(run["stdout"])["results"]:
            found += 1
    print(f"{len(left)} requests, {found} with builds found, {len(differing)} differing")
    for i in differing[:5]:
        print(f"request {i}: {json.loads(left[i])['request']}")
    return 1 if differing else 0


def main():
    parser = argparse.ArgumentParser(description=__doc__,
                                     formatter_class=argparse.RawDescriptionHelpFormatter)
    sub = parser.add_subparsers(dest="command", required=True)
    rec = sub.add_parser("record", help="record the outputs of one vexa-match")
    rec.add_argument("vexa")
    rec.add_argument("out")
    rec.add_argument("--catalogue", help="test.db to use (default: the one beside vexa)")
    rec.add_argument("--count", type=int, default=400)
    rec.add_argument("--seed", type=int, default=20261215)
    cmp = sub.add_parser("compare", help="compare two recordings")
    cmp.add_argument("a")
    cmp.add_argument("b")
    args = parser.parse_args()
    return record(args) if args.command == "record" else compare(args)


if __name__ == "__main__":
    sys.exit(main())
