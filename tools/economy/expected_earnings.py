#!/usr/bin/env python3
"""Expected earnings per picture and pictures to each cash-out target of an economy file.

Replays the reward events of one picture, as the self-player measures them, through the
economy's pop rules (rate and interval gates), cash bands and coin rules, for many players
who collect every reward offered, and prints per-picture means and the pictures needed to
reach each store item's value.

  tools/economy/expected_earnings.py [server/economy.json] [--players N] [--pictures N]

Events of one picture (from `--autoplay` runs of the shipped game, see docs/economy.md):
PayPal cash-piece requests 8..12 (pieces and flying gifts), Amazon 1..4, then the nine
reward boxes (6 "ChestPP", 3 "ChestAm", shown in place) and the boxes' final "OpenPP1".
The device's first PayPal and Amazon pieces send "FreePP" / "FreeAm" instead.
"""
import json
import random
import statistics
import sys


def bands(rule):
    return [tuple(float(x) for x in b) for b in rule["cash_rule"]["params"]]


def band_for(bs, total):
    pick = bs[0]
    for b in bs[1:]:
        if b[0] > total:
            break
        pick = b
    return pick


class Gate:
    def __init__(self, rule):
        self.kind = rule["name"]
        self.param = int(rule["param"])
        self.cool = 0

    def passes(self, rng):
        if self.kind == "event_with_rate":
            return rng.randrange(100) < self.param
        if self.kind == "event_with_interval":
            ok = self.cool == 0
            self.cool = self.param if ok else max(0, self.cool - 1)
            return ok
        return True  # cool-down gates are not used by the picture's events


class Currency:
    def __init__(self, entry):
        self.bands = bands(entry)
        self.rules = {r["event"]: r for r in entry["pop_rules"] if "event" in r}
        self.gates = {e: Gate(r) for e, r in self.rules.items()}
        self.total = 0.0

    def event(self, name, rng):
        """Amount booked for one request of `name` (0 when refused), and whether a panel showed."""
        rule = self.rules.get(name)
        if rule is None or not self.gates[name].passes(rng):
            return 0.0, False
        _, lo, hi = band_for(self.bands, self.total)
        if rule.get("coin_rule_name") == "fixed_coin":
            v = float(rule["coin_num"])
            if v >= hi:
                return 0.0, False
        else:
            v = rng.uniform(lo, hi)
        self.total += v
        return v, rule["pick_condition"] != "nopop"


def picture(cur, first, rng):
    reqs = ["PP"] * rng.randint(8, 12) + ["AM"] * rng.randint(1, 4)
    rng.shuffle(reqs)
    earned = {"coin": 0.0, "Amazon": 0.0}
    panels = 0
    seen_pp = seen_am = not first
    for r in reqs:
        if r == "PP":
            ev, c = ("PPPuzzle" if seen_pp else "FreePP"), "coin"
            seen_pp = True
        else:
            ev, c = ("AmPuzzle" if seen_am else "FreeAm"), "Amazon"
            seen_am = True
        v, shown = cur[c].event(ev, rng)
        earned[c] += v
        panels += shown
    for ev, c in [("ChestPP", "coin")] * 6 + [("ChestAm", "Amazon")] * 3 + [("OpenPP1", "coin")]:
        v, shown = cur[c].event(ev, rng)
        earned[c] += v
        panels += shown
    return earned, panels


def main():
    args = sys.argv[1:]
    path = "server/economy.json"
    players, pictures = 4000, 60
    while args:
        a = args.pop(0)
        if a == "--players":
            players = int(args.pop(0))
        elif a == "--pictures":
            pictures = int(args.pop(0))
        else:
            path = a
    doc = json.load(open(path))
    entries = {e["currency"]: e for e in doc["mulit_currency"]}
    items = [(e["currency"], i["item_name"], float(i["value"]), i.get("item_conditions", []))
             for e in doc["mulit_currency"] if e["currency"] in ("coin", "Amazon") for i in e["item_configs"]]
    rng = random.Random(1)
    per_pic = [{"coin": [], "Amazon": [], "panels": []} for _ in range(pictures)]
    reach = {name: [] for _, name, _, _ in items}
    for _ in range(players):
        cur = {c: Currency(entries[c]) for c in ("coin", "Amazon")}
        done = {}
        for p in range(pictures):
            earned, panels = picture(cur, p == 0, rng)
            per_pic[p]["coin"].append(earned["coin"])
            per_pic[p]["Amazon"].append(earned["Amazon"])
            per_pic[p]["panels"].append(panels)
            for c, name, value, _ in items:
                if name not in done and cur[c].total >= value:
                    done[name] = p + 1
        for _, name, _, _ in items:
            reach[name].append(done.get(name, pictures + 1))
    print(f"{path}: {players} players collecting every reward offered")
    print("picture  coin earned  Amazon earned  collect panels")
    for p in list(range(8)) + [9, 14, 19, 29]:
        if p >= pictures:
            break
        d = per_pic[p]
        print(f"{p + 1:7d}  {statistics.mean(d['coin']):11.2f}  {statistics.mean(d['Amazon']):13.2f}  "
              f"{statistics.mean(d['panels']):14.2f}")
    print("target        value  pictures to the value (median, 10th-90th percentile)  other conditions")
    for c, name, value, conds in items:
        r = sorted(reach[name])
        q = lambda f: r[min(len(r) - 1, int(f * len(r)))]
        more = ", ".join(f"{k['name']} {k['op']} {k['param']}" for k in conds) or "none"
        shown = lambda v: f">{pictures}" if v > pictures else str(v)
        print(f"{name:12s} {value:6.0f}  {shown(q(0.5)):>6s} ({shown(q(0.1))}-{shown(q(0.9))})  {more}")


if __name__ == "__main__":
    main()
