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
}
INVALID_VALUE = {
    "nurl": "", "bool": "no", "int": "x", "sint": "1.5", "num": "one", "id": "a b",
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


def cases(elements, obsolete_elements, obsolete_attributes):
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
