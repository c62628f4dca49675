#!/usr/bin/env python3
"""The web reference (`--format html`) and its site (`--format html-site`) of several libraries,
opened in headless Chromium as a phone, a laptop and a wide desktop, light and dark: no text is
smaller than 14 px; the search
is focused by "/" and Ctrl+K, says the kind and container of each result and how many more there
are, closes on Escape and on Enter, after which the target stands below the bar; no index row
wraps on a desktop; every fragment link and every relative link of the site resolves; every text
has a contrast of 4.5:1 or more; nothing is wider than a phone.

    check_reference.py QUILLMARK_DOC LIBRARY... [--chromium CHROMIUM]
"""

import html.parser
import json
import os
import re
import shutil
import subprocess
import sys
import tempfile
import unittest
import urllib.parse

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))

ARGS = sys.argv[1:]
CHROMIUM = None
if "--chromium" in ARGS:
    at = ARGS.index("--chromium")
    CHROMIUM = ARGS[at + 1]
    del ARGS[at:at + 2]
CHROMIUM = CHROMIUM or shutil.which("chromium") or shutil.which("chromium-browser")
DOC, LIBRARIES = ARGS[0], ARGS[1:]
WORK = tempfile.mkdtemp(prefix="qm-reference-")
# A member that every class of the generated library has: the search lists it once per class.
SHARED_MEMBER = "Value8"

# Runs once the page's own script has run, then writes one PASS or FAIL line per check.
PROBE = r"""
<script>
// The index is made as it comes near the window: it is brought there first.
var index = document.querySelector('table.index');
if (index) index.scrollIntoView();
setTimeout(function () {
  var out = [];
  function check(name, ok, detail) { out.push((ok ? 'PASS ' : 'FAIL ') + name + (ok ? '' : ': ' + detail)); }
  function key(k, extra) {
    var e = new KeyboardEvent('keydown', Object.assign({key: k, bubbles: true, cancelable: true}, extra || {}));
    (document.activeElement || document.body).dispatchEvent(e);
  }
  var q = document.getElementById('q'), results = document.getElementById('results');
  var bar = document.getElementById('bar');
  var width = document.documentElement.clientWidth;

  var member = document.querySelector('.m>h4');
  if (member) {
    member.click();
    check("a member's # gives its address", decodeURIComponent(location.hash.slice(1)) === member.parentNode.id,
          location.hash);
  }
  q.blur(); key('/');
  check('/ focuses the search', document.activeElement === q, String(document.activeElement && document.activeElement.id));
  q.blur(); key('k', {ctrlKey: true});
  check('Ctrl+K focuses the search', document.activeElement === q, String(document.activeElement && document.activeElement.id));

  q.value = '%MEMBER%'; q.dispatchEvent(new Event('input'));
  var items = results.querySelectorAll('li[data-i]');
  check('the search lists what it finds', !results.hidden && items.length > 0, items.length);
  var first = items[0] ? items[0].textContent : '';
  check('a result says its kind and container', /^%MEMBER% \u2014 \w+ of \w+/.test(first), first);
  var more = results.querySelector('.more');
  check('the list says how many more there are', more && /^\d+ more/.test(more.textContent), more && more.textContent);
  key('Escape');
  check('Escape closes the list', results.hidden, 'still open');

  q.focus(); q.value = '%MEMBER%'; q.dispatchEvent(new Event('input'));
  var href = results.querySelector('li[data-i] a').getAttribute('href');
  document.getElementById('search').requestSubmit();
  check('Enter closes the list', results.hidden, 'still open');
  var target = document.getElementById(decodeURIComponent(href.split('#')[1] || ''));
  setTimeout(function () {
    var r = target ? target.getBoundingClientRect() : null, b = bar.getBoundingClientRect();
    check('the target stands below the bar', r && r.top >= b.bottom - 1 && r.top < innerHeight - 20,
          r ? r.top + ' under a bar to ' + b.bottom : 'no target for ' + href);

    var broken = [];
    document.querySelectorAll('a[href^="#"]').forEach(function (a) {
      var id = decodeURIComponent(a.getAttribute('href').slice(1));
      if (!document.getElementById(id)) broken.push(a.getAttribute('href'));
    });
    check('every fragment link resolves', broken.length === 0, broken.slice(0, 5).join(' '));
    check('nothing is wider than the window', document.documentElement.scrollWidth <= width,
          document.documentElement.scrollWidth + ' > ' + width);

    if (width >= 1024 && document.querySelector('table.index')) {
      var rows = Array.prototype.slice.call(document.querySelectorAll('table.index tbody tr'));
      var heights = rows.map(function (row) { return row.getBoundingClientRect().height; });
      var lowest = Math.min.apply(null, heights), wrapped = [];
      rows.forEach(function (row, i) { if (heights[i] > lowest + 1) wrapped.push(row.textContent); });
      check('the index has rows', rows.length > 0, 'none');
      check('no index row wraps', wrapped.length === 0, wrapped.length + ' rows, ' + wrapped.slice(0, 3).join(' | '));
    }

    // Every text on the page against the background it is drawn on.
    function rgba(text) {
      var m = text.match(/[\d.]+/g).map(Number);
      return {r: m[0], g: m[1], b: m[2], a: m.length > 3 ? m[3] : 1};
    }
    function lum(c) {
      function ch(v) { v /= 255; return v <= 0.03928 ? v / 12.92 : Math.pow((v + 0.055) / 1.055, 2.4); }
      return 0.2126 * ch(c.r) + 0.7152 * ch(c.g) + 0.0722 * ch(c.b);
    }
    function background(el) {
      for (; el && el.nodeType === 1; el = el.parentNode) {
        var c = rgba(getComputedStyle(el).backgroundColor);
        if (c.a > 0.5) return c;
      }
      return rgba(getComputedStyle(document.body).backgroundColor);
    }
    // Once for each kind of element in each kind of place: a category looks the same everywhere.
    var worst = null, seen = new Set(), smallest = null;
    var walker = document.createTreeWalker(document.body, NodeFilter.SHOW_TEXT);
    for (var node = walker.nextNode(); node; node = walker.nextNode()) {
      var el = node.parentNode;
      var kind = el.tagName + '.' + el.className + '<' + el.parentNode.tagName + '.' + el.parentNode.className;
      if (!node.textContent.trim() || seen.has(kind) || el.closest('script,noscript,[hidden]')) continue;
      var style = getComputedStyle(el);
      if (style.display === 'none' || style.visibility === 'hidden' || !el.getClientRects().length) continue;
      seen.add(kind);
      var fg = lum(rgba(style.color)), bg = lum(background(el));
      var ratio = (Math.max(fg, bg) + 0.05) / (Math.min(fg, bg) + 0.05);
      if (!worst || ratio < worst.ratio) worst = {ratio: ratio, text: node.textContent.trim().slice(0, 40), color: style.color};
      var size = parseFloat(style.fontSize);
      if (!smallest || size < smallest.size) smallest = {size: size, text: node.textContent.trim().slice(0, 40)};
    }
    check('no text is smaller than 14 px', smallest && smallest.size >= 13.99,
          smallest ? smallest.size + ' px for "' + smallest.text + '"' : 'no text');
    check('every text has a contrast of 4.5:1', worst && worst.ratio >= 4.5,
          worst ? worst.ratio.toFixed(2) + ' for "' + worst.text + '" in ' + worst.color : 'no text');

    // Every link of the page as the script left it (the sidebar's, the index's, the results'),
    // for the test to find each file and id.
    var hrefs = {};
    document.querySelectorAll('a[href]').forEach(function (a) { hrefs[a.href] = 1; });
    out.push('LINKS ' + JSON.stringify(Object.keys(hrefs)));
    var pre = document.createElement('pre');
    pre.id = 'probe';
    pre.textContent = out.join('\n');
    document.body.appendChild(pre);
  }, 50);
}, 50);
</script>
""".replace("%MEMBER%", SHARED_MEMBER)


def open_in_chromium(path, width, dark=False):
    profile = tempfile.mkdtemp(prefix="qm-chromium-", dir=WORK)
    command = [CHROMIUM, "--headless", "--disable-gpu", "--no-first-run", "--disable-background-networking",
               "--disable-component-update", "--disable-sync", "--user-data-dir=" + profile,
               "--allow-file-access-from-files", "--virtual-time-budget=5000",
               f"--window-size={width},900", "--dump-dom", "file://" + path]
    if dark:
        command.insert(1, "--blink-settings=preferredColorScheme=0")
    # Chromium's sandbox refuses to start as root; only then is it turned off.
    if os.geteuid() == 0:
        command.insert(1, "--no-sandbox")
    dom = subprocess.run(command, check=True, capture_output=True, text=True, timeout=120).stdout
    found = re.search(r'<pre id="probe">(.*?)</pre>', dom, re.S)
    return found.group(1).splitlines() if found else ["FAIL the probe did not run"]


def probed(path):
    with open(path, encoding="utf-8") as f:
        text = f.read()
    out = os.path.join(os.path.dirname(path), "probed-" + os.path.basename(path))
    with open(out, "w", encoding="utf-8") as f:
        f.write(text.replace("</body>", PROBE + "</body>"))
    return out


def run_document(fmt, output):
    subprocess.run([DOC, "document", *LIBRARIES, "--format", fmt, "-o", output], check=True,
                   env=dict(os.environ, QT_QPA_PLATFORM="offscreen"), capture_output=True, timeout=120)


class Links(html.parser.HTMLParser):
    def __init__(self, text):
        super().__init__()
        self.ids, self.hrefs, self.srcs = set(), [], []
        self.feed(text)

    def handle_starttag(self, tag, attrs):
        a = dict(attrs)
        if "id" in a:
            self.ids.add(a["id"])
        if tag == "a" and a.get("href"):
            self.hrefs.append(a["href"])
        if tag in ("link", "script") and (a.get("href") or a.get("src")):
            self.srcs.append(a.get("href") or a.get("src"))


def assertProbe(test, results):
    """The probe's checks all passed; returns the page's links, as absolute file: addresses."""
    links = [json.loads(line[6:]) for line in results if line.startswith("LINKS ")]
    checks = [line for line in results if not line.startswith("LINKS ")]
    failures = [line for line in checks if not line.startswith("PASS")]
    test.assertEqual(failures, [], "\n".join(checks))
    test.assertGreaterEqual(len(checks), 8, "\n".join(checks))
    return links[0] if links else []


@unittest.skipUnless(CHROMIUM, "chromium is not installed")
class OneFile(unittest.TestCase):
    @classmethod
    def setUpClass(cls):
        cls.html = os.path.join(WORK, "reference.html")
        run_document("html", cls.html)
        cls.probed = probed(cls.html)

    def test_phone_laptop_and_wide_desktop_light_and_dark(self):
        for name, width, dark in [("phone, dark", 390, True), ("laptop", 1280, False), ("wide, dark", 1920, True)]:
            with self.subTest(name):
                assertProbe(self, open_in_chromium(self.probed, width, dark))

    def test_declarations_carry_no_printed_wrap(self):
        with open(self.html, encoding="utf-8") as f:
            text = f.read()
        self.assertNotIn("\u00bb", re.sub(r"<script.*?</script>", "", text, flags=re.S))
        self.assertNotRegex(text, r"Page \d+ of \d+")


@unittest.skipUnless(CHROMIUM, "chromium is not installed")
class Site(unittest.TestCase):
    @classmethod
    def setUpClass(cls):
        cls.folder = os.path.join(WORK, "site")
        run_document("html-site", cls.folder)
        cls.pages = {}
        for base, _, files in os.walk(cls.folder):
            for name in files:
                if name.endswith(".html"):
                    path = os.path.join(base, name)
                    with open(path, encoding="utf-8") as f:
                        cls.pages[os.path.relpath(path, cls.folder)] = Links(f.read())

    def test_a_page_for_the_root_each_library_and_each_type(self):
        self.assertIn("index.html", self.pages)
        self.assertIn("QuillmarkGallery-1.0.html", self.pages)
        self.assertIn(os.path.join("QuillmarkGallery-1.0", "classes", "Album.html"), self.pages)
        for shared in ["reference.css", "reference.js", "search-index.js"]:
            self.assertTrue(os.path.isfile(os.path.join(self.folder, shared)), shared)

    def test_every_link_is_relative_and_resolves(self):
        broken = []
        for name, page in self.pages.items():
            for href in page.hrefs + page.srcs:
                with self.subTest(page=name, href=href):
                    self.assertFalse(urllib.parse.urlparse(href).scheme or href.startswith("/"), href)
                file, _, fragment = href.partition("#")
                target = os.path.normpath(os.path.join(os.path.dirname(name), urllib.parse.unquote(file))) if file else name
                if file and not os.path.isfile(os.path.join(self.folder, target)):
                    broken.append(f"{name}: {href}")
                elif fragment and target.endswith(".html") and urllib.parse.unquote(fragment) not in self.pages[target].ids:
                    broken.append(f"{name}: {href}")
        self.assertEqual(broken[:10], [])

    def test_a_type_page_searches_the_whole_site_and_its_scripts_links_resolve(self):
        page = probed(os.path.join(self.folder, "BenchLibrary125-1.0", "classes", "Thing000.html"))
        links = assertProbe(self, open_in_chromium(page, 1280, False))
        self.assertGreater(len(links), 100)
        broken = []
        for link in links:
            address = urllib.parse.urlparse(link)
            self.assertEqual(address.scheme, "file", link)
            path = urllib.parse.unquote(address.path)
            name = os.path.relpath(path, self.folder)
            if not os.path.isfile(path):
                broken.append(link)
            elif address.fragment and name in self.pages and \
                    urllib.parse.unquote(address.fragment) not in self.pages[name].ids:
                broken.append(link)
        self.assertEqual(broken[:10], [])


if __name__ == "__main__":
    unittest.main(argv=sys.argv[:1], verbosity=2)
