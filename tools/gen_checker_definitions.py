#!/usr/bin/env python3
"""Writes Tarvel's built-in checker definitions as tagged text.

The element tables of HTML 4.01 Strict, Transitional and Frameset are read from
the W3C document type definitions (Debian's w3c-sgml-lib installs them); the
XHTML 1.0 tables are derived from those with the changes XHTML makes, but for
the content models as automata, which come from the XHTML 1.0 DTDs. The
document-type recognition entries and the datatype patterns are fixed tables
below. Where the data deliberately departs from the published DTDs, the
departure is applied in `apply_departures` and says so.

    gen_checker_definitions.py [--dtd-dir DIR] [--xhtml-dtd-dir DIR] [-o FILE | --check FILE]

--check regenerates the text and compares it byte for byte with FILE, so the
committed data and this generator cannot drift apart.
"""

import argparse
import os
import re
import sys

DEFAULT_DTD_DIR = "/usr/share/xml/w3c-sgml-lib/schema/dtd/REC-html401-19991224"
DEFAULT_XHTML_DTD_DIR = "/usr/share/xml/w3c-sgml-lib/schema/dtd/REC-xhtml1-20020801"

# External parameter entities the DTDs pull in by public identifier. The
# character entity sets define general entities only, which the tables do not
# need, so they are not followed.
PUBLIC_FILES = {"-//W3C//DTD HTML 4.01 Transitional//EN": "loose.dtd"}

FLAVOURS = [("Strict", "strict.dtd"), ("Transitional", "loose.dtd"), ("Frameset", "frameset.dtd")]
XHTML_FILES = {"Strict": "xhtml1-strict.dtd", "Transitional": "xhtml1-transitional.dtd",
               "Frameset": "xhtml1-frameset.dtd"}

# The order of the elements in the data; every lookup is by name.
ELEMENT_ORDER = {
    "Strict": """ins del tt i b big small em strong dfn code samp kbd var cite abbr acronym
        sub sup span bdo br body address div a map area link img object param hr p h1 h2 h3 h4
        h5 h6 pre q blockquote dl dt dd ol ul li form label input select optgroup option
        textarea fieldset legend button table caption thead tfoot tbody colgroup col tr th td
        head title base meta style script noscript html""".split(),
    "Transitional": """ins del h1 h2 h3 h4 h5 h6 em strong dfn code samp kbd var cite abbr
        acronym tt i b u s strike big small sup sub span bdo basefont font br body address div
        center a map area link img object param applet hr p pre q blockquote dl dt dd ol ul dir
        menu li form label input select optgroup option textarea fieldset legend button table
        caption thead tfoot tbody colgroup col tr th td iframe noframes head title isindex base
        meta style script noscript html""".split(),
}
ELEMENT_ORDER["Frameset"] = ELEMENT_ORDER["Transitional"] + ["frameset", "frame"]

END_TAG_OPTIONAL = set(
    "html head body p li dt dd option thead tfoot tbody colgroup tr th td".split())

XHTML_NAMESPACE = "http://www.w3.org/1999/xhtml"

# ---------------------------------------------------------------------------
# Reading the DTDs
# ---------------------------------------------------------------------------

NAME_CHARS = re.compile(r"[A-Za-z0-9.\-_:]")


def strip_comments(text):
    """Removes the -- comments -- of a declaration body; literals are kept whole."""
    out, i = [], 0
    while i < len(text):
        if text.startswith("--", i):
            end = text.find("--", i + 2)
            i = len(text) if end < 0 else end + 2
            out.append(" ")
        elif text[i] in "\"'":
            end = text.find(text[i], i + 1)
            end = len(text) - 1 if end < 0 else end
            out.append(text[i:end + 1])
            i = end + 1
        else:
            out.append(text[i])
            i += 1
    return "".join(out)


def tokenize(text):
    """Cuts a comment-free declaration body into tokens: literals, groups
    (with an occurrence indicator directly after them), parameter-entity
    references and names."""
    tokens, i = [], 0
    while i < len(text):
        c = text[i]
        if c.isspace():
            i += 1
        elif c in "\"'":
            end = text.find(c, i + 1)
            tokens.append(text[i:end + 1])
            i = end + 1
        elif c == "(":
            depth, j = 0, i
            while True:
                if text[j] == "(":
                    depth += 1
                elif text[j] == ")":
                    depth -= 1
                    if depth == 0:
                        break
                j += 1
            j += 1
            if j < len(text) and text[j] in "?*+":
                j += 1
            tokens.append(text[i:j])
            i = j
        elif c == "%" and i + 1 < len(text) and NAME_CHARS.match(text[i + 1]):
            j = i + 1
            while j < len(text) and NAME_CHARS.match(text[j]):
                j += 1
            if j < len(text) and text[j] == ";":
                j += 1
            tokens.append(text[i:j])
            i = j
        else:
            j = i
            while j < len(text) and not text[j].isspace() and text[j] not in "()\"'":
                j += 1
            tokens.append(text[i:j])
            i = j
    return tokens


def entity_name(reference):
    return reference[1:].rstrip(";")


class Dtd:
    """The declarations of one DTD, read the way an SGML parser reads them:
    the first declaration of an entity wins, marked sections are kept or
    skipped by their status keyword."""

    def __init__(self, folder):
        self.folder = folder
        self.entities = {}  # name -> replacement text, unexpanded
        self.external = {}  # name -> file to read
        self.elements = {}  # lower-case name -> (flags, body)
        self.attlists = {}  # lower-case name -> comment-free body

    def read(self, file_name):
        with open(os.path.join(self.folder, file_name), encoding="latin-1") as f:
            self.parse(f.read())

    def expand(self, text):
        """Replaces every parameter-entity reference, however deep."""
        pattern = re.compile(r"%([A-Za-z][A-Za-z0-9.\-]*);?")
        for _ in range(100):
            new = pattern.sub(lambda m: " " + strip_comments(self.entities[m.group(1)]) + " ",
                              text)
            if new == text:
                return text
            text = new
        raise ValueError("entity expansion does not end: " + text[:80])

    def parse(self, text):
        i = 0
        while i < len(text):
            if text.startswith("<![", i):
                i = self.marked_section(text, i)
            elif text.startswith("]]>", i):
                i += 3  # the end of an included marked section
            elif text.startswith("<!", i):
                i = self.declaration(text, i)
            elif text[i] == "%":
                match = re.compile(r"%([A-Za-z][A-Za-z0-9.\-]*);?").match(text, i)
                name = match.group(1)
                if name in self.external:
                    self.read(self.external[name])
                i = match.end()
            else:
                i += 1

    def marked_section(self, text, i):
        open_bracket = text.index("[", i + 3)
        status = self.expand(text[i + 3:open_bracket]).split()
        if "IGNORE" not in status:
            return open_bracket + 1
        depth, j = 1, open_bracket + 1
        while depth:
            next_open, next_close = text.find("<![", j), text.find("]]>", j)
            if 0 <= next_open < next_close:
                depth, j = depth + 1, next_open + 3
            else:
                depth, j = depth - 1, next_close + 3
        return j

    def declaration(self, text, i):
        """Reads one markup declaration from "<!" through its ">"."""
        j = i + 2
        while True:
            if text.startswith("--", j):
                j = text.index("--", j + 2) + 2
            elif text[j] in "\"'":
                j = text.index(text[j], j + 1) + 1
            elif text[j] == ">":
                break
            else:
                j += 1
        body = strip_comments(text[i + 2:j])
        keyword, _, rest = body.strip().partition(" ")
        if keyword == "ENTITY":
            self.entity(rest)
        elif keyword == "ELEMENT":
            self.element(rest)
        elif keyword == "ATTLIST":
            self.attlist(rest)
        return j + 1

    def entity(self, rest):
        tokens = tokenize(rest)
        if tokens[0] != "%":
            return  # a general entity
        name = tokens[1]
        if name in self.entities or name in self.external:
            return
        if tokens[2] == "PUBLIC":
            public_id = tokens[3][1:-1]
            if public_id in PUBLIC_FILES:
                self.external[name] = PUBLIC_FILES[public_id]
            else:
                self.entities[name] = ""
        else:
            self.entities[name] = tokens[2][1:-1]

    def names(self, token):
        """Element names from a name, a name group or a reference to one."""
        return [n.lower() for n in re.findall(r"[A-Za-z][A-Za-z0-9]*", self.expand(token))]

    def element(self, rest):
        tokens = tokenize(self.expand(rest))
        for name in self.names(tokens[0]):
            self.elements[name] = (tokens[1:3], tokens[3:])

    def attlist(self, rest):
        tokens = tokenize(rest)
        for name in self.names(tokens[0]):
            self.attlists[name] = tokens[1:]

    def attributes(self, element):
        """(name, type, value) in declaration order, attribute groups
        expanded in place, types as written."""
        queue = list(self.attlists.get(element, []))
        result = []
        while queue:
            token = queue.pop(0)
            if token.startswith("%"):
                queue[0:0] = tokenize(strip_comments(self.entities[entity_name(token)]))
                continue
            attr_type = queue.pop(0)
            value = queue.pop(0)
            if value == "#FIXED":
                value = queue.pop(0)
            if value[0] in "\"'":
                value = self.expand(value[1:-1]).strip()
            result.append((token, attr_type, value))
        return result

    def flat_set(self, model):
        """The names and #PCDATA of a content model in order of occurrence."""
        return [n.lower() for n in re.findall(r"#PCDATA|[A-Za-z][A-Za-z0-9]*", self.expand(model))]


# ---------------------------------------------------------------------------
# Content models as automata, for the strict check
# ---------------------------------------------------------------------------


def parse_model(text):
    """A model group as a tree: ("name", n), ("seq"|"or"|"and", [items]),
    ("?"|"*"|"+", item). Names are in lower case."""
    tokens = re.findall(r"#PCDATA|[A-Za-z][A-Za-z0-9]*|[(),|&?*+]", text)
    at = 0

    def item():
        nonlocal at
        if tokens[at] == "(":
            at += 1
            items, connector = [item()], None
            while tokens[at] != ")":
                connector = tokens[at]
                at += 1
                items.append(item())
            at += 1
            node = ("seq" if connector in (None, ",") else "or" if connector == "|" else "and",
                    items)
        else:
            node = ("name", tokens[at].lower())
            at += 1
        if at < len(tokens) and tokens[at] in "?*+":
            node = (tokens[at], node)
            at += 1
        return node

    return item()


def expand_and(node):
    """SGML's "&" (all, in any order) as the choice of every order."""
    kind, body = node
    if kind == "name":
        return node
    if kind in "?*+":
        return (kind, expand_and(body))
    items = [expand_and(i) for i in body]
    if kind != "and":
        return (kind, items)
    if len(items) > 4:
        raise ValueError("an & group of more than four members")
    import itertools
    return ("or", [("seq", list(order)) for order in itertools.permutations(items)])


class Positions:
    """The position automaton of a model (nullable, first, last, follow)."""

    def __init__(self, tree):
        self.symbols, self.follow = [], []
        self.nullable, self.first, self.last = self.walk(tree)

    def walk(self, node):
        kind, body = node
        if kind == "name":
            self.symbols.append(body)
            self.follow.append(set())
            p = len(self.symbols) - 1
            return False, {p}, {p}
        if kind in "?*+":
            nullable, first, last = self.walk(body)
            if kind != "?":
                for p in last:
                    self.follow[p] |= first
            return nullable or kind != "+", first, last
        parts = [self.walk(i) for i in body]
        if kind == "or":
            return (any(n for n, _, _ in parts), set().union(*(f for _, f, _ in parts)),
                    set().union(*(l for _, _, l in parts)))
        nullable, first, last = True, set(), set()
        for n, f, l in parts:
            for p in last:
                self.follow[p] |= f
            first = first | f if nullable else first
            last = last | l if n else set(l)
            nullable = nullable and n
        return nullable, first, last


def determinize(automaton):
    """The subset automaton: [(accepting, {name: state})], state 0 the start."""
    start = frozenset([-1])
    sets, numbers, states = [start], {start: 0}, []
    while len(states) < len(sets):
        state = sets[len(states)]
        moves = {}
        for p in state:
            for q in (automaton.first if p < 0 else automaton.follow[p]):
                moves.setdefault(automaton.symbols[q], set()).add(q)
        accepting = (-1 in state and automaton.nullable) or bool(state & automaton.last)
        targets = {}
        for name, target in moves.items():
            target = frozenset(target)
            if target not in numbers:
                numbers[target] = len(sets)
                sets.append(target)
            targets[name] = numbers[target]
        states.append((accepting, targets))
    return states


def minimize(states):
    """Merges the states no input tells apart (Moore's refinement), keeping
    the start first."""
    block = [int(accepting) for accepting, _ in states]
    while True:
        signature = [(block[i], tuple(sorted((n, block[t]) for n, t in moves.items())))
                     for i, (_, moves) in enumerate(states)]
        numbering = {}
        for s in signature:
            numbering.setdefault(s, len(numbering))
        refined = [numbering[s] for s in signature]
        if len(numbering) == len(set(block)):
            break
        block = refined
    order = {}
    for b in block:  # state 0's block becomes 0
        order.setdefault(b, len(order))
    merged = [None] * len(order)
    for i, (accepting, moves) in enumerate(states):
        merged[order[block[i]]] = (accepting, {n: order[block[t]] for n, t in moves.items()})
    return merged


def content_automaton(model):
    """The minimal deterministic automaton of an element-only model as text:
    states separated by ";", each "+" (accepting) or "-" and its moves
    "name=state" separated by ","; state 0 is the start. None for mixed
    content and for models that are no group (EMPTY, CDATA)."""
    if "#PCDATA" in model or not model.strip().startswith("("):
        return None
    states = minimize(determinize(Positions(expand_and(parse_model(model)))))
    return ";".join(("+" if accepting else "-") +
                    ",".join("%s=%d" % (n, moves[n]) for n in sorted(moves))
                    for accepting, moves in states)


def enumeration_values(attr_type):
    attr_type = attr_type.strip()
    return attr_type[1:-1].split("|") if attr_type.startswith("(") else []


def implied_start_tags(dtd, model, omissible):
    """Children the model does not name whose omitted parent start tag the
    model does name, as "child=parent" separated by ",": "tr=tbody" in a
    table, "title=head" and "p=body" in html."""
    named = set(dtd.flat_set(model))
    implied = {}
    for parent in sorted(named & omissible):
        for child in dtd.flat_set(dtd.elements[parent][1][0]):
            if child not in named and child != "#pcdata":
                implied.setdefault(child, parent)
    return ",".join("%s=%s" % pair for pair in sorted(implied.items()))


class Element:
    def __init__(self, name):
        self.name = name
        self.plus = None
        self.automaton = None  # content_automaton of its model, for the strict check
        self.implied = ""  # implied_start_tags of its model
        # The XHTML DTD's own content set where the table's differs.
        self.strict_content = None
        # The attributes its XHTML DTD declares that the table lacks.
        self.strict_attributes = []
        # The values of its enumerated attributes, which a minimized attribute
        # of HTML names; none in XHTML.
        self.enumerated = []
        self.tag = "R"
        self.content = []  # a list of names, or a string for special values
        self.minus = []
        self.attributes = []  # (name, type, value)


def element_table(dtd, flavour):
    table = {}
    omissible = {n for n, (flags, _) in dtd.elements.items() if flags[0] == "O"}
    for name in ELEMENT_ORDER[flavour]:
        flags, rest = dtd.elements[name]
        element = Element(name)
        model, exceptions = rest[0], rest[1:]
        element.automaton = content_automaton(model)
        if element.automaton is not None:
            element.implied = implied_start_tags(dtd, model, omissible)
        if model == "EMPTY":
            element.tag, element.content = "F", "empty"
        else:
            element.tag = "O" if flags[1] == "O" else "R"
            element.content = dtd.flat_set(model)
        while exceptions:
            sign, group = exceptions[0], exceptions[1]
            exceptions = exceptions[2:]
            if sign == "-":
                element.minus = dtd.flat_set(group)
            elif name == "head":
                element.content += dtd.flat_set(group)
            elif name == "body":
                for included in dtd.flat_set(group):
                    table_plus = table.setdefault(included, Element(included))
                    table_plus.plus = ["body"]
            else:
                raise ValueError("unexpected inclusion on " + name)
        element.attributes = dtd.attributes(name)
        element.enumerated = sorted({v.strip().lower() for _, t, _ in element.attributes
                                     for v in enumeration_values(dtd.expand(t))})
        if name in table:  # an inclusion named it before its own declaration
            element.plus = table[name].plus
        table[name] = element

    if set(dtd.elements) != set(ELEMENT_ORDER[flavour]):
        raise ValueError(flavour + ": the DTD declares another set of elements")
    optional = {n for n, e in table.items() if e.tag == "O"}
    if optional != END_TAG_OPTIONAL:
        raise ValueError(flavour + ": unexpected end-tag omission " + str(optional))
    return table


# ---------------------------------------------------------------------------
# XHTML 1.0 and the departures of the data from the published DTDs
# ---------------------------------------------------------------------------


def insert_after(attributes, after, attribute):
    names = [a[0] for a in attributes]
    attributes.insert(names.index(after) + 1, attribute)


def lower_enumerations(element, dtd):
    """XHTML writes every enumerated value in lower case, where the HTML DTDs
    write a few in upper case (param's valuetype, input's default type)."""
    def lowered(attr_type, value):
        if not dtd.expand(attr_type).strip().startswith("("):
            return attr_type, value
        return (attr_type.lower() if attr_type.startswith("(") else attr_type,
                value if value.startswith("#") else value.lower())
    element.attributes = [(n,) + lowered(t, v) for n, t, v in element.attributes]


# XHTML's identifiers are XML names: letters of any script, and "_" or ":" first.
XML_NAME_TYPES = {"ID": "XmlID", "IDREF": "XmlIDREF", "IDREFS": "XmlIDREFS"}


def to_xhtml(table, dtd):
    for element in table.values():
        element.enumerated = []
        lower_enumerations(element, dtd)
        element.attributes = [(n, XML_NAME_TYPES.get(t, t), v) for n, t, v in element.attributes]
        if any(a[0] == "lang" for a in element.attributes):
            insert_after(element.attributes, "lang", ("xml:lang", "%LanguageCode;", "#IMPLIED"))
        element.plus = None
    xml_space = ("xml:space", "(preserve)", "preserve")
    insert_after(table["pre"].attributes, "xml:lang", xml_space)
    table["style"].attributes.append(xml_space)
    table["script"].attributes.append(xml_space)
    html = table["html"]
    html.attributes = [a for a in html.attributes if a[0] != "version"]
    html.attributes.append(("xmlns", "%URI", XHTML_NAMESPACE))


def apply_departures(table, dtd, flavour, xhtml):
    table["table"].content.append("tr")  # rows directly in a table
    if xhtml or flavour != "Transitional":
        table["body"].content += ["ins", "del"]
    if flavour != "Strict":
        noframes = table["noframes"]
        noframes.content = (["body"] if flavour == "Frameset" else []) + \
            dtd.flat_set("%flow;") + ["ins", "del"]
        if flavour == "Frameset":
            noframes.minus = ["noframes"]
    if flavour == "Strict" and not xhtml:
        table["form"].content.remove("form")
    if flavour == "Strict":
        table["script"].content = "%script;"
        table["style"].content = "%stylesheet"
        for name in "thead tfoot tbody colgroup col tr th td".split():
            element = table[name]
            element.attributes = [(n, "%Character; " if n == "char" else t, v)
                                  for n, t, v in element.attributes]
    else:
        table["script"].content = "#pcdata"
        table["style"].content = "#pcdata"
    form = table["form"]
    form.attributes = [(n, "(get|post)", "get") if n == "method" else
                       (n, t, '"application/x-www-form-urlencoded"') if n == "enctype" else
                       (n, t, v) for n, t, v in form.attributes]


class XmlDtd(Dtd):
    """An XML DTD, whose element declarations have no tag omission flags."""

    def element(self, rest):
        tokens = tokenize(self.expand(rest))
        for name in self.names(tokens[0]):
            self.elements[name] = (None, tokens[1:])


def take_xhtml_models(table, xhtml_dir, file_name):
    """The XHTML DTDs' own content models: they differ from HTML's (an
    empty body, rows directly in a table), and no start tag is implied."""
    dtd = XmlDtd(xhtml_dir)
    dtd.read(file_name)
    for name, element in table.items():
        model = dtd.elements[name][1][0]
        element.automaton = content_automaton(model)
        element.implied = ""
        if model.strip().startswith("("):
            element.strict_content = dtd.flat_set(model)
        known = {a[0] for a in element.attributes}
        element.strict_attributes = [a[0] for a in dtd.attributes(name) if a[0] not in known]


def build_tables(dtd_dir, xhtml_dir):
    tables = {}
    for flavour, file_name in FLAVOURS:
        for xhtml in (False, True):
            dtd = Dtd(dtd_dir)
            dtd.read(file_name)
            table = element_table(dtd, flavour)
            if xhtml:
                to_xhtml(table, dtd)
                take_xhtml_models(table, xhtml_dir, XHTML_FILES[flavour])
            apply_departures(table, dtd, flavour, xhtml)
            tables[("XHTML1.0" if xhtml else "HTML4.01") + flavour] = table
    return tables


# ---------------------------------------------------------------------------
# Document types and datatypes
# ---------------------------------------------------------------------------

HTML_STRICT_HEAD = (r"<![Dd][Oo][Cc][Tt][Yy][Pp][Ee][ ]+[Hh][Tt][Mm][Ll][ ]+[Pp][Uu][Bb][Ll][Ii]"
                    r"[Cc][ ]*[\x22\x27][ ]*-//W3C[ ]*//[ ]*DTD[ ]+HTML[ ]+")
HTML_STRICT_END = r"[ ]*//[ ]*EN[ ]*[ ]*[\x22\x27]"
XHTML_STRICT_HEAD = (r"<!DOCTYPE[ ]+html[ ]+PUBLIC[ ]*[\x22\x27][ ]*-//W3C[ ]*//[ ]*DTD[ ]+"
                     r"XHTML[ ]+")


def xhtml_strict(version, system_id):
    """The strict pattern of an XHTML declaration; `system_id` is written
    without its scheme, which may be http or https."""
    return (XHTML_STRICT_HEAD + version + r"[ ]*//[ ]*EN[\x22\x27][ ]*[\x22\x27][ ]*" +
            "https?://" + system_id.replace(".", r"\.") + r"[ ]*[\x22\x27]")


XHTML1_DTD = "www.w3.org/TR/xhtml1/DTD/xhtml1-"

# key, V, support, alt (None: absent), FPI\R (None: no FPI), FPI\S
DOCUMENT_TYPES = [
    ("HTML3.2", "HTML 3.2", "False", "HTML4.01Transitional", r"DTD[ ]+HTML[ ]*3\.2",
     HTML_STRICT_HEAD + r"3\.2[ ]*(Final)*[ ]*//EN[ ]*[\x22\x27]"),
    ("HTML4.01Frameset", "HTML 4.01 Frameset", "True", None, r"DTD[ ]+HTML[ ]*4\.01[ ]*F",
     HTML_STRICT_HEAD + r"4\.01[ ]+Frameset" + HTML_STRICT_END),
    ("HTML4.01Transitional", "HTML 4.01 Transitional", "True", None,
     r"DTD[ ]+HTML[ ]*4\.01[ ]*T", HTML_STRICT_HEAD + r"4\.01[ ]+Transitional" + HTML_STRICT_END),
    ("HTML4.01Strict", "HTML 4.01 Strict", "True", None, r"DTD[ ]+HTML[ ]*4\.01[ ]*[S]?",
     HTML_STRICT_HEAD + r"4\.01" + HTML_STRICT_END),
    ("HTML4.0Frameset", "HTML 4.0 Frameset", "False", "HTML4.01Frameset",
     r"DTD[ ]+HTML[ ]*4\.0[ ]*F", HTML_STRICT_HEAD + r"4\.0[ ]+Frameset" + HTML_STRICT_END),
    ("HTML4.0Transitional", "HTML 4.0 Transitional", "False", "HTML4.01Transitional",
     r"DTD[ ]+HTML[ ]*4\.0[ ]*T", HTML_STRICT_HEAD + r"4\.0[ ]+Transitional" + HTML_STRICT_END),
    ("HTML4.0Strict", "HTML 4.0 Strict", "False", "HTML4.01Strict",
     r"DTD[ ]+HTML[ ]*4\.0[ ]*[S]?", HTML_STRICT_HEAD + r"4\.0" + HTML_STRICT_END),
    ("XHTML1.0Frameset", "XHTML 1.0 Frameset", "True", "XHTML1.0Frameset",
     r"DTD[ ]+XHTML[ ]*1\.0[ ]*F", xhtml_strict(r"1\.0[ ]+Frameset", XHTML1_DTD + "frameset.dtd")),
    ("XHTML1.0Transitional", "XHTML 1.0 Transitional", "True", "XHTML1.0Transitional",
     r"DTD[ ]+XHTML[ ]*1\.0[ ]*T",
     xhtml_strict(r"1\.0[ ]+Transitional", XHTML1_DTD + "transitional.dtd")),
    ("XHTML1.0Strict", "XHTML 1.0 Strict", "True", "XHTML1.0Strict", r"DTD[ ]+XHTML[ ]*1\.0[ ]*S",
     xhtml_strict(r"1\.0[ ]+Strict", XHTML1_DTD + "strict.dtd")),
    ("XHTML1.1", "XHTML 1.1", "False", "", r"DTD[ ]+XHTML[ ]*1\.1",
     xhtml_strict(r"1\.1", "www.w3.org/TR/xhtml11/DTD/xhtml11.dtd")),
    ("XHTMLBasic", "XHTML Basic", "False", "", r"DTD[ ]+XHTML[ ]+Basic[ ]*1\.0",
     xhtml_strict(r"Basic[ ]+1\.0", "www.w3.org/TR/xhtml-basic/xhtml-basic10.dtd")),
    ("UnknownXHTML", "Unknown XHTML", "False", "", "XHTML", None),
    ("UnknownHTML", "Unknown HTML", "False", "", "HTML", None),
    ("Nothing", None, "False", "HTML4.01Transitional", None, None),
]

NAME_PATTERN = "^[A-Za-z][-A-Za-z0-9_:.]*$"
# An XML 1.0 name: a letter of any script, "_" or ":", then name characters,
# which add digits, combining marks, connectors, "-", "." and the middle dot.
# The classes match Unicode properties, as the matcher reads UTF-8.
XML_NAME = r"[\p{L}\p{Nl}_:][\p{L}\p{Nl}\p{Mn}\p{Mc}\p{Nd}\p{Pc}_:.\xB7-]*"
NMTOKEN = "[-A-Za-z0-9_:.]+"
COLOURS = "Black|Green|Silver|Gray|Olive|White|Yellow|Maroon|Navy|Red|Blue|Purple|Teal|Fuchsia|Aqua|Lime"

# type, Reg, igCase
DATATYPES = [
    ("ID", NAME_PATTERN, "True"),
    ("IDREF", NAME_PATTERN, "True"),
    ("IDREFS", "^[A-Za-z][-A-Za-z0-9_:.]*([ ]+[A-Za-z][-A-Za-z0-9_:.]*)*$", "True"),
    ("XmlID", "^" + XML_NAME + "$", "True"),
    ("XmlIDREF", "^" + XML_NAME + "$", "True"),
    ("XmlIDREFS", "^" + XML_NAME + "([ ]+" + XML_NAME + ")*$", "True"),
    ("NUMBER", "^[0-9]+$", "True"),
    ("NAME", NAME_PATTERN, "True"),
    ("NMTOKEN", "^" + NMTOKEN + "$", "True"),
    ("NMTOKENS", "^" + NMTOKEN + "([ ]+" + NMTOKEN + ")?$", "True"),
    ("%Pixels;", "^[0-9]+$", "True"),
    ("%Length;", "^[0-9]+[%]?$", "True"),
    ("%Color;", "^(" + COLOURS + "|[#]" + "[0-9A-Fa-f]" * 6 + ")$", "True"),
    ("%align;", "^(left|center|right|justify)$", "False"),
    ("%Shape;", "^(rect|circle|poly|default)$", "False"),
    ("%IAlign;", "^(top|middle|bottom|left|right)$", "False"),
    ("%InputType;",
     "^(text|password|checkbox|radio|submit|reset|file|hidden|image|button)$", "False"),
    ("%OLStyle;", "^(1|a|A|i|I)$", "False"),
    ("%ULStyle;", "^(disc|square|circle)$", "False"),
    ("%LIStyle;", "^(disc|square|circle|1|a|A|i|I)$", "False"),
    ("%LAlign;", "^(top|bottom|left|right)$", "False"),
    ("%TFrame;", "^(void|above|below|hsides|lhs|rhs|vsides|box|border)$", "False"),
    ("%TRules;", "^(none|groups|rows|cols|all)$", "False"),
    ("%TAlign;", "^(left|center|right)$", "False"),
    ("%CAlign;", "^(top|bottom|left|right)$", "False"),
    ("%Scope;", "^(row|col|rowgroup|colgroup)$", "False"),
]

# ---------------------------------------------------------------------------
# The tree and its tagged text
# ---------------------------------------------------------------------------


class Node:
    def __init__(self, name, value=""):
        self.name, self.value, self.children = name, value, []

    def add(self, name, value=""):
        child = Node(name, value)
        self.children.append(child)
        return child


def encode_value(value):
    out = []
    for byte in value.encode("utf-8"):
        if byte <= 0x20 or chr(byte) in "%&<>\\":
            out.append("%%%02X" % byte)
        else:
            out.append(chr(byte))
    return "".join(out)


def write_node(node, out):
    out.append("<" + node.name + ">")
    out.append(encode_value(node.value) if node.value else "\r\n")
    for child in node.children:
        write_node(child, out)
    out.append("</" + node.name + ">\r\n")


def as_set(names):
    return "(" + "|".join(names) + ")"


def add_element(elements, element):
    """The element's node. Besides T, C, - and + of the tables, contents
    holds for the strict check: X, the XHTML DTD's content set where it
    differs from C; E, the values of the enumerated attributes; A, the
    attributes the XHTML DTD adds; M and I, content_automaton and
    implied_start_tags."""
    node = elements.add(element.name, element.name)
    contents = node.add("contents")
    if element.plus:
        contents.add("+", as_set(element.plus))
    contents.add("T", element.tag)
    content = element.content
    contents.add("C", content if isinstance(content, str) else as_set(content))
    contents.add("-", as_set(element.minus) if element.minus else "")
    strict = element.strict_content
    if strict is not None and (isinstance(content, str) or set(strict) != set(content)):
        contents.add("X", as_set(strict))
    if element.enumerated:
        contents.add("E", as_set(element.enumerated))
    if element.strict_attributes:
        contents.add("A", as_set(element.strict_attributes))
    if element.automaton is not None:
        contents.add("M", element.automaton)
        if element.implied:
            contents.add("I", element.implied)
    attlist = node.add("attlist")
    for name, attr_type, value in element.attributes:
        attribute = attlist.add(name, name)
        attribute.add("type", attr_type)
        attribute.add("value", value)


# The character entity sets every HTML 4.01 DTD declares; XHTML 1.0 adds apos.
ENTITY_FILES = ["HTMLlat1.ent", "HTMLsymbol.ent", "HTMLspecial.ent"]


def entity_names(dtd_dir):
    names = []
    for file_name in ENTITY_FILES:
        with open(os.path.join(dtd_dir, file_name), encoding="latin-1") as f:
            names += re.findall(r"<!ENTITY\s+([A-Za-z][A-Za-z0-9]*)\s+CDATA", f.read())
    return names


def build_tree(tables, entities):
    checker = Node("Checker")
    dfn = checker.add("dfn")
    for key, label, support, alt, recognise, strict in DOCUMENT_TYPES:
        entry = dfn.add(key)
        if recognise is not None:
            fpi = entry.add("FPI")
            fpi.add("R", recognise)
            if strict is not None:
                fpi.add("S", strict)
        if label is not None:
            entry.add("V", label)
        entry.add("support", support)
        if alt is not None:
            entry.add("alt", alt)
        if key in tables:
            elements = entry.add("Elements")
            flavour = key.replace("XHTML1.0", "").replace("HTML4.01", "")
            for name in ELEMENT_ORDER[flavour]:
                add_element(elements, tables[key][name])
    # Name sets of the general entities, for the strict check of references.
    entity = checker.add("entity")
    entity.add("HTML", "|" + "|".join(entities) + "|")
    entity.add("XHTML", "|" + "|".join(entities + ["apos"]) + "|")
    common = checker.add("datatype").add("Common")
    for name, pattern, ignore_case in DATATYPES:
        datatype = common.add(name)
        datatype.add("Reg", pattern)
        datatype.add("igCase", ignore_case)
    return checker


def generate(dtd_dir, xhtml_dir):
    out = []
    write_node(build_tree(build_tables(dtd_dir, xhtml_dir), entity_names(dtd_dir)), out)
    return "".join(out).encode("utf-8")


def main():
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("--dtd-dir", default=DEFAULT_DTD_DIR)
    parser.add_argument("--xhtml-dtd-dir", default=DEFAULT_XHTML_DTD_DIR)
    group = parser.add_mutually_exclusive_group()
    group.add_argument("-o", "--output")
    group.add_argument("--check")
    args = parser.parse_args()
    text = generate(args.dtd_dir, args.xhtml_dtd_dir)
    if args.check:
        with open(args.check, "rb") as f:
            committed = f.read()
        if committed != text:
            at = next((i for i, (a, b) in enumerate(zip(committed, text)) if a != b),
                      min(len(committed), len(text)))
            line = committed[:at].count(b"\n") + 1
            sys.exit("%s differs from the generated text from line %d on; regenerate it with %s -o %s"
                     % (args.check, line, sys.argv[0], args.check))
        print("%s matches the generated text (%d lines)" % (args.check, text.count(b"\n")))
    elif args.output:
        with open(args.output, "wb") as f:
            f.write(text)
    else:
        sys.stdout.buffer.write(text)


if __name__ == "__main__":
    main()
