#!/usr/bin/env python3
"""Compares the page verdicts of tarvel-check with those of OpenSP, run as
the W3C markup validator runs it, over the HTML 4.0, HTML 4.01, XHTML 1.0 and
DOCTYPE-less pages of a corpus (built by corpus.sh; MANIFEST.tsv lists its
pages). A verdict is whether a page has an error: for Tarvel a message of
level 0 to 2 (links are not checked), for OpenSP an exit status other than 0.

    opensp_agreement.py TARVEL_CHECK CORPUS [--strict] [--jobs N] [--diff FILE]

Prints the agreement, the pages each side alone rejects, by kind of page,
and the wall time of both. OpenSP runs once per page under `unshare -n`;
Debian's opensp is installed when onsgmls is missing.
"""

import argparse
import concurrent.futures
import json
import os
import shutil
import subprocess
import sys
import tempfile
import time

CATALOG_DIR = "/usr/share/xml/w3c-sgml-lib/schema/dtd"
IN_SCOPE = ("html40-", "html401-", "xhtml10-", "none")
ENCODINGS = {"utf-8": "UTF-8", "iso-8859-1": "ISO-8859-1", "us-ascii": "ISO-8859-1",
             "shift_jis": "Shift_JIS", "euc-jp": "EUC-JP", "-": "UTF-8"}
TRANSITIONAL = ('<!DOCTYPE HTML PUBLIC "-//W3C//DTD HTML 4.01 Transitional//EN" '
                '"http://www.w3.org/TR/html4/loose.dtd">')


def ensure_opensp():
    if shutil.which("onsgmls"):
        return
    sudo = [] if os.geteuid() == 0 else ["sudo"]
    env = dict(os.environ, DEBIAN_FRONTEND="noninteractive")
    subprocess.run(sudo + ["apt-get", "install", "-y", "-qq", "opensp", "w3c-sgml-lib"],
                   check=True, env=env, stdout=subprocess.DEVNULL)


def pages(corpus):
    with open(os.path.join(corpus, "MANIFEST.tsv"), encoding="utf-8") as f:
        rows = [line.rstrip("\n").split("\t") for line in f][1:]
    return [(path, doctype, charset) for path, _, doctype, _, charset, _ in rows
            if doctype.startswith(IN_SCOPE)]


def opensp_rejects(corpus, page, scratch):
    path, doctype, charset = page
    xml = doctype.startswith("xhtml")
    files = [os.path.join(corpus, path)]
    encoding = ENCODINGS.get(charset, "UTF-8")
    if charset == "iso-2022-jp":
        converted = os.path.join(scratch, path.replace("/", "_"))
        with open(files[0], "rb") as f, open(converted, "wb") as out:
            subprocess.run(["iconv", "-f", "ISO-2022-JP", "-t", "UTF-8"], stdin=f, stdout=out)
        files, encoding = [converted], "UTF-8"
    if doctype == "none":
        files.insert(0, os.path.join(scratch, "doctype"))
    command = ["unshare", "-n", "onsgmls", "-s", "-E0", "-wvalid", "-wnon-sgml-char-ref",
               "-wno-duplicate", "-c", os.path.join(CATALOG_DIR, "xml.soc" if xml else "sgml.soc")]
    if xml:
        command.append("-wxml")
    env = dict(os.environ, SP_CHARSET_FIXED="YES", SP_ENCODING=encoding)
    done = subprocess.run(command + files, env=env, stdout=subprocess.DEVNULL,
                          stderr=subprocess.PIPE)
    errors = [line for line in done.stderr.decode("utf-8", "replace").splitlines()
              if ":E:" in line]
    return path, done.returncode != 0, errors[:3]


def tarvel_verdicts(tarvel, corpus, strict, jobs):
    command = [tarvel, "--format=json", "--no-links", "--jobs", str(jobs), "."]
    if strict:
        command.insert(1, "--strict")
    started = time.monotonic()
    done = subprocess.run(command, cwd=corpus, stdout=subprocess.PIPE,
                          stderr=subprocess.DEVNULL)
    seconds = time.monotonic() - started
    report = json.loads(done.stdout)
    files = report["files"] if isinstance(report, dict) else report
    verdicts = {}
    for entry in files:
        if entry.get("kind") != 1:
            continue
        codes = [m["code"] for m in entry.get("messages", []) if m["level"] <= 2]
        full = os.path.normpath(os.path.join(os.path.abspath(corpus), entry["path"]))
        verdicts[os.path.relpath(full, os.path.abspath(corpus))] = codes
    return verdicts, seconds


def main():
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("tarvel_check")
    parser.add_argument("corpus")
    parser.add_argument("--strict", action="store_true")
    parser.add_argument("--jobs", type=int, default=os.cpu_count() or 1)
    parser.add_argument("--diff", help="write the pages the two disagree on to this file")
    args = parser.parse_args()
    ensure_opensp()
    in_scope = pages(args.corpus)

    verdicts, tarvel_seconds = tarvel_verdicts(os.path.abspath(args.tarvel_check), args.corpus,
                                               args.strict, args.jobs)
    with tempfile.TemporaryDirectory() as scratch:
        with open(os.path.join(scratch, "doctype"), "w") as f:
            f.write(TRANSITIONAL)  # no final newline: the page's lines keep their numbers
        started = time.monotonic()
        with concurrent.futures.ThreadPoolExecutor(args.jobs) as pool:
            opensp = {path: (rejects, errors) for path, rejects, errors in
                      pool.map(lambda p: opensp_rejects(args.corpus, p, scratch), in_scope)}
        opensp_seconds = time.monotonic() - started

    agree, only_tarvel, only_opensp = 0, [], []
    for path, doctype, _ in in_scope:
        tarvel_rejects = bool(verdicts.get(os.path.normpath(path), []))
        opensp_rejects_page, errors = opensp[path]
        if tarvel_rejects == opensp_rejects_page:
            agree += 1
        elif tarvel_rejects:
            only_tarvel.append((path, doctype, verdicts[os.path.normpath(path)][:5]))
        else:
            only_opensp.append((path, doctype, errors))
    total = len(in_scope)
    mode = "strict" if args.strict else "default"
    print("pages: %d  agreement (%s): %d = %.2f %%" % (total, mode, agree, 100.0 * agree / total))
    print("rejected by Tarvel alone: %d  by OpenSP alone: %d" % (len(only_tarvel), len(only_opensp)))
    print("time, %d jobs: tarvel-check %.2f s (one process), OpenSP %.2f s (one process a page)"
          % (args.jobs, tarvel_seconds, opensp_seconds))
    if args.diff:
        with open(args.diff, "w", encoding="utf-8") as out:
            for path, doctype, codes in only_tarvel:
                out.write("tarvel\t%s\t%s\t%s\n" % (doctype, path, codes))
            for path, doctype, errors in only_opensp:
                out.write("opensp\t%s\t%s\t%s\n" % (doctype, path, " | ".join(errors)))


if __name__ == "__main__":
    sys.exit(main())
