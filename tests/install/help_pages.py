"""The help pages of one language and their map from help context number to page.

Checks that every page is well formed, every link and section it names exists, the contents page
reaches every page, the map names only existing pages and sections, and every help context number
the program's sources pass (named help or context constants and fields, and the numbers given to
the message and help routines) has a page.

Usage: help_pages.py <help folder of one language> <source folder>
"""

import html.parser
import os
import re
import sys
import unittest
import urllib.parse

HELP = sys.argv[1] if len(sys.argv) > 1 else "resources/help/en"
SOURCES = sys.argv[2] if len(sys.argv) > 2 else "src"
FIXED_PAGES = ["index.html", "keywords.html", "search.html"]


class Page(html.parser.HTMLParser):
    """What a check needs of a page: its title, the ids it defines, the links it makes."""

    VOID = {"area", "base", "br", "col", "embed", "hr", "img", "input", "link", "meta", "source", "wbr"}

    def __init__(self, path):
        super().__init__()
        self.ids, self.links, self.title, self.problems = set(), [], "", []
        self._open, self._in_title = [], False
        with open(path, encoding="utf-8") as text:
            self.feed(text.read())
        self.close()
        if self._open:
            self.problems.append("unclosed " + ", ".join(self._open))

    def handle_starttag(self, tag, attrs):
        attributes = dict(attrs)
        if "id" in attributes:
            if attributes["id"] in self.ids:
                self.problems.append("id used twice: " + attributes["id"])
            self.ids.add(attributes["id"])
        if tag == "a" and "href" in attributes:
            self.links.append(attributes["href"])
        if tag not in self.VOID:
            self._open.append(tag)
        self._in_title = tag == "title"

    def handle_endtag(self, tag):
        if tag in self.VOID:
            return
        if not self._open or self._open[-1] != tag:
            self.problems.append("</%s> closes %s" % (tag, self._open[-1] if self._open else "nothing"))
            return
        self._open.pop()
        self._in_title = False

    def handle_data(self, data):
        if self._in_title:
            self.title += data.strip()


def read_map(folder):
    """The map's entries in file order: (line number, context, page, section)."""
    entries = []
    with open(os.path.join(folder, "context.map"), encoding="utf-8") as text:
        for number, line in enumerate(text, 1):
            line = line.strip()
            if not line or line.startswith(";"):
                continue
            context, _, target = line.partition("=")
            page, _, section = target.strip().partition("#")
            entries.append((number, int(context), page, section))
    return entries


def without_comments_and_strings(text):
    out, i = [], 0
    while i < len(text):
        if text.startswith("//", i):
            i = text.find("\n", i) if "\n" in text[i:] else len(text)
        elif text.startswith("/*", i):
            end = text.find("*/", i + 2)
            i = len(text) if end < 0 else end + 2
            out.append(" ")
        elif text[i] in "\"'":
            quote, i = text[i], i + 1
            while i < len(text) and text[i] != quote:
                i += 2 if text[i] == "\\" else 1
            i += 1
            out.append('""')
        else:
            out.append(text[i])
            i += 1
    return "".join(out)


HELP_NAME = re.compile(r"\b\w*(?:[Hh]elp|[Cc]ontext)\w*\s*(?:=|\{)([^;,{}]*)")
HELP_CALL = re.compile(r"\b(?:Show\w*(?:Dialog|Error|Alert|Warning)\w*|Notice|HtmlHelp\w*|\w*AndShowError\w*)\s*\(")
NUMBER = re.compile(r"(?<![\w.])(\d{4,7})(?![\w.])")


def call_arguments(text, open_paren):
    depth = 0
    for i in range(open_paren, len(text)):
        if text[i] in "([{":
            depth += 1
        elif text[i] in ")]}":
            depth -= 1
            if depth == 0:
                return text[open_paren + 1:i]
    return ""


def program_help_contexts(folder):
    """{context: [files]} of the help context numbers the sources pass."""
    found = {}
    for root, _, files in os.walk(folder):
        for name in files:
            if not name.endswith((".cpp", ".h")):
                continue
            path = os.path.join(root, name)
            with open(path, encoding="utf-8") as source:
                text = without_comments_and_strings(source.read())
            pieces = [m.group(1) for m in HELP_NAME.finditer(text)]
            pieces += [call_arguments(text, m.end() - 1) for m in HELP_CALL.finditer(text)]
            for piece in pieces:
                for number in NUMBER.findall(piece):
                    found.setdefault(int(number), []).append(os.path.relpath(path, folder))
    return found


class HelpPagesTest(unittest.TestCase):
    @classmethod
    def setUpClass(cls):
        names = sorted(n for n in os.listdir(HELP) if n.endswith(".html"))
        cls.pages = {name: Page(os.path.join(HELP, name)) for name in names}
        cls.map = read_map(HELP)

    def test_pages_are_well_formed_and_titled(self):
        for page in FIXED_PAGES:
            self.assertIn(page, self.pages)
        for name, page in self.pages.items():
            self.assertEqual(page.problems, [], name)
            self.assertTrue(page.title, name)

    def test_links_reach_existing_pages_and_sections(self):
        for name, page in self.pages.items():
            for link in page.links:
                target = urllib.parse.urlsplit(link)
                if target.scheme or target.netloc:
                    continue
                linked = urllib.parse.unquote(target.path) or name
                self.assertIn(linked, self.pages, "%s links %s" % (name, link))
                if target.fragment:
                    self.assertIn(target.fragment, self.pages[linked].ids, "%s links %s" % (name, link))

    def test_contents_reach_every_page(self):
        linked = {urllib.parse.urlsplit(link).path for link in self.pages["index.html"].links}
        self.assertEqual(sorted(set(self.pages) - linked - {"index.html"}), [])

    def test_search_covers_every_section(self):
        with open(os.path.join(HELP, "search.js"), encoding="utf-8") as script:
            targets = set(re.findall(r'"u": "([^"]+)"', script.read()))
        sections = {"%s#%s" % (name, section) for name, page in self.pages.items() if name not in FIXED_PAGES
                    for section in page.ids}
        self.assertEqual(sorted(sections - targets), [], "sections the search does not know")
        for target in targets:
            name, _, section = target.partition("#")
            self.assertIn(section, self.pages[name].ids, target)

    def test_map_names_existing_pages_once_per_context(self):
        seen = {}
        for line, context, page, section in self.map:
            self.assertNotIn(context, seen, "context %d on lines %s and %d" % (context, seen.get(context), line))
            seen[context] = line
            self.assertIn(page, self.pages, "line %d" % line)
            if section:
                self.assertIn(section, self.pages[page].ids, "line %d" % line)

    def test_every_context_the_program_uses_has_a_page(self):
        mapped = {context for _, context, _, _ in self.map}
        used = program_help_contexts(SOURCES)
        self.assertGreater(len(used), 5, "the source scan finds the program's help contexts")
        missing = {context: files for context, files in used.items() if context not in mapped}
        self.assertEqual(missing, {})


if __name__ == "__main__":
    unittest.main(argv=sys.argv[:1], verbosity=2)
