#pragma once
// The search index the web reference's script reads: the libraries, chapters, types and members
// of the content, as one JSON object. "k" lists the kinds; "l" holds [key, title] of each library,
// "c" [key, title, library] of each chapter, "t" [key, title, kind, chapter, members] of each type,
// a member as [title, kind] or, when its key's last part is not its title, [title, kind, part].

#include "ReferenceContent.h"

#include <string>

namespace qm::surface::reference {

std::string searchIndexJson(const Content &content);

// A JSON string for a script element: quotes and backslashes escaped, "<" as \u003c so that no
// "</script>" ends the element, control characters dropped.
void appendJsonString(std::string &out, const QString &text);

} // namespace qm::surface::reference
