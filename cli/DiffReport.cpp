/*
 * Turns a finished comparison into a report on the caller's stream, as indented text or as one
 * JSON object. Both writers walk the changes in the order the comparison holds them and take their
 * totals from the same counting helper, so the two forms agree. Neither flushes the stream or
 * checks it for write errors; that is left to the caller.
 */
#include "DiffReport.h"

#include "JsonWriter.h"

#include <algorithm>

namespace qm::cli {

using compare::Change;
using compare::Impact;

namespace {

// Decimal parts, unlike the registry's hexadecimal ones: minor version 10 of major version 1 gives
// "1.10" here and "1.a" there.
std::string versionOf(const typelib::Library &model) {
    return std::to_string(model.majorVersion) + "." + std::to_string(model.minorVersion);
}

std::string title(const DiffSide &side) {
    const auto &model = side.library.model();
    return model.name + " " + versionOf(model) + " (" + side.source + ")";
}

std::size_t countOf(const compare::Comparison &comparison, Impact impact) {
    return static_cast<std::size_t>(std::count_if(comparison.changes.begin(), comparison.changes.end(),
                                                  [impact](const Change &c) { return c.impact == impact; }));
}

// Zero takes the plural: 0 gives "0 changes are", 1 gives "1 change is".
std::string plural(std::size_t n, const char *one, const char *many) {
    return std::to_string(n) + " " + (n == 1 ? one : many);
}

} // namespace

void writeDiffText(const DiffSide &older, const DiffSide &newer, const compare::Comparison &comparison,
                   std::ostream &out) {
    out << "Comparing " << title(older) << "\n     with " << title(newer) << "\n";
    if (comparison.empty()) {
        out << "\nNo changes.\n";
        return;
    }
    // The heading printed last. A new one is written when kind or name differs from the change
    // before, so the changes of a type share one heading only while they stand next to each other.
    // It starts empty, which no typeHeading can equal because of the space in it, so the first
    // change gets its heading too.
    std::string heading;
    for (const Change &change : comparison.changes) {
        const std::string typeHeading = change.typeKind + " " + change.typeName;
        if (typeHeading != heading) {
            out << "\n" << typeHeading << "\n";
            heading = typeHeading;
        }
        // Both labels are padded to eleven characters so that the descriptions line up.
        out << "  " << (change.impact == Impact::Breaking ? "BREAKS     " : "compatible ") << change.what;
        if (!change.memberName.empty()) out << ": " << change.memberName;
        if (!change.detail.empty()) out << " (" << change.detail << ")";
        out << "\n";
        // An empty declaration is skipped, so a change with one side shows a single "-" or "+"
        // line.
        if (!change.oldLine.empty()) out << "             - " << change.oldLine << "\n";
        if (!change.newLine.empty()) out << "             + " << change.newLine << "\n";
    }
    const std::size_t breaking = countOf(comparison, Impact::Breaking);
    const std::size_t compatible = countOf(comparison, Impact::Compatible);
    // Two breaking changes and one compatible give "2 changes break binary compatibility; 1 change
    // is compatible."
    out << "\n"
        << (breaking == 0 ? std::string("No change breaks") : plural(breaking, "change breaks", "changes break"))
        << " binary compatibility; " << plural(compatible, "change is", "changes are") << " compatible.\n";
}

// Equal builds need no case of their own here: both counts are 0 and "changes" is an empty array.
void writeDiffJson(const DiffSide &older, const DiffSide &newer, const compare::Comparison &comparison,
                   std::ostream &out) {
    JsonWriter json(out);
    // Writes only the object, so the key it belongs to has to be written first.
    const auto side = [&json](const DiffSide &s) {
        const auto &model = s.library.model();
        json.beginObject();
        json.member("source", s.source);
        json.member("name", model.name);
        json.member("guid", model.guid.toString());
        json.member("version", versionOf(model));
        json.member("lcid", model.lcid);
        json.endObject();
    };
    // Empty text becomes null instead of a missing key, so a script finds the same eight keys in
    // every change.
    const auto optionalText = [&json](std::string_view name, const std::string &text) {
        json.key(name);
        if (text.empty()) json.null();
        else json.value(text);
    };
    json.beginObject();
    json.key("old");
    side(older);
    json.key("new");
    side(newer);
    json.member("breaking", countOf(comparison, Impact::Breaking));
    json.member("compatible", countOf(comparison, Impact::Compatible));
    json.key("changes");
    json.beginArray();
    for (const Change &change : comparison.changes) {
        json.beginObject();
        json.member("impact", compare::impactName(change.impact));
        json.member("what", change.what);
        json.member("kind", change.typeKind);
        json.member("type", change.typeName);
        optionalText("member", change.memberName);
        optionalText("detail", change.detail);
        optionalText("oldDeclaration", change.oldLine);
        optionalText("newDeclaration", change.newLine);
        json.endObject();
    }
    json.endArray();
    json.endObject();
    out << '\n';
}

} // namespace qm::cli
