#!/usr/bin/env python3
"""A contents entry, an index row and a cross-link each land where they should, in the PDF, the
one-file HTML and the paged HTML of a whole document run, read back with qpdf, poppler and an
HTML parser; and a long document, whose PDF is painted in parts and joined, whole and in order.

    check_navigation.py QUILLMARK_DOC LIBRARY LONG_LIBRARY
"""

import os
import re
import sys
import tempfile
import unittest
import urllib.parse

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from readback import HtmlDocument, Pdf, run_document  # noqa: E402

DOC, LIBRARY, LONG_LIBRARY = sys.argv[1], sys.argv[2], sys.argv[3]
WORK = tempfile.mkdtemp(prefix="qm-navigation-")

# What a reader follows, where it is printed, and the line it must land on.
#   name, page holding the link (a pattern of its text), the link's word (PDF) or text (HTML),
#   the line landed on (PDF) or the target element's text (HTML)
LINKS = [
    ("contents entry", r"Table of Contents", r"Album\.+\d+", r"^\s*Album\.", r"Class Name: Album"),
    ("index row", r"SortOrder\s+Property\s+Album", r"SortOrder", r"(^|\d)SortOrder\s*Property", r"^SortOrder$"),
    ("cross-link to an interface of its own", r"Class Name: Gallery", r"GalleryEvents", r"^GalleryEvents$",
     r"Interface Name: GalleryEvents"),
    ("cross-link to an enumeration", r"Class Name: Album", r"GallerySortOrder", r"^GallerySortOrder$",
     r"^GallerySortOrder$"),
    ("cross-link through a default interface", r"Class Name: Album", r"IPictures", r"^IPictures$",
     r"Class Name: Pictures"),
]


def setUpModule():
    global PDF, LONG_PDF, HTML, PAGED
    run_document(DOC, LIBRARY, "pdf", os.path.join(WORK, "doc.pdf"))
    PDF = Pdf(os.path.join(WORK, "doc.pdf"))
    run_document(DOC, LONG_LIBRARY, "pdf", os.path.join(WORK, "long.pdf"))
    LONG_PDF = Pdf(os.path.join(WORK, "long.pdf"))
    run_document(DOC, LIBRARY, "html-pages", os.path.join(WORK, "doc.html"))
    with open(os.path.join(WORK, "doc.html"), encoding="utf-8") as f:
        HTML = HtmlDocument(f.read())
    os.mkdir(os.path.join(WORK, "paged"))
    run_document(DOC, LIBRARY, "html-paged", os.path.join(WORK, "paged", "doc.html"))
    PAGED = {}
    for name in os.listdir(os.path.join(WORK, "paged")):
        with open(os.path.join(WORK, "paged", name), encoding="utf-8") as f:
            PAGED[name] = HtmlDocument(f.read())


class PdfNavigation(unittest.TestCase):
    def test_links_land_on_their_line(self):
        for name, page_text, word, _, landing in LINKS:
            with self.subTest(name):
                page = PDF.page_with(page_text)
                self.assertIsNotNone(page, page_text)
                dest = PDF.link_over(page, word)
                self.assertIsNotNone(dest, f"no link over {word} on page {page + 1}")
                self.assertRegex(PDF.text_at(*dest), landing.strip("^$"))

    def test_outline_holds_the_chapter_and_the_contents(self):
        def titles(items):
            return [(item["title"], titles(item["kids"])) for item in items]
        outline = titles(PDF.outlines)
        self.assertEqual([title for title, _ in outline], ["QuillmarkGallery (1.0)", "Table of Contents"])
        sections = outline[0][1]
        self.assertEqual([title for title, _ in sections], ["Enums", "Types", "Classes", "Interfaces", "Index"])
        self.assertEqual([title for title, _ in sections[2][1]], ["Album", "Albums", "Gallery", "Picture", "Pictures"])
        self.assertEqual([title for title, _ in sections[3][1]], ["GalleryEvents"])
        self.assertEqual(PDF.root.get("/PageMode"), "/UseOutlines")

    def test_outline_entries_land_on_their_headings(self):
        def walk(items):
            for item in items:
                yield item
                yield from walk(item["kids"])
        expected = {"Enums": r"Enums", "Album": r"Class Name: Album", "GalleryEvents": r"Interface Name: GalleryEvents",
                    "Index": r"Index",
                    "Table of Contents": r"Table of Contents", "Dimensions": r"Public Type Dimensions"}
        for item in walk(PDF.outlines):
            if item["title"] in expected:
                with self.subTest(item["title"]):
                    self.assertRegex(PDF.text_at(*PDF.destination(item["dest"]), depth=24), expected[item["title"]])

    def test_information_names_the_components(self):
        info = PDF.resolve(PDF.objects["trailer"]["value"]["/Info"])
        self.assertEqual(info["/Title"], "u:QuillmarkGallery (1.0)")
        self.assertEqual(info["/Creator"], "u:Quillmark")
        self.assertTrue(info["/Subject"].strip("u:"))
        self.assertIn("qpdf", info["/Producer"])


class LongPdf(unittest.TestCase):
    """Hundreds of pages: painted side by side in parts, the PDF must still be one document."""

    def test_pages_follow_each_other(self):
        texts = LONG_PDF.page_texts()
        self.assertGreater(len(texts), 200)
        for number, text in enumerate(texts, 1):
            with self.subTest(page=number):
                self.assertRegex(text, rf"(?m)^\s*Page {number}\b")

    def test_every_class_is_reached_from_the_outline_and_the_contents(self):
        classes = next(kids for title, kids in
                       ((item["title"], item["kids"]) for item in LONG_PDF.outlines[0]["kids"]) if title == "Classes")
        self.assertGreater(len(classes), 100)
        for item in classes:
            with self.subTest(item["title"]):
                self.assertRegex(LONG_PDF.text_at(*LONG_PDF.destination(item["dest"]), depth=24),
                                 rf"Class Name: {item['title']}\b")
        contents = LONG_PDF.page_with(r"Table of Contents")
        reached = 0
        for page in range(contents, len(LONG_PDF.page_refs)):
            for *_, dest in LONG_PDF.links(page):
                self.assertNotEqual(LONG_PDF.text_at(*dest), "", dest)
                reached += 1
        self.assertGreater(reached, 100)

    def test_each_font_subset_has_a_tag_of_its_own(self):
        names = [value["value"]["/FontName"] for value in LONG_PDF.objects.values()
                 if isinstance(value.get("value"), dict) and value["value"].get("/Type") == "/FontDescriptor"]
        self.assertGreater(len(names), 3)
        tags = [name[1:7] for name in names if name[7:8] == "+"]
        self.assertEqual(len(tags), len(set(tags)), names)


class HtmlNavigation(unittest.TestCase):
    def test_links_land_on_their_anchor(self):
        for name, _, _, link_text, target_text in LINKS:
            with self.subTest(name):
                href = HTML.target_of(link_text)
                self.assertIsNotNone(href, link_text)
                self.assertTrue(href.startswith("#"), href)
                element = HTML.ids.get(urllib.parse.unquote(href[1:]))
                self.assertIsNotNone(element, href)
                self.assertRegex(element[1].strip(), target_text)

    def test_structure_and_head(self):
        self.assertEqual(HTML.title, "QuillmarkGallery (1.0)")
        self.assertIn(("html", [("lang", "en")]), HTML.tags)
        self.assertTrue(any(tag == "meta" and dict(a).get("name") == "viewport" for tag, a in HTML.tags))
        headings = [(tag, text.strip()) for tag, text in HTML.headings]
        for heading in [("h1", "Name: QuillmarkGallery (1.0)"), ("h2", "Enums"), ("h2", "Index"),
                        ("h3", "Class Name: Album"), ("h1", "Table of Contents")]:
            with self.subTest(heading):
                self.assertIn(heading, headings)

    def test_every_id_is_unique_and_every_link_resolves(self):
        ids = [dict(a)["id"] for _, a in HTML.tags if "id" in dict(a)]
        self.assertEqual(len(ids), len(set(ids)))
        for href, _ in HTML.links:
            self.assertIn(urllib.parse.unquote(href[1:]), HTML.ids, href)

    def test_styles_are_classes_not_inline(self):
        inline = [tag for tag, a in HTML.tags if tag == "span" and "style" in dict(a)]
        self.assertEqual(inline, [])


class PagedNavigation(unittest.TestCase):
    def test_the_named_file_leads_in(self):
        self.assertIn("doc.html", PAGED)
        hrefs = [href for href, _ in PAGED["doc.html"].links]
        self.assertIn("doc1.html", hrefs)

    def test_every_page_is_html5_with_a_contents_link_and_text_arrows(self):
        for name, page in PAGED.items():
            if name == "doc.html":
                continue
            with self.subTest(name):
                self.assertNotIn("font", [tag for tag, _ in page.tags])
                for tag, attrs in page.tags:
                    for attribute, value in attrs:
                        self.assertIsNotNone(value, f"<{tag} {attribute}> has no value")
                self.assertTrue(any(text == "Table of Contents" for _, text in page.links), name)
                text = " ".join(t for _, t in page.links)
                self.assertNotRegex(text, "[\u00e7\u00e8]")

    def test_links_lead_to_the_page_file_that_holds_their_anchor(self):
        for name, _, _, link_text, target_text in LINKS:
            with self.subTest(name):
                found = [(page, page.target_of(link_text)) for page in PAGED.values() if page.target_of(link_text)]
                self.assertTrue(found, link_text)
                href = found[0][1]
                file, _, fragment = href.partition("#")
                target = PAGED[file] if file else found[0][0]
                element = target.ids.get(urllib.parse.unquote(fragment))
                self.assertIsNotNone(element, href)
                self.assertRegex(element[1].strip(), target_text)


if __name__ == "__main__":
    unittest.main(argv=sys.argv[:1], verbosity=2)
