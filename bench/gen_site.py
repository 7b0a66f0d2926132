#!/usr/bin/env python3
"""Writes a sample site for measuring checkers: pages of everyday markup in a
folder tree, in the four Japanese codes, with a few typical faults each and
about ten relative links per page, some of them broken; images, style sheets
and text files beside them. The same arguments give the same bytes.

    gen_site.py OUTDIR [--pages N] [--seed S]
"""

import argparse
import os
import posixpath
import random
import sys

DOCTYPES = {
    "strict": '<!DOCTYPE HTML PUBLIC "-//W3C//DTD HTML 4.01//EN" '
              '"http://www.w3.org/TR/html4/strict.dtd">',
    "transitional": '<!DOCTYPE HTML PUBLIC "-//W3C//DTD HTML 4.01 Transitional//EN" '
                    '"http://www.w3.org/TR/html4/loose.dtd">',
    "frameset": '<!DOCTYPE HTML PUBLIC "-//W3C//DTD HTML 4.01 Frameset//EN" '
                '"http://www.w3.org/TR/html4/frameset.dtd">',
    "xhtml-strict": '<!DOCTYPE html PUBLIC "-//W3C//DTD XHTML 1.0 Strict//EN" '
                    '"http://www.w3.org/TR/xhtml1/DTD/xhtml1-strict.dtd">',
    "xhtml-transitional": '<!DOCTYPE html PUBLIC "-//W3C//DTD XHTML 1.0 Transitional//EN" '
                          '"http://www.w3.org/TR/xhtml1/DTD/xhtml1-transitional.dtd">',
    "none": "",
    "html5": "<!DOCTYPE html>",
}
DOCTYPE_WEIGHTS = {"strict": 24, "transitional": 26, "frameset": 4, "xhtml-strict": 14,
                   "xhtml-transitional": 16, "none": 9, "html5": 7}

# Python codec and the name the page announces.
ENCODINGS = {"sjis": ("cp932", "Shift_JIS"), "euc": ("euc_jp", "EUC-JP"),
             "jis": ("iso2022_jp", "ISO-2022-JP"), "utf8": ("utf-8", "UTF-8")}
ENCODING_WEIGHTS = {"sjis": 35, "euc": 20, "jis": 15, "utf8": 30}

# Characters every one of the four codes holds (JIS X 0208).
NOUNS = ["サイト", "文書", "検査", "設定", "画面", "情報", "利用者", "製品", "案内", "会社",
         "記事", "資料", "更新", "一覧", "質問", "回答", "地図", "連絡先", "営業時間", "価格",
         "会員", "申し込み", "手続き", "お知らせ", "技術", "開発", "環境", "文字コード", "見出し",
         "表", "画像", "リンク", "目次", "索引", "東京", "大阪", "天気", "料理", "旅行", "図書館"]
PHRASES = ["を確認します", "について説明します", "が変更されました", "をご覧ください",
           "を追加しました", "は次のとおりです", "にご注意ください", "を受け付けています",
           "が必要です", "を公開しました", "はありません", "をお知らせします"]
WORDS = ["HTML", "CSS", "Web", "FAQ", "PDF", "2024年", "3月", "10日", "100円", "第2版"]
FOLDER_NAMES = ["about", "docs", "guide", "api", "news", "products", "items", "support",
                "faq", "archive", "blog", "event", "shop", "help", "lib"]

STRICT_INLINE = ["em", "strong", "code", "span", "abbr", "cite", "kbd", "q"]


def choose(rng, weights):
    keys = list(weights)
    return rng.choices(keys, weights=[weights[k] for k in keys])[0]


def sentence(rng):
    parts = [rng.choice(NOUNS), "の", rng.choice(NOUNS), rng.choice(PHRASES)]
    if rng.random() < 0.4:
        parts.insert(0, rng.choice(WORDS) + "の")
    return "".join(parts) + "。"


def text(rng, low=1, high=3):
    return "".join(sentence(rng) for _ in range(rng.randint(low, high)))


class Page:
    def __init__(self, path, doctype, encoding, anchors):
        self.path = path
        self.doctype = doctype
        self.encoding = encoding
        self.anchors = anchors
        self.xhtml = doctype.startswith("xhtml")


def make_folders(rng, count):
    folders = [""]
    depth = {"": 0}
    while len(folders) < count:
        parent = rng.choice([f for f in folders if depth[f] < 3])
        name = f"{parent}{rng.choice(FOLDER_NAMES)}{len(folders)}/"
        folders.append(name)
        depth[name] = depth[parent] + 1
    return folders


def plan_pages(rng, count):
    folders = make_folders(rng, max(1, count // 40))
    pages, used = [], set()
    for i in range(count):
        folder = folders[i % len(folders)] if i < len(folders) else rng.choice(folders)
        name = "index.html" if folder + "index.html" not in used else \
            f"page{i}.{'htm' if rng.random() < 0.1 else 'html'}"
        used.add(folder + name)
        anchors = [f"sec{k}" for k in range(1, rng.randint(3, 7))]
        pages.append(Page(folder + name, choose(rng, DOCTYPE_WEIGHTS),
                          choose(rng, ENCODING_WEIGHTS), anchors))
    return folders, pages


def plan_assets(rng, folders):
    assets = ["css/style.css", "img/logo.png"]
    assets += [f"img/photo{k}.gif" for k in range(max(2, len(folders) // 2))]
    assets += [f"{rng.choice(folders)}notes{k}.txt" for k in range(max(1, len(folders) // 3))]
    return sorted(set(assets))


class Links:
    """The hrefs one page will hold, broken ones included, taken in order."""

    def __init__(self, rng, page, pages, by_folder, assets):
        self.rng = rng
        self.page = page
        self.base = posixpath.dirname(page.path)
        made = [self.make(pages, by_folder) for _ in range(rng.randint(7, 13))]
        self.hrefs = [href for href, _ in made]
        self.broken = sum(1 for _, broken in made if broken)
        linked = [asset for asset in assets if not asset.endswith(".css")]
        self.asset_refs = [self.relative(rng.choice(linked)) for _ in range(2)]
        self.css = self.relative("css/style.css")

    def relative(self, target):
        return posixpath.relpath(target, self.base or ".")

    def make(self, pages, by_folder):
        rng = self.rng
        roll = rng.random()
        if roll < 0.03:
            return f"missing{rng.randint(1, 99)}.html", True
        if roll < 0.06:
            target = rng.choice(pages)
            return self.href(target, "nosuch"), True
        if roll < 0.12:
            return "#" + rng.choice(self.page.anchors), False
        folder = posixpath.dirname(self.page.path)
        pool = by_folder[folder] if rng.random() < 0.5 else pages
        target = rng.choice(pool)
        fragment = rng.choice(target.anchors) if rng.random() < 0.4 else None
        return self.href(target, fragment), False

    def href(self, target, fragment):
        if target is self.page:
            return "#" + (fragment or self.page.anchors[0])
        href = self.relative(target.path)
        return href + "#" + fragment if fragment else href

    def take(self):
        return self.hrefs.pop() if self.hrefs else None


class Writer:
    """Builds the markup of one page: blocks of everyday content until the
    page reaches its size, with its links spread over them and a few faults."""

    def __init__(self, rng, page, links):
        self.rng = rng
        self.page = page
        self.links = links
        self.x = page.xhtml
        self.ids = 0
        self.lines = []
        self.codec = ENCODINGS[page.encoding][0]
        self.measured = 0  # lines counted in `self.bytes`
        self.bytes = 0

    def size(self):
        for line in self.lines[self.measured:]:
            self.bytes += len(line.encode(self.codec)) + 1
        self.measured = len(self.lines)
        return self.bytes

    def empty(self, tag):
        return f"<{tag} />" if self.x else f"<{tag}>"

    def new_id(self, prefix):
        self.ids += 1
        return f"{prefix}{self.ids}"

    def inline(self):
        rng = self.rng
        pieces = [text(rng, 1, 2)]
        for _ in range(rng.randint(1, 3)):
            tag = rng.choice(STRICT_INLINE)
            pieces.append(f"<{tag}>{rng.choice(NOUNS)}</{tag}>{text(rng, 1, 1)}")
        href = self.links.take() if rng.random() < 0.6 else None
        if href:
            pieces.append(f'<a href="{href}">{rng.choice(NOUNS)}</a>')
        return "".join(pieces)

    def close(self, tag):
        # HTML lets these end tags out; XHTML does not.
        return "" if not self.x and self.rng.random() < 0.3 else f"</{tag}>"

    def paragraph(self):
        start = "<p>"
        if self.page.doctype.endswith("transitional") and self.rng.random() < 0.2:
            start = '<p align="center">'
        self.lines.append(f"{start}{self.inline()}{self.close('p')}")

    def heading(self, anchor):
        level = self.rng.randint(2, 4)
        if self.rng.random() < 0.3:
            self.lines.append(f'<h{level}><a name="{anchor}">{text(self.rng, 1, 1)}</a></h{level}>')
        else:
            self.lines.append(f'<h{level} id="{anchor}">{text(self.rng, 1, 1)}</h{level}>')

    def list_block(self):
        tag = self.rng.choice(["ul", "ol"])
        self.lines.append(f"<{tag}>")
        for _ in range(self.rng.randint(3, 6)):
            self.lines.append(f"<li>{self.inline()}{self.close('li')}")
        self.lines.append(f"</{tag}>")

    def definition_list(self):
        self.lines.append("<dl>")
        for _ in range(self.rng.randint(2, 4)):
            self.lines.append(f"<dt>{self.rng.choice(NOUNS)}{self.close('dt')}")
            self.lines.append(f"<dd>{text(self.rng)}{self.close('dd')}")
        self.lines.append("</dl>")

    def table(self):
        rng = self.rng
        columns = rng.randint(2, 5)
        self.lines.append(f'<table summary="{rng.choice(NOUNS)}" border="1">')
        self.lines.append(f"<caption>{rng.choice(NOUNS)}の一覧</caption>")
        self.lines.append("<thead><tr>" + "".join(
            f"<th>{rng.choice(NOUNS)}</th>" for _ in range(columns)) + "</tr></thead>")
        self.lines.append("<tbody>")
        for _ in range(rng.randint(2, 6)):
            cells = "".join(f"<td>{rng.choice(WORDS)} {rng.choice(NOUNS)}{self.close('td')}"
                            for _ in range(columns))
            self.lines.append(f"<tr>{cells}{self.close('tr')}")
        self.lines.append("</tbody></table>")

    def form(self):
        rng = self.rng
        field = self.new_id("f")
        self.lines += [
            '<form action="/cgi-bin/search.cgi" method="get">',
            f'<p><label for="{field}">{rng.choice(NOUNS)}</label> '
            + self.empty(f'input type="text" name="q" id="{field}" size="20"'),
            '<select name="s">' + "".join(f'<option value="{k}">{rng.choice(NOUNS)}</option>'
                                          for k in range(3)) + "</select>",
            f'<textarea name="t" rows="3" cols="40">{text(rng, 1, 1)}</textarea>',
            self.empty('input type="submit" value="送信"') + "</p>",
            "</form>",
        ]

    def comment(self):
        self.lines.append(f"<!-- {self.rng.choice(NOUNS)}: {self.rng.randint(1, 999)} -->")

    def script(self):
        body = ['if (a < b && c > 0) {', '  document.write("<p>" + a + "</p>");', "}"]
        if self.x:
            self.lines += ['<script type="text/javascript">', "//<![CDATA["] + body + \
                ["//]]>", "</script>"]
        else:
            self.lines += ['<script type="text/javascript">', "<!--"] + body + \
                ["//-->", "</script>"]

    def image(self):
        src = self.links.asset_refs[self.rng.randrange(2)]
        label = self.rng.choice(NOUNS)
        if src.endswith(".txt"):
            self.lines.append(f'<p><a href="{src}">{label}</a></p>')
        else:
            self.lines.append("<p>" + self.empty(f'img src="{src}" alt="{label}"') + "</p>")

    def fault(self, anchors):
        rng = self.rng
        kind = rng.randrange(7)
        word = rng.choice(NOUNS)
        if kind == 0:
            self.lines.append(f"<p>{text(rng, 1, 1)}<b>{word}{text(rng, 1, 1)}</p>")
        elif kind == 1:
            self.lines.append(f"<p><b><i>{word}</b></i>{text(rng, 1, 1)}</p>")
        elif kind == 2:
            self.lines.append(f'<p colour="red">{text(rng, 1, 1)}</p>')
        elif kind == 3:
            self.lines.append(f'<div id="{rng.choice(anchors)}">{text(rng, 1, 1)}</div>')
        elif kind == 4:
            self.lines.append(f"<p>{word} 1 < 2 {text(rng, 1, 1)}</p>")
        elif kind == 5:
            href = "/cgi-bin/search.cgi?q=1&amp;s=2&t=3"
            self.lines.append(f'<p><a href="{href}">{word}</a> & {word}</p>')
        elif self.x:
            self.lines.append(f"<P class=note>{word}<br></P>")
        else:
            self.lines.append(f'<center><font color="red">{word}</font></center>')

    def body(self, size):
        rng = self.rng
        blocks = [self.paragraph, self.paragraph, self.paragraph, self.list_block, self.table,
                  self.definition_list, self.form, self.comment, self.script, self.image]
        anchors = list(self.page.anchors)
        faults = rng.randint(2, 4)
        self.lines.append(f'<h1><a name="top">{text(rng, 1, 1)}</a></h1>')
        while self.size() < size or anchors or faults:
            if anchors and rng.random() < 0.35:
                self.heading(anchors.pop(0))
            elif faults and rng.random() < 0.2:
                self.fault(self.page.anchors)
                faults -= 1
            else:
                rng.choice(blocks)()
        rest = []
        while (href := self.links.take()) is not None:
            rest.append(f'<li><a href="{href}">{rng.choice(NOUNS)}</a></li>')
        if rest:
            self.lines += ["<ul>"] + rest + ["</ul>"]
        self.lines.append('<p><a href="#top">ページの先頭へ</a></p>')

    def head(self, charset):
        title = f"<title>{text(self.rng, 1, 1)}</title>"
        if self.page.doctype == "html5":
            meta = f'<meta charset="{charset}">'
        else:
            meta = self.empty('meta http-equiv="Content-Type" '
                              f'content="text/html; charset={charset}"')
        css = self.empty(f'link rel="stylesheet" type="text/css" href="{self.links.css}"')
        return ["<head>", meta, title, css, "</head>"]

    def document(self, size):
        page = self.page
        charset = ENCODINGS[page.encoding][1]
        top = []
        if page.xhtml and self.rng.random() < 0.5:
            top.append(f'<?xml version="1.0" encoding="{charset}"?>')
        if DOCTYPES[page.doctype]:
            top.append(DOCTYPES[page.doctype])
        top.append('<html xmlns="http://www.w3.org/1999/xhtml" xml:lang="ja" lang="ja">'
                   if page.xhtml else '<html lang="ja">')
        top += self.head(charset)
        if page.doctype == "frameset":
            frames = [self.links.take() or "index.html" for _ in range(2)]
            top += ['<frameset cols="25%,*">'] + [
                f'<frame src="{src}" name="f{k}">' for k, src in enumerate(frames)]
            top.append("<noframes><body>")
            self.body(size)
            return "\n".join(top + self.lines + ["</body></noframes>", "</frameset>", "</html>"])
        self.body(size)
        return "\n".join(top + ["<body>"] + self.lines + ["</body>", "</html>"])


def page_bytes(rng, page, links):
    markup = Writer(rng, page, links).document(rng.randint(2500, 6000))
    if rng.random() < 0.2:
        markup = markup.replace("\n", "\r\n")
    return (markup + "\n").encode(ENCODINGS[page.encoding][0])


# Smallest files of their kind; a checker only needs them to exist.
GIF = bytes.fromhex("47494638396101000100800000000000ffffff21f90401000000002c00000000"
                    "010001000002024401003b")
PNG = bytes.fromhex("89504e470d0a1a0a0000000d4948445200000001000000010806000000"
                    "1f15c4890000000d49444154789c6300010000050001"
                    "0d0a2db40000000049454e44ae426082")


def asset_bytes(rng, path):
    if path.endswith(".gif"):
        return GIF
    if path.endswith(".png"):
        return PNG
    if path.endswith(".css"):
        return b"body { margin: 0 1em; }\nh1, h2 { color: #336; }\n.note { font-size: small; }\n"
    return (text(rng, 3, 6) + "\n").encode("cp932")


def write(outdir, path, data):
    full = os.path.join(outdir, path)
    os.makedirs(os.path.dirname(full), exist_ok=True)
    with open(full, "wb") as out:
        out.write(data)


def main():
    parser = argparse.ArgumentParser(description=__doc__.split("\n\n")[0])
    parser.add_argument("outdir")
    parser.add_argument("--pages", type=int, default=200)
    parser.add_argument("--seed", type=int, default=1)
    args = parser.parse_args()
    if args.pages < 1:
        parser.error("--pages must be at least 1")

    rng = random.Random(args.seed)
    folders, pages = plan_pages(rng, args.pages)
    assets = plan_assets(rng, folders)
    by_folder = {}
    for page in pages:
        by_folder.setdefault(posixpath.dirname(page.path), []).append(page)

    total = links = broken = 0
    for page in pages:
        page_links = Links(rng, page, pages, by_folder, assets)
        links += len(page_links.hrefs)
        broken += page_links.broken
        data = page_bytes(rng, page, page_links)
        total += len(data)
        write(args.outdir, page.path, data)
    for path in assets:
        write(args.outdir, path, asset_bytes(rng, path))
    print(f"{args.outdir}: {len(pages)} pages, {total} bytes, {len(assets)} other files, "
          f"{links} planned links ({broken} broken)", file=sys.stderr)


if __name__ == "__main__":
    main()
