"""Reading a document's navigation back with tools that are not ours: qpdf for the PDF's outline,
link annotations and destinations, poppler's pdftotext for where each word is printed, and
Python's HTML parser for the ids, links and headings of the HTML."""

import html.parser
import json
import os
import re
import subprocess
import tempfile


def run_document(doc_binary, library, fmt, out):
    """A whole document run of `library`, with the options of an empty registry."""
    env = dict(os.environ, QT_QPA_PLATFORM="offscreen")
    env["QUILLMARK_REGISTRY_DIR"] = tempfile.mkdtemp(prefix="qm-registry-")
    subprocess.run([doc_binary, "document", library, "--format", fmt, "-o", out], env=env, check=True,
                   stdout=subprocess.DEVNULL)


class Pdf:
    """A PDF as qpdf and pdftotext see it. Positions are points from the page's top left."""

    def __init__(self, path):
        self.path = path
        doc = json.loads(subprocess.run(["qpdf", "--json=2", path], check=True, capture_output=True).stdout)
        self.objects = doc["qpdf"][1]
        self.page_refs = [page["object"] for page in doc["pages"]]
        self.outlines = doc["outlines"]
        self.root = self.resolve(doc["qpdf"][1]["trailer"]["value"]["/Root"])
        self.heights = [self.resolve(ref)["/MediaBox"][3] for ref in self.page_refs]
        self._words = None
        self._texts = None

    def resolve(self, value):
        while isinstance(value, str) and value.endswith(" R"):
            value = self.objects["obj:" + value]["value"]
        return value

    def destination(self, dest):
        """(page index from 0, top in points from the page's top) of an /XYZ destination."""
        page = self.page_refs.index(dest[0])
        return page, self.heights[page] - dest[3]

    def links(self, page):
        """(left, top, right, bottom, destination) of each link annotation of a page."""
        found = []
        for ref in self.resolve(self.resolve(self.page_refs[page]).get("/Annots", [])):
            annot = self.resolve(ref)
            if annot.get("/Subtype") != "/Link" or "/Dest" not in annot:
                continue
            x1, y1, x2, y2 = annot["/Rect"]
            h = self.heights[page]
            found.append((x1, h - y2, x2, h - y1, self.destination(annot["/Dest"])))
        return found

    def words(self, page):
        """(text, left, top, right, bottom) of every word pdftotext finds on a page."""
        if self._words is None:
            # One pdftotext for the whole file: a long document has hundreds of pages.
            out = subprocess.run(["pdftotext", "-bbox", self.path, "-"], check=True, capture_output=True,
                                 text=True).stdout
            word = re.compile(r'<word xMin="([\d.]+)" yMin="([\d.]+)" xMax="([\d.]+)" yMax="([\d.]+)">(.*?)</word>')
            self._words = [
                [(html.unescape(m.group(5)), float(m.group(1)), float(m.group(2)), float(m.group(3)), float(m.group(4)))
                 for m in word.finditer(block)]
                for block in out.split("<page ")[1:]]
        return self._words[page]

    def page_texts(self):
        """The text of every page, in the page order, as pdftotext lays it out."""
        if self._texts is None:
            out = subprocess.run(["pdftotext", "-layout", self.path, "-"], check=True, capture_output=True,
                                 text=True).stdout
            self._texts = out.split("\f")[:len(self.page_refs)]
        return self._texts

    def text_at(self, page, top, depth=14):
        """The words of the line printed at `top` (within `depth` points below it)."""
        return " ".join(w[0] for w in self.words(page) if top - 2 <= w[2] <= top + depth)

    def link_over(self, page, word):
        """The destination of the link that covers the first word matching `word` (a pattern)."""
        for text, left, top, right, bottom in self.words(page):
            if not re.fullmatch(word, text):
                continue
            x, y = (left + right) / 2, (top + bottom) / 2
            for x1, y1, x2, y2, dest in self.links(page):
                if x1 <= x <= x2 and y1 <= y <= y2:
                    return dest
        return None

    def page_with(self, pattern):
        """The first page whose text holds a line matching `pattern`."""
        for page, text in enumerate(self.page_texts()):
            if re.search(pattern, text):
                return page
        return None


class HtmlDocument(html.parser.HTMLParser):
    """Every element's id with its tag and text, every link with its text, every heading."""

    VOID = {"meta", "br", "hr", "img", "input", "link"}

    def __init__(self, text):
        super().__init__(convert_charrefs=True)
        self.ids = {}          # id -> [tag, text]
        self.links = []        # [href, text]
        self.headings = []     # (tag, text)
        self.tags = []         # (tag, attributes) of every start tag
        self.title = ""
        self._open = []        # [tag, id, text] of the open elements
        self._links = []
        self.feed(text)

    def handle_starttag(self, tag, attrs):
        self.tags.append((tag, attrs))
        if tag in self.VOID:
            return
        attributes = dict(attrs)
        self._open.append([tag, attributes.get("id"), ""])
        if attributes.get("id"):
            self.ids[attributes["id"]] = [tag, ""]
        if tag == "a" and "href" in attributes:
            self._links.append([attributes["href"], ""])

    def handle_endtag(self, tag):
        if tag in self.VOID:
            return
        while self._open:
            open_tag, element_id, text = self._open.pop()
            if element_id:
                self.ids[element_id][1] = text
            if open_tag in ("h1", "h2", "h3"):
                self.headings.append((open_tag, text))
            if open_tag == "title":
                self.title = text
            if open_tag == "a" and self._links:
                self.links.append(self._links.pop())
            if open_tag == tag:
                break

    def handle_data(self, data):
        if self._open and self._open[-1][0] in ("script", "style"):
            return
        for element in self._open:
            element[2] += data
        for link in self._links:
            link[1] += data

    def target_of(self, text_pattern):
        """The href of the first link whose text matches `text_pattern`."""
        for href, text in self.links:
            if re.search(text_pattern, text):
                return href
        return None
