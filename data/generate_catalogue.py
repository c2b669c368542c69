#!/usr/bin/env python3
"""Produces the first version of the shipped catalogue as CSV files.

The committed CSV files under data/catalogue are the source of truth; this script only made
their first version and is kept to show how the numbers were chosen. Running it again
overwrites any hand edits.

    python3 data/generate_catalogue.py data/catalogue
"""
import csv
import os
import random
import sys

rng = random.Random(2026)

# Skill systems: (name, pinyin initials, kind). kind: 'blade', 'gun', 'any' (armour themes pick
# from these) or 'util' (minor systems that decorations and a few pieces carry).
SYSTEMS = [
    ("攻击", "gj", "any"), ("防御", "fy", "any"), ("体力", "tl", "any"), ("耐力", "nl", "any"),
    ("斩味", "zw", "blade"), ("会心", "hx", "any"), ("达人", "dr", "any"), ("痛击", "tj", "any"),
    ("属性攻击", "sxgj", "any"), ("火属性攻击", "hsxgj", "any"), ("水属性攻击", "ssxgj", "any"),
    ("冰属性攻击", "bsxgj", "any"), ("雷属性攻击", "lsxgj", "any"), ("龙属性攻击", "lsxgj", "any"),
    ("特殊攻击", "tsgj", "any"), ("耐火", "nh", "any"), ("耐水", "ns", "any"), ("耐冰", "nb", "any"),
    ("耐雷", "nl", "any"), ("耐龙", "nl", "any"), ("耐毒", "nd", "util"), ("耐麻痹", "nmb", "util"),
    ("耐睡眠", "nsm", "util"), ("耐眩晕", "nxy", "util"), ("耐震", "nz", "util"),
    ("听觉保护", "tjbh", "any"), ("风压", "fy", "any"), ("耐寒", "nh", "util"),
    ("耐暑", "ns", "util"), ("回复速度", "hfsd", "any"), ("回复量", "hfl", "any"),
    ("加护", "jh", "any"), ("剑术", "js", "blade"), ("研磨术", "yms", "blade"),
    ("拔刀", "bd", "blade"), ("收刀", "sd", "blade"), ("装填速度", "ztsd", "gun"),
    ("装填数", "zts", "gun"), ("后坐力", "hzl", "gun"), ("精密射击", "jmsj", "gun"),
    ("通常弹", "tcd", "gun"), ("贯通弹", "gtd", "gun"), ("散弹", "sd", "gun"),
    ("扩散弹", "ksd", "gun"), ("连射", "ls", "gun"), ("速射", "ss", "gun"),
    ("弓术", "gs", "gun"), ("采集", "cj", "util"), ("高速采集", "gscj", "util"),
    ("搬运", "by", "util"), ("气配", "qp", "util"), ("千里眼", "qly", "util"),
    ("地图", "dt", "util"), ("捕获", "bh", "util"), ("剥取", "bq", "util"),
    ("幸运", "xy", "util"), ("食欲", "sy", "util"), ("广域", "gy", "any"),
    ("爆弹", "bd", "util"), ("调合成功率", "thcgl", "util"), ("调合数", "ths", "util"),
    ("炮术", "ps", "any"), ("狩猎笛", "sld", "util"), ("气绝", "qj", "any"),
    ("怒", "n", "any"), ("逆境", "nj", "any"), ("根性", "gx", "any"), ("无伤", "ws", "any"),
    ("挑战者", "tzz", "any"), ("斗魂", "dh", "any"), ("底力", "dl", "any"),
    ("回避性能", "hbxn", "any"), ("回避距离", "hbjl", "any"), ("防御性能", "fyxn", "blade"),
    ("自动防御", "zdfy", "blade"), ("体术", "ts", "any"), ("气力回复", "qlhf", "any"),
    ("刀匠", "dj", "blade"), ("匠", "j", "blade"), ("巧手", "qs", "any"), ("打击", "dj", "blade"),
    ("冷静", "lj", "any"), ("看破", "kp", "any"), ("弱点特效", "rdtx", "any"),
    ("集中", "jz", "any"), ("心眼", "xy", "blade"), ("耳塞", "es", "util"),
    ("属性耐性", "sxnx", "any"), ("状态耐性", "ztnx", "any"), ("毒瓶追加", "dpzj", "gun"),
    ("麻痹瓶追加", "mbpzj", "gun"), ("睡眠瓶追加", "smpzj", "gun"), ("强击瓶追加", "qjpzj", "gun"),
    ("接击瓶追加", "jjpzj", "gun"), ("减气瓶追加", "jqpzj", "gun"), ("爆破瓶追加", "bppzj", "gun"),
    ("状态攻击", "ztgj", "any"), ("毒属性", "dsx", "any"),
    # ID 100 is the body-doubling marker, inserted below.
    ("麻痹属性", "mbsx", "any"), ("睡眠属性", "smsx", "any"), ("爆破属性", "bpsx", "any"),
    ("采掘", "cj", "util"), ("钓鱼", "dy", "util"), ("运气", "yq", "util"),
    ("护石", "hs", "util"), ("潜伏", "qf", "any"), ("挑衅", "tx", "any"),
    ("霸体", "bt", "blade"), ("连击", "lj", "blade"), ("蓄力", "xl", "any"),
    ("跳跃", "ty", "any"), ("骑乘", "qc", "any"), ("破坏王", "phw", "any"),
    ("龙封力", "lfl", "any"), ("剑气", "jq", "blade"), ("弹药节约", "dyjy", "gun"),
    ("火耐性", "hnx", "util"), ("夜战", "yz", "any"), ("胆识", "ds", "any"),
]
MARKER = ("胴系统倍化", "dxtbh")

systems = []  # (id, name, keyword, kind)
next_id = 1
for name, kw, kind in SYSTEMS:
    if next_id == 100:
        systems.append((100, MARKER[0], MARKER[1], "marker"))
        next_id += 1
    systems.append((next_id, name, kw, kind))
    next_id += 1
assert next_id < 150

ordinary = [s for s in systems if s[3] != "marker"]
by_kind = {k: [s for s in ordinary if s[3] == k] for k in ("blade", "gun", "any", "util")}

# Skills.
skills = []
for sid, name, kw, kind in ordinary:
    skills.append((name + "强化", sid, 10, kw + "qh"))
    skills.append((name + "高级强化", sid, 15, kw + "gjqh"))
    if kind != "util" or rng.random() < 0.3:
        skills.append((name + "极限强化", sid, 20, kw + "jxqh"))
    if rng.random() < 0.55:
        skills.append((name + "弱化", sid, -10, kw + "rh"))
        if rng.random() < 0.5:
            skills.append((name + "严重弱化", sid, -15, kw + "yzrh"))

# Decorations.
decos = []
deco_id = 1
for sid, name, kw, kind in ordinary:
    sizes = [1] if kind == "util" else ([1, 2, 3] if rng.random() < 0.35 else [1, 2])
    for size in sizes:
        if deco_id >= 200:
            break
        gain = {1: rng.choice([1, 1, 2]), 2: rng.choice([3, 3, 4]), 3: rng.choice([5, 6])}[size]
        second, loss = 0, 0
        if rng.random() < 0.8:
            other = rng.choice(ordinary)
            while other[0] == sid:
                other = rng.choice(ordinary)
            second = other[0]
            loss = -rng.choice([1, 1, 2]) if size < 3 else -rng.choice([2, 3])
        decos.append((deco_id, f"{name}珠【{size}】", size, sid, gain, second, loss))
        deco_id += 1

grades = ["兵士护石", "骑士护石", "城塞护石", "女王护石", "王者护石", "龙之护石", "古代护石",
          "天之护石", "神之护石", "炎之护石"]

MONSTERS = ["雷狼", "炎鸟", "冰牙", "岩龟", "毒蛛", "铁甲", "风翼", "影狐", "赤熊", "苍鹰",
            "金狮", "银狼", "碧蛇", "紫蝎", "玄龟", "白虎", "青鸾", "火蜥", "水蛟", "雪狮",
            "沙鳄", "岚鹿", "夜枭", "霜鹤", "灼蛾", "雷鲸", "熔岩", "古木", "晶石", "钢骨",
            "骸骨", "猎人", "见习", "巡林", "铁骑", "苍穹", "星辰", "月影", "日轮",
            "天狗", "鬼角", "龙鳞", "古龙", "神威", "霸王"]
ARENA = ["斗技", "角斗", "擂台", "试炼", "演武", "竞速", "团战", "镇守", "封印"]
MATERIAL_KINDS = ["的甲壳", "的鳞片", "之爪", "的宝玉"]
ORES = ["铁矿石", "大地结晶", "冰结晶", "燕雀石", "灵铜矿", "碎龙骨", "上龙骨", "坚龙骨",
        "古龙骨", "星辰碎片", "黑曜石", "鸟龙玉", "雷光虫", "光虫", "硬甲虫", "兽人币",
        "竞技场徽章", "演武勋章", "试炼证书", "封印石"]

materials = []
for m in MONSTERS:
    for k in MATERIAL_KINDS:
        materials.append(m + k)
materials += ORES
materials = materials[:200]
material_ids = {name: i + 1 for i, name in enumerate(materials)}

SUFFIX = {
    # blade, gunner, blade upgraded, gunner upgraded, common
    0: ["头盔", "头巾", "头盔改", "头巾改", "面具"],
    1: ["铠甲", "护衣", "铠甲改", "护衣改", "外套"],
    2: ["腕甲", "护手", "腕甲改", "护手改", "手套"],
    3: ["腰甲", "腰带", "腰甲改", "腰带改", "腰环"],
    4: ["护腿", "绑腿", "护腿改", "绑腿改", "长靴"],
}
VARIANT_OCC = [1, 2, 1, 2, 0]

FEMALE_SETS = {"青鸾", "月影", "霜鹤", "星辰"}
MALE_SETS = {"霸王", "铁骑", "赤熊"}


def make_theme(tier):
    blade = rng.sample(by_kind["blade"] + by_kind["any"], 3)
    gun = rng.sample(by_kind["gun"] + by_kind["any"], 3)
    neg = rng.choice(ordinary)
    util = rng.choice(by_kind["util"])
    return {"blade": blade, "gun": gun, "neg": neg, "util": util, "tier": tier}


def piece_row(part, pid, set_name, variant, theme, arena):
    occ = VARIANT_OCC[variant]
    upgraded = variant in (2, 3)
    rarity = min(7, theme["tier"] + (1 if upgraded else 0))
    mains = theme["gun"] if occ == 2 else theme["blade"]
    if occ == 0:
        mains = [theme["blade"][0], theme["gun"][0], theme["util"]]
    pts = {}
    count = rng.choice([1, 2, 2, 3])
    for s in mains[:count]:
        base = rng.randint(1, 3) + (rarity - 1) // 2
        pts[s[0]] = min(6, base + (1 if upgraded else 0))
    if rng.random() < 0.7:
        pts[theme["neg"][0]] = -rng.randint(1, 3)
    if rng.random() < 0.35:
        pts[theme["util"][0]] = rng.randint(1, 3)
    while len(pts) < 2:
        s = rng.choice(ordinary)
        pts.setdefault(s[0], rng.randint(1, 2))
    items = list(pts.items())[:5]
    slots = rng.choices([0, 1, 2, 3], weights=[3, 4, 3, 1 + rarity // 3])[0]
    odef = 2 + rarity * 6 + rng.randint(0, 5)
    fdef = odef + rarity * 8 + rng.randint(0, 10)
    res = [rng.randint(-4, 4) for _ in range(5)]
    mats = rng.sample(materials[:184], rng.randint(2, 4))
    sex = 2 if set_name in FEMALE_SETS else (1 if set_name in MALE_SETS else 0)
    name = set_name + SUFFIX[part][variant]
    if arena:
        name = set_name + "·" + SUFFIX[part][variant]
    row = {"ID": pid, "Name": name, "RareLevel": rarity, "SlotNum": slots}
    for j in range(5):
        sid, p = items[j] if j < len(items) else (0, 0)
        row[f"SkillRankID{j + 1}"] = sid
        row[f"SkillRankPoint{j + 1}"] = p
    row.update({"OriginDef": odef, "FinalDef": fdef, "ResFire": res[0], "ResWater": res[1],
                "ResIce": res[2], "ResBold": res[3], "ResDragon": res[4]})
    for j in range(4):
        row[f"MaterialID{j + 1}"] = material_ids[mats[j]] if j < len(mats) else 0
        row[f"MaterialNum{j + 1}"] = rng.randint(1, 6) if j < len(mats) else 0
    row["Occupatant"] = occ
    row["UseSex"] = sex
    return row


themes = {m: make_theme(1 + i * 7 // len(MONSTERS)) for i, m in enumerate(MONSTERS)}
arena_themes = {a: make_theme(rng.randint(3, 6)) for a in ARENA}

EQUIP_TABLES = ["Equip_Head", "Equip_Body", "Equip_Arm", "Equip_Wst", "Equip_Leg"]
equip_rows = {}
for part in range(5):
    rows = []
    pid = 1
    for m in MONSTERS:
        for v in range(5):
            rows.append(piece_row(part, pid, m, v, themes[m], False))
            pid += 1
    assert pid == 226
    # Body-doubling pieces: the marker, slots and nothing else of note.
    if part != 1:
        doubler_names = ["修罗", "阿修罗", "天罗", "地煞"]
        for k, dn in enumerate(doubler_names):
            row = piece_row(part, pid, dn, 4, themes[MONSTERS[10 + k * 9]], False)
            row["Name"] = dn + SUFFIX[part][4]
            row["RareLevel"] = 3 + k
            row["SlotNum"] = [1, 2, 3, 2][k]
            row["SkillRankID1"], row["SkillRankPoint1"] = 100, 1
            for j in range(2, 6):
                row[f"SkillRankID{j}"] = 0
                row[f"SkillRankPoint{j}"] = 0
            if k == 3:
                row["SkillRankID2"], row["SkillRankPoint2"] = rng.choice(ordinary)[0], -1
            rows.append(row)
            pid += 1
    # Arena pieces take IDs 231 and above (only the head's are left out by the arena rule).
    pid = 231
    for a in ARENA:
        for v in range(5):
            rows.append(piece_row(part, pid, a, v, arena_themes[a], True))
            pid += 1
    equip_rows[part] = rows


EQUIP_HEADER = (["ID", "Name", "RareLevel", "SlotNum"]
                + [f"SkillRankID{j}" for j in range(1, 6)]
                + [f"SkillRankPoint{j}" for j in range(1, 6)]
                + ["OriginDef", "FinalDef", "ResFire", "ResWater", "ResIce", "ResBold", "ResDragon"]
                + [f"MaterialID{j}" for j in range(1, 5)]
                + [f"MaterialNum{j}" for j in range(1, 5)]
                + ["Occupatant", "UseSex"])


def write(out_dir, table, header, rows):
    with open(os.path.join(out_dir, table + ".csv"), "w", newline="", encoding="utf-8") as f:
        w = csv.writer(f, lineterminator="\n")
        w.writerow(header)
        for r in rows:
            w.writerow([r[h] for h in header] if isinstance(r, dict) else r)


def main():
    out_dir = sys.argv[1] if len(sys.argv) > 1 else os.path.join(os.path.dirname(__file__), "catalogue")
    os.makedirs(out_dir, exist_ok=True)
    for part, table in enumerate(EQUIP_TABLES):
        write(out_dir, table, EQUIP_HEADER, equip_rows[part])
    write(out_dir, "Skill", ["Name", "SkillRankID", "SkillRankPoint", "KeyWord"], skills)
    write(out_dir, "SkillRank", ["ID", "Name", "KeyWord"], [(s[0], s[1], s[2]) for s in systems])
    write(out_dir, "Deco", ["ID", "Name", "SlotNum", "SkillRankID1", "SkillRankPoint1",
                            "SkillRankID2", "SkillRankPoint2"], decos)
    write(out_dir, "DefStoneLevel", ["ID", "Name"], [(i + 1, g) for i, g in enumerate(grades)])
    write(out_dir, "Material", ["ID", "Name"], [(i + 1, m) for i, m in enumerate(materials)])
    print(f"systems {len(systems)}, skills {len(skills)}, decos {len(decos)}, "
          f"pieces per part {[len(equip_rows[p]) for p in range(5)]}, materials {len(materials)}")


if __name__ == "__main__":
    main()
