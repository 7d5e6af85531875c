#!/usr/bin/env python3
"""Scores `billprint recognize --jsonl` on order texts with expected fields
(make_varied_order_texts.py, data/order_texts*.jsonl).

    score_order_texts.py BILLPRINT SET.jsonl [--quiet] [--by-kind]

--quiet prints the figures only, never a text or a field: use it on a
held-out set so that no rule is fitted to what it holds.
"""
import argparse
import collections
import json
import subprocess
import sys

FIELDS = ["name", "mobile", "phone", "province", "city", "district", "street", "postcode", "company", "country"]


def main():
    ap = argparse.ArgumentParser()
    ap.add_argument("billprint")
    ap.add_argument("set")
    ap.add_argument("--quiet", action="store_true")
    ap.add_argument("--by-kind", action="store_true")
    a = ap.parse_args()
    rows = [json.loads(l) for l in open(a.set, encoding="utf-8") if l.strip()]
    feed = "".join(json.dumps({"id": i, "text": r["text"]}, ensure_ascii=False) + "\n" for i, r in enumerate(rows))
    out = subprocess.run([a.billprint, "recognize", "--jsonl"], input=feed.encode(), capture_output=True, check=True)
    got = {}
    for line in out.stdout.decode().splitlines():
        o = json.loads(line)
        got[o["id"]] = o["fields"]
    fields = right = texts = texts_right = 0
    per_field = collections.Counter()
    per_kind = collections.defaultdict(lambda: [0, 0])
    for i, r in enumerate(rows):
        g = got.get(i, {})
        ok = True
        for f in FIELDS:
            w = r["fields"].get(f, "")
            fields += 1
            if g.get(f, "") == w:
                right += 1
            else:
                ok = False
                per_field[f] += 1
                if not a.quiet:
                    print("%s %s: want %r got %r" % (r["id"], f, w, g.get(f, "")))
        texts += 1
        texts_right += ok
        k = per_kind[r.get("kind", "")]
        k[0] += 1
        k[1] += ok
        if not ok and not a.quiet:
            print("   text: %r" % r["text"])
    print("fields right: %d/%d (%.2f %%), texts right: %d/%d (%.1f %%)" %
          (right, fields, 100.0 * right / max(1, fields), texts_right, texts, 100.0 * texts_right / max(1, texts)))
    print("wrong per field: " + ", ".join("%s %d" % (f, per_field[f]) for f in FIELDS if per_field[f]))
    if a.by_kind:
        print("texts right per kind: " + ", ".join("%s %d/%d" % (k, v[1], v[0]) for k, v in sorted(per_kind.items())))


if __name__ == "__main__":
    sys.exit(main())
