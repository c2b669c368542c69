#!/usr/bin/env python3
"""Proves that a change leaves the search's answers alone.

Records what `vexa-match search` prints for a few hundred random requests on the shipped
catalogue (JSON with plans, build details and the explanation of an empty result, and the text
table), and what the commands on saved builds print for builds found there (the list, the
details, the share request body), then compares two such recordings byte for byte:

    scripts/search-outputs.py record build/bin/vexa-match /tmp/before.jsonl
    ... change, rebuild ...
    scripts/search-outputs.py record build/bin/vexa-match /tmp/after.jsonl
    scripts/search-outputs.py compare /tmp/before.jsonl /tmp/after.jsonl

The requests are drawn from a fixed seed, so two recordings ask the same questions. Each runs in
one of four data folders: no charm, a charm in use, an excluded list, and a fixed body piece.
A first entry holds what the commands on the player's lists print in each folder, and saved
builds that no search makes (pieces and decorations the catalogue lacks, body entries, counts
near the limits of an int).

--all-searches also records 最高防御 (`--rank defence --json`) and 追加技能 (`extra-skills --json`)
for each request. The same tool on the WebAssembly core is recorded through a wrapper that runs
`node build-web/bin/vexa-match.js "$@"`, with --without-share (it has no share command).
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


# The charm each folder has in use: (StoneLevel, SlotNum, ID1, Points1, ID2, Points2).
CHARM_IN_USE = (3, 2, 1, 4, 2, 3)
NO_CHARM = (0, 0, 0, 0, 0, 0)

# Saved builds no search makes: (pieces, charm, weapon slots, sex, occupation, DecoProposal).
ODD_FAVOURITES = [
    ((0, 0, 0, 0, 0), NO_CHARM, 0, 1, 0, ""),
    ((299, 12, 5, 7, 9), (2, 1, 5, -3, 0, 0), 3, 0, 1, "2005*1;5*2;999*1;"),
    ((3, 40, 8, 2, 1), (3, 3, 7, 999, 150, -999), 2, 1, 1, "3005*2147483647;12*-3;;x*;7"),
    ((1, 1, 1, 1, 1), (1, 0, 1, 1, 1, 1), 1, 2, 7, "1*1;1001*1;2001*1;"),
]


def add_favourite(user_db, name, pieces, charm, weapon, sex, occupation, proposal):
    with sqlite3.connect(user_db) as db:
        db.execute("insert into FavorMatch values(NULL,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?)",
                   (name, name + " remark", *pieces, *charm, weapon, sex, occupation, proposal))


def run(vexa, args):
    done = subprocess.run([vexa] + args, capture_output=True)
    return {"rc": done.returncode,
            "stdout": done.stdout.decode("utf-8", "surrogateescape"),
            "stderr": done.stderr.decode("utf-8", "surrogateescape")}


# Set by --without-share: the share command's dry run is left out (a tool built without it).
WITH_SHARE = True


def saved_build_outputs(vexa, data_dir):
    """What the commands on saved builds print for every favourite of the folder, which are then
    deleted (so the next ones get the same IDs again)."""
    outputs = {"list": run(vexa, ["favourites", "list", "--data-dir", data_dir]),
               "list-json": run(vexa, ["favourites", "list", "--json", "--data-dir", data_dir])}
    with sqlite3.connect(os.path.join(data_dir, "user.db")) as db:
        ids = [row[0] for row in db.execute("select ID from FavorMatch order by ID")]
    for i in ids:
        outputs[f"show {i}"] = run(vexa, ["favourites", "show", str(i), "--data-dir", data_dir])
        outputs[f"show-json {i}"] = run(
            vexa, ["favourites", "show", str(i), "--json", "--data-dir", data_dir])
        if WITH_SHARE:
            outputs[f"share {i}"] = run(vexa, ["share", "--favourite", str(i), "--author",
                                               "作者-1", "--remark", "攻会 a+b", "--dry-run",
                                               "--data-dir", data_dir])
    with sqlite3.connect(os.path.join(data_dir, "user.db")) as db:
        db.execute("delete from FavorMatch")
    return outputs


def list_outputs(vexa, dirs):
    """What the commands on the player's lists print in each folder, and the odd favourites."""
    outputs = {}
    for name, d in sorted(dirs.items()):
        for command in (["charms", "list"], ["charms", "list", "--json"], ["fixed", "list"],
                        ["excluded", "list", "--json"],
                        ["pieces", "--keyword", "雷", "--rarity", "5"]):
            outputs[name + ": " + " ".join(command)] = run(vexa, command + ["--data-dir", d])
    # Arguments the command line refuses: each refusal is an exception its parser throws and
    # catches by type.
    for command in (["foo"], ["search", "--weapon-slots", "9", "--skill", "x"],
                    ["search", "--bogus"], ["charms", "add", "--slots", "x"],
                    ["search", "--rank", "nope", "--skill", "x"], ["favourites", "show", "abc"]):
        outputs["refused: " + " ".join(command)] = run(vexa, command)
    for i, favourite in enumerate(ODD_FAVOURITES):
        add_favourite(os.path.join(dirs["plain"], "user.db"), f"odd {i}", *favourite)
    outputs["odd favourites"] = saved_build_outputs(vexa, dirs["plain"])
    return outputs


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


def save_found_builds(vexa, data_dir, where, request, search):
    """Saves the first and the last build found, each with its first plan, as the matching page
    does, and records what the commands on saved builds print for them."""
    if search["rc"] != 0:
        return {}
    results = json.loads(search["stdout"])["results"]
    if not results:
        return {}
    uses_charm = where == "charm" and "--no-charm" not in request
    weapon = int(request[request.index("--weapon-slots") + 1])
    sex = 0 if "--female" in request else 1
    occupation = 1 if "--gunner" in request else 0
    for n, result in enumerate({0: results[0], len(results) - 1: results[-1]}.values()):
        plans = result.get("plans") or [[]]
        proposal = "".join(f"{key}*{count};" for key, count in plans[0])
        add_favourite(os.path.join(data_dir, "user.db"), f"build {n}", result["equip"],
                      CHARM_IN_USE if uses_charm else NO_CHARM, weapon, sex, occupation, proposal)
    return saved_build_outputs(vexa, data_dir)


def record(args):
    vexa = os.path.abspath(args.vexa)
    catalogue = args.catalogue or os.path.join(os.path.dirname(vexa), "test.db")
    with tempfile.TemporaryDirectory() as root, open(args.out, "w", encoding="utf-8") as out:
        dirs = make_data_dirs(vexa, catalogue, root)
        skills = skill_names(vexa, dirs["plain"])
        out.write(json.dumps({"lists": list_outputs(vexa, dirs)}, ensure_ascii=False) + "\n")
        for i, (where, request) in enumerate(requests(skills, args.count, args.seed)):
            entry = {"request": request, "data": where}
            for mode, extra in (("json", ["--json"]), ("text", [])):
                entry[mode] = run(vexa, ["search", "--data-dir", dirs[where], "--plans",
                                         "--details", "--explain"] + extra + request)
            if args.all_searches:
                entry["defence"] = run(vexa, ["search", "--rank", "defence", "--json",
                                              "--data-dir", dirs[where]] + request)
                entry["extra"] = run(vexa, ["extra-skills", "--json", "--data-dir",
                                            dirs[where]] + request)
            entry["saved"] = save_found_builds(vexa, dirs[where], where, request, entry["json"])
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
    for line in left[1:]:
        run = json.loads(line)["json"]
        if run["rc"] == 0 and json.loads(run["stdout"])["results"]:
            found += 1
    print(f"{len(left)} requests, {found} with builds found, {len(differing)} differing")
    for i in differing[:5]:
        print(f"request {i}: {json.loads(left[i]).get('request', 'the lists and odd favourites')}")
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
    rec.add_argument("--all-searches", action="store_true",
                     help="also record 最高防御 (--rank defence) and 追加技能 (extra-skills)")
    rec.add_argument("--without-share", action="store_true",
                     help="leave out the share command's dry run")
    cmp = sub.add_parser("compare", help="compare two recordings")
    cmp.add_argument("a")
    cmp.add_argument("b")
    args = parser.parse_args()
    if args.command == "record" and args.without_share:
        global WITH_SHARE
        WITH_SHARE = False
    return record(args) if args.command == "record" else compare(args)


if __name__ == "__main__":
    sys.exit(main())
