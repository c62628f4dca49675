#pragma once
// The web reference's script: the sidebar built from the search index, the current type marked in
// it, and the search (focused by "/" or Ctrl+K; its list closes on Enter, Escape or a click and
// never covers the place it leads to). The page says where it stands in its body's data: `root`
// the way back to the site's folder ("" in one file, whose links are fragments), `page` the key of
// the library or type the page shows.

namespace qm::surface::reference {

const char *referenceScript();

} // namespace qm::surface::reference
