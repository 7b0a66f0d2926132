#!/usr/bin/env python3
"""Compares the page verdicts of tarvel-check and the Nu HTML checker.

    bench/nu_compare.py TARVEL_JSON NU_JSON [--list N]

TARVEL_JSON is tarvel-check --no-links --format=json over the pages, NU_JSON
what vnu.jar --format json --errors-only printed over the same pages. A page
is invalid for tarvel-check when it has a message of level 0 to 2, for Nu
when it has an error. Prints the agreement and, for the pages where the two
differ, the kinds of difference: the message keys tarvel-check gave, or Nu's
first message with its quoted names folded, so that alike faults count as
one kind. Nu's findings about what the HTML5 check leaves out (ARIA roles
and states, CSS, microdata) are counted apart: a page whose only errors
are of that kind counts as valid for Nu in the second agreement figure.
"""
import argparse
import collections
import json
import os
import re
import urllib.parse

OUT_OF_SCOPE = re.compile(r"aria-|“role”|ARIA|CSS:|itemprop|itemscope|itemtype")


def tarvel_verdicts(path):
    with open(path, encoding="utf-8") as report:
        files = json.load(report)["files"]
    verdicts = {}
    for entry in files:
        if entry.get("kind") != 1:
            continue
        keys = sorted({m["key"] for m in entry["messages"] if m["level"] <= 2})
        verdicts[os.path.abspath(entry["path"])] = keys
    return verdicts


def nu_verdicts(path, pages):
    with open(path, encoding="utf-8") as report:
        messages = json.load(report)["messages"]
    verdicts = {page: [] for page in pages}
    for message in messages:
        if message.get("type") not in ("error", "non-document-error"):
            continue
        url = message.get("url", "")
        page = os.path.abspath(urllib.parse.unquote(url[len("file:"):])) if url.startswith("file:") else url
        verdicts.setdefault(page, []).append(message["message"])
    return verdicts


def fold(message):
    return re.sub(r"“[^”]*”", "“…”", message)


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("tarvel")
    parser.add_argument("nu")
    parser.add_argument("--list", type=int, default=40, help="differing pages to list")
    args = parser.parse_args()
    tarvel = tarvel_verdicts(args.tarvel)
    nu = nu_verdicts(args.nu, tarvel)
    pages = sorted(tarvel)
    in_scope = {p: [m for m in nu.get(p, []) if not OUT_OF_SCOPE.search(m)] for p in pages}
    agree_in_scope = sum(1 for page in pages if bool(tarvel[page]) == bool(in_scope[page]))
    agree = sum(1 for page in pages if bool(tarvel[page]) == bool(nu.get(page)))
    only_tarvel = [p for p in pages if tarvel[p] and not nu.get(p)]
    only_nu = [p for p in pages if not tarvel[p] and nu.get(p)]
    print(f"pages: {len(pages)}, verdicts agree: {agree} ({100.0 * agree / max(len(pages), 1):.1f} %)")
    print(f"verdicts agree when Nu's ARIA, CSS and microdata errors are left out: {agree_in_scope} "
          f"({100.0 * agree_in_scope / max(len(pages), 1):.1f} %)")
    print(f"invalid for both: {sum(1 for p in pages if tarvel[p] and nu.get(p))}, "
          f"valid for both: {sum(1 for p in pages if not tarvel[p] and not nu.get(p))}")
    print(f"errors only tarvel-check reports (on pages Nu finds valid): {len(only_tarvel)}")
    for kind, count in collections.Counter(k for p in only_tarvel for k in tarvel[p]).most_common():
        print(f"  {count:4d}  {kind}")
    print(f"errors only Nu reports (on pages tarvel-check finds valid): {len(only_nu)}")
    for kind, count in collections.Counter(fold(nu[p][0]) for p in only_nu).most_common():
        print(f"  {count:4d}  {kind}")
    if args.list:
        print("differing pages:")
        for page in (only_tarvel + only_nu)[: args.list]:
            said = tarvel[page] if tarvel[page] else [fold(m) for m in nu[page][:1]]
            print(f"  {os.path.basename(page)}: {'tarvel-check' if tarvel[page] else 'Nu'}: {', '.join(said)}")


if __name__ == "__main__":
    main()
