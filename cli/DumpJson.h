#pragma once
// What quillmark-doc prints: the library "as read" as one JSON object (the stored records, not
// the Basic view that the document paints, so that a reader problem can be told apart from a
// rendering one), and the declaration lines one to a line. Both formats are described in
// docs/dump-schema.md.

#include "JsonWriter.h"

#include "engine/DeclarationLines.h"
#include "qm/typelib/TypeLibService.h"

#include <ostream>
#include <string>
#include <string_view>
#include <vector>

namespace qm::cli {

// Writes one complete JSON object. Never raises for a type that cannot be resolved (an imported
// library that is not available): that reference names its failure instead.
void dumpLibrary(const qm::typelib::TypeLibraryInfo &library, JsonWriter &json);

// Text that stays on one line: backslash, line breaks, tabs and the other control characters
// become backslash escapes (\\ \n \r \t \xHH); everything else passes through.
std::string escapeLineText(std::string_view text);

// Each line as its type name, a tab, its text and a newline.
void writeDeclarationLines(const std::vector<qm::engine::DeclarationLine> &lines, std::ostream &out);

} // namespace qm::cli
