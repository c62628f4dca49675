#!/usr/bin/env python3
"""The one-file HTML of the printed pages (html-pages) of a whole document run opened in headless Chromium, as a phone and as a
desktop window: typing in the search box finds a member and Enter jumps to it, nothing is wider
than the window, and on the phone no two lines overlap.

    check_browser.py QUILLMARK_DOC LIBRARY [CHROMIUM]
"""

import os
import re
import shutil
import subprocess
import sys
import tempfile
import unittest

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from readback import run_document  # noqa: E402

DOC, LIBRARY = sys.argv[1], sys.argv[2]
CHROMIUM = sys.argv[3] if len(sys.argv) > 3 else shutil.which("chromium") or shutil.which("chromium-browser")
WORK = tempfile.mkdtemp(prefix="qm-browser-")

# Runs inside the page once it is parsed and writes one PASS or FAIL line per check.
PROBE = r"""
<script>
(function () {
  var out = [];
  function check(name, ok, detail) { out.push((ok ? 'PASS ' : 'FAIL ') + name + (ok ? '' : ': ' + detail)); }
  var box = document.getElementById('q');
  box.value = 'sortord';
  box.dispatchEvent(new Event('input'));
  var first = document.querySelector('#results a');
  check('search finds a member', first && first.textContent === 'SortOrder', first ? first.textContent : 'nothing found');
  var target = first && document.getElementById(decodeURI(first.getAttribute('href').slice(1)));
  check('the result leads to the member', target && target.textContent.trim() === 'SortOrder', String(target));
  document.getElementById('search').requestSubmit();
  check('Enter jumps to it', target && decodeURI(location.hash.slice(1)) === target.id, location.hash);
  var width = document.documentElement.clientWidth;
  check('nothing is wider than the window', document.documentElement.scrollWidth <= width,
        document.documentElement.scrollWidth + ' > ' + width);
  if (width < 600) {
    var previous = null, bad = '';
    document.querySelectorAll('.page p, .page h1, .page h2, .page h3').forEach(function (line) {
      var r = line.getBoundingClientRect();
      if (bad || r.height === 0) return;
      if (previous && r.top < previous.bottom - 1) bad = 'overlaps the line above: ' + line.textContent;
      else if (r.right > width + 1) bad = 'runs off the window: ' + line.textContent;
      previous = r;
    });
    check('lines do not overlap', !bad, bad);
  }
  var pre = document.createElement('pre');
  pre.id = 'probe';
  pre.textContent = out.join('\n');
  document.body.appendChild(pre);
})();
</script>
"""


def open_in_chromium(path, width):
    profile = tempfile.mkdtemp(prefix="qm-chromium-", dir=WORK)
    command = [CHROMIUM, "--headless", "--disable-gpu", "--no-first-run", "--disable-background-networking",
               "--disable-component-update", "--disable-sync", "--user-data-dir=" + profile,
               f"--window-size={width},900", "--dump-dom", "file://" + path]
    # Chromium's sandbox refuses to start as root; only then is it turned off.
    if os.geteuid() == 0:
        command.insert(1, "--no-sandbox")
    dom = subprocess.run(command, check=True, capture_output=True, text=True, timeout=120).stdout
    found = re.search(r'<pre id="probe">(.*?)</pre>', dom, re.S)
    return found.group(1).splitlines() if found else ["FAIL the probe did not run"]


class Browser(unittest.TestCase):
    @classmethod
    def setUpClass(cls):
        if not CHROMIUM:
            raise unittest.SkipTest("chromium is not installed")
        html = os.path.join(WORK, "doc.html")
        run_document(DOC, LIBRARY, "html-pages", html)
        with open(html, encoding="utf-8") as f:
            text = f.read()
        cls.probed = os.path.join(WORK, "probed.html")
        with open(cls.probed, "w", encoding="utf-8") as f:
            f.write(text.replace("</body>", PROBE + "</body>"))

    def test_as_phone_and_desktop(self):
        for name, width in [("phone", 390), ("tablet", 900), ("desktop", 1280)]:
            with self.subTest(name):
                results = open_in_chromium(self.probed, width)
                failures = [line for line in results if not line.startswith("PASS")]
                self.assertEqual(failures, [], "\n".join(results))
                self.assertGreaterEqual(len(results), 4)


if __name__ == "__main__":
    unittest.main(argv=sys.argv[:1], verbosity=2)
