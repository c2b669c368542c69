#!/usr/bin/env python3
"""A benchmark catalogue where nothing dominates: one piece in eight carries two of five skill
systems (1 to 5) with flat, similar points that trade against slots, so the search's levels
stay wide (a five-skill search keeps thousands of records at its waist level).

The same size as a real catalogue: 270 pieces per part, 121 skill systems with four skills
each ("技能N初" at 6 points, "技能N" at 10, "技能N二" at 15, "技能N弱" at -10), 180
decorations. Not shipped to players; the build turns it into bench/wide/test.db for
search_bench. Usage: generate_wide_catalogue.py OUT_DIR
"""
import os
import random
import sys

# The shipped catalogue's generator writes the CSV files the importer reads.
sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "data"))
from generate_catalogue import EQUIP_HEADER, EQUIP_TABLES, write  # noqa: E402

TARGETS = [1, 2, 3, 4, 5]  # the systems of the benchmark's requests
SYSTEMS = 121
PIECES_PER_PART = 270
TARGET_EVERY = int(os.environ.get('TARGET_EVERY', '8'))  # one piece in this many carries targets
BUDGET = (int(os.environ.get('BUDGET_LOW', '4')), int(os.environ.get('BUDGET_HIGH', '5')))


def main():
    out_dir = sys.argv[1]
    os.makedirs(out_dir, exist_ok=True)
    rng = random.Random(20261215)
    systems = [(i, f"系统{i}", f"s{i}") for i in range(1, SYSTEMS + 1)]
    skills = []
    for sid, name, key in systems:
        skills.append((f"技能{sid}初", sid, 6, f"j{sid}c"))
        skills.append((f"技能{sid}", sid, 10, f"j{sid}"))
        skills.append((f"技能{sid}二", sid, 15, f"j{sid}e"))
        skills.append((f"技能{sid}弱", sid, -10, f"j{sid}r"))
    for part, table in enumerate(EQUIP_TABLES):
        rows = []
        for pid in range(1, PIECES_PER_PART + 1):
            if pid % TARGET_EVERY != 0:
                # Others' pieces: systems the benchmark does not ask for.
                chosen = rng.sample(range(6, SYSTEMS + 1), 2)
                points = [rng.randint(1, 4) for _ in chosen]
                slots = rng.randint(0, 3)
            else:
                # Two or three of the five target systems; points and slots add up to a budget,
                # so more of one means less of another and nothing dominates.
                chosen = rng.sample(TARGETS, 2)
                budget = rng.randint(*BUDGET)
                slots = rng.randint(0, min(3, budget - 2))
                left = budget - slots
                points = []
                for i in range(len(chosen)):
                    remaining = len(chosen) - i - 1
                    p = left - remaining if remaining == 0 else rng.randint(1, max(1, left - remaining))
                    points.append(max(1, p))
                    left -= points[-1]
            ids = chosen + [0] * (5 - len(chosen))
            pts = points + [0] * (5 - len(points))
            rows.append([pid, f"宽{part}-{pid}", rng.randint(1, 7), slots] + ids + pts
                        + [rng.randint(5, 30), rng.randint(40, 90)]
                        + [rng.randint(-3, 3) for _ in range(5)]
                        + [1, 0, 0, 0, 1, 0, 0, 0] + [0, 0])
        write(out_dir, table, EQUIP_HEADER, rows)
    decos = []
    did = 1
    for sid in range(1, SYSTEMS + 1):
        decos.append((did, f"珠{sid}【1】", 1, sid, 1, 0, 0))
        decos.append((did + 1, f"珠{sid}【2】", 2, sid, 3, (sid % SYSTEMS) + 1, -1))
        did += 2
        if did > 229:
            break
    write(out_dir, "Skill", ["Name", "SkillRankID", "SkillRankPoint", "KeyWord"], skills)
    write(out_dir, "SkillRank", ["ID", "Name", "KeyWord"], systems)
    write(out_dir, "Deco", ["ID", "Name", "SlotNum", "SkillRankID1", "SkillRankPoint1",
                            "SkillRankID2", "SkillRankPoint2"], decos[:180])
    write(out_dir, "DefStoneLevel", ["ID", "Name"], [(1, "王者护石")])
    write(out_dir, "Material", ["ID", "Name"], [(1, "矿石")])


if __name__ == "__main__":
    main()
