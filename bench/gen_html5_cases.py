#!/usr/bin/env python3
"""Writes minimal HTML5 pages, one finding (or none) each, made from the
rows of data/html5-definitions.txt: for every element a valid placement and,
where the table has them, an invalid placement, a missing required
attribute, an unknown attribute, and a valid and an invalid value of each
typed attribute; for every obsolete element and attribute one page.

    bench/gen_html5_cases.py OUTDIR [--table data/html5-definitions.txt]

The file name says what the page holds: NAME.valid.html is meant to be
valid, NAME.invalid.html not; the benchmark compares the verdicts of two
checkers, not these names, which only help reading the differences.
"""
import argparse
import os
import sys

HEAD = ('<!DOCTYPE html>\n<html lang="en">\n<head>\n<meta charset="utf-8">\n'
        '<title>case</title>\n</head>\n<body>\n')
TAIL = '\n</body>\n</html>\n'

# Elements the generator leaves to their own cases: the page's frame.
FRAME = {"html", "head", "body", "title", "base", "link", "meta", "style"}

# Content that satisfies a "content=" model of the table.
CHILD_FOR = {
    "li": "<li>x</li>", "dt": "<dt>x</dt><dd>y</dd>", "dd": "<dt>x</dt><dd>y</dd>",
    "tr": "<tr><td>x</td></tr>", "td": "<td>x</td>", "option": "<option>x</option>",
    "source": "", "h1": "<h1>x</h1>", "col": "<col>", "rt": "x<rt>y</rt>",
}

# Where an element with a parents rule stands validly.
PARENT_FRAME = {
    "li": "<ul>{}</ul>", "dt": "<dl>{}<dd>y</dd></dl>", "dd": "<dl><dt>x</dt>{}</dl>",
    "figcaption": "<figure>{}</figure>", "rt": "<ruby>x{}</ruby>", "rp": "<ruby>x{}<rt>y</rt></ruby>",
    "source": "<video controls>{}</video>", "track": "<video controls>{}</video>",
    "caption": "<table>{}<tr><td>x</td></tr></table>",
    "colgroup": "<table>{}<tr><td>x</td></tr></table>",
    "col": "<table><colgroup>{}</colgroup><tr><td>x</td></tr></table>",
    "tbody": "<table>{}</table>", "thead": "<table>{}</table>", "tfoot": "<table>{}</table>",
    "tr": "<table>{}</table>", "td": "<table><tr>{}</tr></table>", "th": "<table><tr>{}</tr></table>",
    "optgroup": "<select>{}</select>", "option": "<select>{}</select>",
    "legend": "<fieldset>{}</fieldset>", "summary": "<details>{}</details>",
}

VALID_VALUE = {
    "url": "a.html", "nurl": "a.png", "urls": "a.html b.html", "srcset": "a.png 1x, b.png 2x",
    "bool": "", "int": "3", "sint": "-2", "num": "1.5", "id": "x1",
    "datetime": "2020-01-02", "date-or-time": "2020-01-02T10:00Z",
}
INVALID_VALUE = {
    "nurl": "", "bool": "no", "int": "x", "sint": "1.5", "num": "one", "id": "a b",
    "datetime": "2020-13-01", "date-or-time": "12:00",
}


def read_table(path):
    elements, obsolete_elements, obsolete_attributes = {}, [], []
    with open(path, encoding="utf-8") as table:
        for line in table:
            words = line.split()
            if not words or words[0].startswith("#"):
                continue
            if words[0] == "element":
                row = {"name": words[1], "cat": [], "content": [], "parents": [], "attrs": []}
                for word in words[2:]:
                    field, _, value = word.partition("=")
                    row[field] = value.split(",") if value else []
                elements[row["name"]] = row
            elif words[0] == "obsolete-element":
                obsolete_elements.append(words[1])
            elif words[0] == "obsolete-attribute":
                obsolete_attributes.append((words[1], words[2]))
    return elements, obsolete_elements, obsolete_attributes


def attribute(field):
    required = field.startswith("!")
    field = field.lstrip("!")
    colon = field.find(":", 4 if field.startswith("xml:") else 0)
    name, kind = (field, "") if colon < 0 else (field[:colon], field[colon + 1:])
    return name, kind, required


def required_attributes(row, skip=None):
    parts = []
    for field in row["attrs"]:
        name, kind, required = attribute(field)
        if required and name != skip:
            parts.append(f'{name}="{value_for(kind or GLOBAL_KINDS.get(name, ""), True)}"')
    return parts


def value_for(kind, valid):
    if "|" in kind:
        words = [w for w in kind.split("|") if w != '""']
        return words[0] if valid else "bogus-keyword"
    table = VALID_VALUE if valid else INVALID_VALUE
    return table.get(kind, "x")


# Content of the elements whose model the table leaves open.
OWN_CONTENT = {"svg": '<circle r="1"/>', "math": "<mi>x</mi>", "details": "<summary>s</summary>x",
               "ruby": "x<rt>y</rt>", "picture": '<img src="a.png" alt="x">'}

# Types of the required attributes the global table defines.
GLOBAL_KINDS = {"dir": "ltr|rtl|auto"}


def content_of(row):
    if row["name"] in OWN_CONTENT:
        return OWN_CONTENT[row["name"]]
    model = row["content"]
    if not model or model[0] == "empty":
        return None
    if model[0] in ("none",):
        return ""
    if model[0] in ("text", "transparent", "any") or "phrasing" in model or "flow" in model:
        return "x"
    for name in model:
        if name in CHILD_FOR:
            return CHILD_FOR[name]
    return ""


def element_markup(row, attrs):
    name = row["name"]
    text = " ".join([name] + attrs)
    content = content_of(row)
    if content is None:
        return f"<{text}>"
    return f"<{text}>{content}</{name}>"


def place(row, markup):
    name = row["name"]
    if name in PARENT_FRAME:
        return PARENT_FRAME[name].format(markup)
    cats = [c.split("?")[0] for c in row["cat"]]
    if "flow" in cats and "phrasing" not in cats:
        return f"<div>{markup}</div>"
    return f"<p>{markup}</p>" if "phrasing" in cats else f"<div>{markup}</div>"


def misplace(row, markup):
    cats = [c.split("?")[0] for c in row["cat"]]
    if row["parents"]:
        return f"<div>{markup}</div>"
    if "flow" in cats and "phrasing" not in cats:
        return f"<span>{markup}</span>"
    return None


# The rules between attributes, of ancestors, of formats and of the table
# model, which the rows above do not generate: a valid and an invalid page each.
MAP = '<map name="m">{}</map>'
RULE_CASES = [
    ("a.target.with-href.valid", '<p><a href="a.html" target="_blank">x</a></p>'),
    ("a.target.without-href.invalid", '<p><a target="_blank">x</a></p>'),
    ("a.rel.without-href.invalid", '<p><a rel="nofollow">x</a></p>'),
    ("area.in-map.valid", MAP.format('<area alt="x" href="a.html">')),
    ("area.alt.without-href.invalid", MAP.format('<area alt="x">')),
    ("area.href.without-alt.invalid", MAP.format('<area href="a.html">')),
    ("area.circle.valid", MAP.format('<area shape="circle" coords="5,5,3" alt="x" href="a.html">')),
    ("area.circle.float.invalid", MAP.format('<area shape="circle" coords="1.5,2,3" alt="x" href="a.html">')),
    ("area.rect.valid", MAP.format('<area shape="rect" coords="1,2,3,4" alt="x" href="a.html">')),
    ("area.rect.no-coords.invalid", MAP.format('<area shape="rect" alt="x" href="a.html">')),
    ("area.rect.three.invalid", MAP.format('<area coords="1,2,3" alt="x" href="a.html">')),
    ("area.poly.valid", MAP.format('<area shape="poly" coords="1,2,3,4,5,6" alt="x" href="a.html">')),
    ("area.poly.odd.invalid", MAP.format('<area shape="poly" coords="1,2,3,4,5" alt="x" href="a.html">')),
    ("area.default.coords.invalid", MAP.format('<area shape="default" coords="1,2,3" alt="x" href="a.html">')),
    ("img.ismap.in-link.valid", '<p><a href="a.html"><img src="a.png" alt="x" ismap></a></p>'),
    ("img.ismap.in-anchor.invalid", '<p><a><img src="a.png" alt="x" ismap></a></p>'),
    ("input.checked.checkbox.valid", '<p><input type="checkbox" checked></p>'),
    ("input.readonly.checkbox.invalid", '<p><input type="checkbox" readonly></p>'),
    ("input.image.valid", '<p><input type="image" src="a.png" alt="x" width="3" formaction="a.html"></p>'),
    ("input.image.no-alt.invalid", '<p><input type="image" src="a.png"></p>'),
    ("input.number.valid", '<p><input type="number" min="1" max="9" step="2" placeholder="3" readonly required></p>'),
    ("input.text.max.invalid", '<p><input max="9"></p>'),
    ("input.file.valid", '<p><input type="file" accept="image/png" multiple required></p>'),
    ("input.file.value.invalid", '<p><input type="file" value="x"></p>'),
    ("li.value.in-ol.valid", '<ol><li value="3">x</li></ol>'),
    ("source.in-picture.valid", '<picture><source srcset="a.png" width="3" height="3"><img src="a.png" alt="x"></picture>'),
    ("source.in-picture.src.invalid", '<picture><source src="a.png" srcset="a.png"><img src="a.png" alt="x"></picture>'),
    ("source.in-picture.no-srcset.invalid", '<picture><source type="image/png"><img src="a.png" alt="x"></picture>'),
    ("source.in-video.valid", '<video controls><source src="a.mp4" type="video/mp4"></video>'),
    ("source.in-video.srcset.invalid", '<video controls><source src="a.mp4" srcset="a.png"></video>'),
    ("colgroup.span.empty.valid", '<table><colgroup span="2"></colgroup><tr><td>a</td><td>b</td></tr></table>'),
    ("meter.in-range.valid", '<p><meter value="5" min="0" max="10" low="2" high="8" optimum="5">x</meter></p>'),
    ("meter.low-above-high.invalid", '<p><meter value="5" max="10" low="8" high="2">x</meter></p>'),
    ("meter.min-above-max.invalid", '<p><meter value="5" min="10" max="1">x</meter></p>'),
    ("progress.in-range.valid", '<p><progress value="3" max="4">x</progress></p>'),
    ("progress.max-zero.invalid", '<p><progress value="0" max="0">x</progress></p>'),
    ("progress.negative.invalid", '<p><progress value="-1">x</progress></p>'),
    ("script.src.async.valid", '<script src="a.js" async defer integrity="sha256-x"></script>'),
    ("script.module.async.valid", '<script type="module" async>x</script>'),
    ("script.inline.integrity.invalid", '<script integrity="sha256-x">x</script>'),
    ("script.src.comments.valid", '<script src="a.js">// a note\n/* more */ </script>'),
    ("script.importmap.valid", '<script type="importmap">{"imports": {"a": "./a.js"}, "scopes": {}}</script>'),
    ("script.importmap.bad-json.invalid", '<script type="importmap">{imports: 1}</script>'),
    ("time.forms.valid", '<p><time>2020-01-02</time> <time>12:30</time> <time>2020-01</time> '
     '<time>PT1H</time> <time>2020-W03</time> <time>2020</time> <time>01-02</time> '
     '<time>2020-01-02T10:00Z</time> <time>2020-01-02 10:00:00.5+09:00</time> '
     '<time>1h 30m</time> <time>+05:30</time> <time>2020-W53</time></p>'),
    ("time.text.invalid", '<p><time>tomorrow</time></p>'),
    ("time.datetime.day.invalid", '<p><time datetime="2019-02-29">x</time></p>'),
    ("time.datetime.week.invalid", '<p><time datetime="2019-W54">x</time></p>'),
    ("ins.datetime.valid", '<p><ins datetime="2020-01-02T10:00Z">x</ins><del datetime="2020-01-02">y</del></p>'),
    ("ins.datetime.local.invalid", '<p><ins datetime="2020-01-02T10:00">x</ins></p>'),
    ("select.required.placeholder.valid", '<p><select required><option value="">--</option><option>a</option></select></p>'),
    ("select.required.size.valid", '<p><select required size="2"><option>a</option><option>b</option></select></p>'),
    ("select.required.no-option.invalid", '<p><select required></select></p>'),
    ("select.required.in-group.invalid", '<p><select required><optgroup label="g"><option value="">x</option></optgroup></select></p>'),
    ("ruby.parentheses.valid", '<p><ruby>x<rp>(</rp><rt>y</rt><rp>)</rp></ruby></p>'),
    ("ruby.parenthesis.unopened.invalid", '<p><ruby>x<rt>y</rt><rp>)</rp></ruby></p>'),
    ("dl.groups.valid", '<dl><dt>a</dt><dd>b</dd><dt>c</dt><dt>d</dt><dd>e</dd><dd>f</dd></dl>'),
    ("dl.div-groups.valid", '<dl><div><dt>a</dt><dd>b</dd></div><div><dt>c</dt><dd>d</dd></div></dl>'),
    ("dl.term-alone.invalid", '<dl><dt>a</dt><dd>b</dd><dt>c</dt></dl>'),
    ("dl.div-term-alone.invalid", '<dl><div><dt>a</dt></div></dl>'),
    ("dl.description-first.invalid", '<dl><dd>x</dd></dl>'),
    ("table.spans.valid", '<table><tr><td rowspan="2">a</td><td colspan="2">b</td></tr><tr><td>c</td><td>d</td></tr></table>'),
    ("table.rowspan-zero.valid", '<table><tr><td rowspan="0">a</td><td>b</td></tr><tr><td>c</td></tr></table>'),
    ("table.ragged.valid", '<table><tr><td>a</td><td>b</td></tr><tr><td>c</td></tr></table>'),
    ("table.empty-row.invalid", '<table><tr><td>x</td></tr><tr></tr></table>'),
    ("table.overlap.invalid", '<table><tr><td>a</td><td rowspan="2">b</td></tr><tr><td colspan="2">c</td></tr></table>'),
    ("table.rowspan-past-group.invalid", '<table><thead><tr><th rowspan="2">a</th></tr></thead><tbody><tr><td>b</td></tr></tbody></table>'),
    ("table.colgroup-wider.invalid", '<table><colgroup span="3"></colgroup><tr><td>a</td><td>b</td></tr></table>'),
]


def cases(elements, obsolete_elements, obsolete_attributes):
    yield from RULE_CASES
    for name, row in sorted(elements.items()):
        if name in FRAME:
            continue
        base = required_attributes(row)
        markup = element_markup(row, base)
        yield f"{name}.placed.valid", place(row, markup)
        wrong = misplace(row, markup)
        if wrong is not None:
            yield f"{name}.misplaced.invalid", wrong
        if name not in ("svg", "math"):
            yield f"{name}.unknown-attribute.invalid", place(row, element_markup(row, base + ['zzunknown="1"']))
        for field in row["attrs"]:
            attr, kind, required = attribute(field)
            if attr == "*":
                continue
            if required:
                yield (f"{name}.{attr}.missing.invalid",
                       place(row, element_markup(row, required_attributes(row, skip=attr))))
            if not kind or kind in ("url", "urls", "srcset"):
                continue
            others = [p for p in base if not p.startswith(attr + "=")]
            for valid in (True, False):
                if not valid and "|" not in kind and kind not in INVALID_VALUE:
                    continue
                value = value_for(kind, valid)
                shown = f"{attr}" if kind == "bool" and valid else f'{attr}="{value}"'
                verdict = "valid" if valid else "invalid"
                yield (f"{name}.{attr}.{'good' if valid else 'bad'}-value.{verdict}",
                       place(row, element_markup(row, others + [shown])))
    for name in obsolete_elements:
        yield f"obsolete-{name}.invalid", f"<{name}>x</{name}>"
    for owner, attr in obsolete_attributes:
        if owner == "*":
            owner = "div"
        row = elements.get(owner)
        if row is None or owner in FRAME:
            continue
        yield (f"{owner}.{attr}.obsolete.invalid",
               place(row, element_markup(row, required_attributes(row) + [f'{attr}="1"'])))


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("outdir")
    here = os.path.dirname(os.path.abspath(__file__))
    parser.add_argument("--table", default=os.path.join(here, "..", "data", "html5-definitions.txt"))
    args = parser.parse_args()
    os.makedirs(args.outdir, exist_ok=True)
    count = 0
    for name, body in cases(*read_table(args.table)):
        with open(os.path.join(args.outdir, name + ".html"), "w", encoding="utf-8") as page:
            page.write(HEAD + body + TAIL)
        count += 1
    print(f"{count} pages in {args.outdir}", file=sys.stderr)


if __name__ == "__main__":
    main()
