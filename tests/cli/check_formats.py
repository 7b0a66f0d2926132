#!/usr/bin/env python3
"""Runs tarvel-check in every output format on a small site and reads each
report back as its consumers do: the XML formats with an XML parser, SARIF
against the SARIF 2.1.0 schema, gnu lines by the pattern editors use.

    check_formats.py CHECKER SCHEMA

The site has an error, warnings, notices, a broken link and a page whose
file name holds a control byte, markup characters and a byte that is not
UTF-8, which every format must still render as a valid document.
"""
import json
import os
import re
import subprocess
import sys
import tempfile
import xml.etree.ElementTree as ET
from html.parser import HTMLParser

import jsonschema

STRICT = b'<!DOCTYPE HTML PUBLIC "-//W3C//DTD HTML 4.01//EN" "http://www.w3.org/TR/html4/strict.dtd">\n'
XHTML = (b'<!DOCTYPE html PUBLIC "-//W3C//DTD XHTML 1.0 Strict//EN" '
         b'"http://www.w3.org/TR/xhtml1/DTD/xhtml1-strict.dtd">\n')
PAGES = {
    b"index.html": STRICT + b'<title>i</title><p><a href="gone.html">x</a> \xe6\x97\xa5<font>y</font></p>\n',
    b"warning.html": XHTML + b'<html xmlns="http://www.w3.org/1999/xhtml"><head><title>w</title></head>'
                             b'<body><p>a<br/>b</p></body></html>\n',
    b"notice.html": b"<title>n</title><p>n</p>\n",
    b"clean.html": STRICT + b"<title>c</title><p>c</p>\n",
    b"odd\x01<&\xff.html": STRICT + b"<title>o</title><p><b>o</p>\n",
}

# Vim's errorformat %f:%l:%c: %t%*[^:]: %m, and the gnu rule of Emacs's
# compilation mode, reduced to what a line of ours must match.
VIM_PATTERN = re.compile(rb"^(?P<file>.+?):(?P<line>\d+):(?P<column>\d+): (?P<type>[ewn])[^:]*: (?P<text>.*)$")
EMACS_PATTERN = re.compile(rb"^(?P<file>[^\n:]+):(?P<line>[0-9]+):(?P<column>[0-9]+): "
                           rb"(?:(?P<warning>warning|note)|error): ")
TEXT_PATTERN = re.compile(rb"^(.+):(\d+):(\d+): (\d+) (.*)$")

failures = []


class HtmlReport(HTMLParser):
    """The HTML report's summary, its pages with their counts and messages,
    the counts per key, and whether any markup came from a page's text."""

    def __init__(self):
        super().__init__()
        self.summary, self.pages, self.keys, self.tags = None, [], {}, set()
        self._cells, self._in_cell, self._counts_row = None, False, None

    def handle_starttag(self, tag, attrs):
        attrs = dict(attrs)
        self.tags.add(tag)
        if tag == "p" and attrs.get("id") == "summary":
            self.summary = attrs
        elif tag == "section":
            self.pages.append({**attrs, "messages": []})
        elif tag == "tr" and "message" in attrs.get("class", "").split():
            self._cells = []
        elif tag == "tr" and "data-key" in attrs:
            self._counts_row, self._cells = attrs["data-key"], []
        elif tag == "td" and self._cells is not None:
            self._in_cell = True
            self._cells.append("")

    def handle_endtag(self, tag):
        if tag == "td":
            self._in_cell = False
        elif tag == "tr" and self._cells is not None:
            if self._counts_row:
                self.keys[self._counts_row] = int(self._cells[3])
            else:
                self.pages[-1]["messages"].append(self._cells)
            self._cells, self._counts_row = None, None

    def handle_data(self, data):
        if self._in_cell:
            self._cells[-1] += data


def check(condition, what):
    if not condition:
        failures.append(what)


def run(checker, site, *arguments):
    done = subprocess.run([checker, "--jobs", "2", *arguments, "."], cwd=site, capture_output=True)
    check(done.returncode == 1, f"{arguments}: exit status {done.returncode}, stderr {done.stderr!r}")
    return done.stdout


def main(checker, schema_file):
    checker = os.path.abspath(checker)
    with tempfile.TemporaryDirectory() as site:
        for name, text in PAGES.items():
            with open(os.path.join(os.fsencode(site), name), "wb") as page:
                page.write(text)

        text_lines = run(checker, site, "--format=text").splitlines()
        places = [TEXT_PATTERN.match(line).group(1, 2, 3) for line in text_lines]
        check(len(places) >= 8, f"text: {len(places)} messages")

        gnu_lines = run(checker, site, "--format=gnu").splitlines()
        check(len(gnu_lines) == len(places), "gnu: one line per message")
        for line, place in zip(gnu_lines, places):
            vim, emacs = VIM_PATTERN.match(line), EMACS_PATTERN.match(line)
            check(vim is not None and emacs is not None, f"gnu line not matched: {line!r}")
            if vim:
                check(vim.group("file", "line", "column") == place, f"gnu place: {line!r}")
                check(re.search(rb" \[[a-z0-9-]+\]$", vim.group("text")), f"gnu key: {line!r}")
        kinds = {VIM_PATTERN.match(line).group("type") for line in gnu_lines if VIM_PATTERN.match(line)}
        check(kinds == {b"e", b"w", b"n"}, f"gnu severities {kinds}")

        report = json.loads(run(checker, site, "--format=json"))
        messages = sum(len(f.get("messages", [])) for f in report["files"])
        check(messages == len(places), "json: every message")

        html = HtmlReport()
        html.feed(run(checker, site, "--format=html").decode("utf-8", "replace"))
        check(html.tags <= {"html", "head", "meta", "title", "style", "body", "h1", "h2", "p", "table",
                            "tr", "th", "td", "section"}, f"html: markup only of the report {html.tags}")
        html_messages = [m for page in html.pages for m in page["messages"]]
        check(int(html.summary["data-messages"]) == len(html_messages) == len(places),
              "html: every message")
        html_pages = sum(1 for f in report["files"] if f["kind"] == 1)
        check(int(html.summary["data-pages"]) == html_pages, "html: the pages")
        keys = {}
        for f in report["files"]:
            for m in f.get("messages", []):
                keys[m["key"]] = keys.get(m["key"], 0) + 1
        check(html.keys == keys, f"html: counts per key {html.keys} != {keys}")
        for page in html.pages:
            levels = [int(m[2]) for m in page["messages"]]
            check(int(page["data-errors"]) == sum(1 for level in levels if level <= 2) and
                  int(page["data-warnings"]) == levels.count(3), f"html: counts of {page['data-path']}")
        check(any("odd" in page["data-path"] for page in html.pages), "html: the odd name shown")

        catalogue = json.loads(subprocess.run([checker, "--list-messages", "--format=json"],
                                              capture_output=True, check=True).stdout)["messages"]
        listed = subprocess.run([checker, "--list-messages"], capture_output=True, check=True).stdout
        check(len(listed.splitlines()) == len(catalogue), "--list-messages: a line per row")

        checkstyle = ET.fromstring(run(checker, site, "--format=checkstyle"))
        check(checkstyle.tag == "checkstyle" and checkstyle.get("version") == "4.3", "checkstyle root")
        errors = checkstyle.findall("./file/error")
        check(len(errors) == len(places), "checkstyle: an <error> per message")
        check({e.get("severity") for e in errors} == {"error", "warning", "info"}, "checkstyle severities")
        check(all(e.get("source") in {row["key"] for row in catalogue} for e in errors), "checkstyle sources")
        check(any("\\x01<&\\xFF" in f.get("name") for f in checkstyle.findall("./file")),
              "checkstyle: the odd name shown escaped")

        junit = ET.fromstring(run(checker, site, "--format=junit"))
        check(junit.tag == "testsuite", "junit root")
        cases = junit.findall("./testcase")
        check(junit.get("tests") == str(len(cases)) == str(len(PAGES)), "junit: a case per page")
        failed = [c for c in cases if c.find("failure") is not None]
        check(junit.get("failures") == str(len(failed)) == str(len(PAGES) - 1), "junit failures")
        failure_lines = sum(len(c.find("failure").text.splitlines()) for c in failed)
        check(failure_lines == len(places), "junit: every message in a failure")

        sarif = json.loads(run(checker, site, "--format=sarif"))
        with open(schema_file, encoding="utf-8") as schema:
            jsonschema.validate(sarif, json.load(schema))
        driver = sarif["runs"][0]["tool"]["driver"]
        rules = driver["rules"]
        check([r["id"] for r in rules] == [row["key"] for row in catalogue], "sarif: every rule")
        check(all(r["properties"]["code"] == row["code"] for r, row in zip(rules, catalogue)), "sarif codes")
        results = sarif["runs"][0]["results"]
        check(len(results) == len(places), "sarif: a result per message")
        for result in results:
            check(rules[result["ruleIndex"]]["id"] == result["ruleId"], f"sarif rule index {result}")
            location = result["locations"][0]["physicalLocation"]
            check(location["artifactLocation"].get("uriBaseId") == "SRCROOT", f"sarif base {location}")
            region = location["region"]
            check((region["endLine"], region["endColumn"]) >= (region["startLine"], region["startColumn"]),
                  f"sarif region {region}")
        uris = {r["locations"][0]["physicalLocation"]["artifactLocation"]["uri"] for r in results}
        check("odd%01%3C%26%FF.html" in uris, f"sarif: the odd name percent-encoded: {uris}")
        base = sarif["runs"][0]["originalUriBaseIds"]["SRCROOT"]["uri"]
        check(base.startswith("file:///") and base.endswith("/"), f"sarif base {base}")

        # Outside the current folder a file has an absolute file: URI.
        with tempfile.TemporaryDirectory() as elsewhere:
            outside = subprocess.run([checker, "--format=sarif", site], cwd=elsewhere, capture_output=True)
        sarif = json.loads(outside.stdout)
        with open(schema_file, encoding="utf-8") as schema:
            jsonschema.validate(sarif, json.load(schema))
        uri = sarif["runs"][0]["results"][0]["locations"][0]["physicalLocation"]["artifactLocation"]
        check("uriBaseId" not in uri and uri["uri"].startswith("file:///"), f"outside: {uri}")

    for failure in failures:
        print("FAILED:", failure)
    return 1 if failures else 0


if __name__ == "__main__":
    sys.exit(main(sys.argv[1], sys.argv[2]))
