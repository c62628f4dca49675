/*
 * Builds the search index as one line of JSON in a single walk over the content's places.
 * Libraries, chapters and types are numbered in the order they are met, and each child names its
 * parent by that number, so a parent has to come before its children; children of a parent without
 * a number are left out. The parts grow in separate strings and are joined at the end, once the
 * list of kinds is complete.
 */
#include "ReferenceSearchIndex.h"

#include <map>

namespace qm::surface::reference {

void appendJsonString(std::string &out, const QString &text) {
    out += '"';
    // The text is read byte by byte as UTF-8. The cast below matters where char is signed: a byte
    // of a multi-byte character would be negative there and be dropped like a control character.
    const std::string utf8 = text.toUtf8().toStdString();
    for (const char c : utf8) {
        if (c == '"' || c == '\\') {
            out += '\\';
            out += c;
        } else if (c == '<') {
            out += "\\u003c";
        } else if (static_cast<unsigned char>(c) >= 0x20) {
            out += c;
        }
    }
    out += '"';
}

std::string searchIndexJson(const Content &content) {
    std::map<QString, int> kinds;
    std::vector<QString> kindNames;
    const auto kindOf = [&](const QString &kind) {
        // The size is read before the insertion, so the first kind gets 0 and the next new one 1;
        // a known kind keeps its number.
        const auto [at, added] = kinds.emplace(kind, static_cast<int>(kindNames.size()));
        if (added) kindNames.push_back(kind);
        return at->second;
    };
    std::map<int, int> libraryNumber;
    std::map<int, int> chapterNumber;
    std::string libraries;
    std::string chapters;
    std::string types;
    bool typeOpen = false;
    int typePlace = -1;
    bool firstMember = true;
    // A type's entry stays open at its member list; the two brackets end that list and the entry.
    const auto closeType = [&] {
        if (typeOpen) types += "]]";
        typeOpen = false;
    };
    for (std::size_t i = 0; i < content.places.size(); ++i) {
        const Place &place = content.places[i];
        const NavTarget &target = *place.target;
        const int index = static_cast<int>(i);
        if (target.level == 1 && place.block >= 0) {
            libraryNumber[index] = static_cast<int>(libraryNumber.size());
            libraries += libraries.empty() ? "[" : ",[";
            appendJsonString(libraries, target.key);
            libraries += ',';
            appendJsonString(libraries, target.title);
            libraries += ']';
        } else if (target.level == 2 && libraryNumber.count(place.parent)) {
            chapterNumber[index] = static_cast<int>(chapterNumber.size());
            chapters += chapters.empty() ? "[" : ",[";
            appendJsonString(chapters, target.key);
            chapters += ',';
            appendJsonString(chapters, target.title);
            chapters += ',' + std::to_string(libraryNumber[place.parent]) + ']';
        } else if (target.level == 3 && chapterNumber.count(place.parent)) {
            closeType();
            types += types.empty() ? "[" : ",[";
            appendJsonString(types, target.key);
            types += ',';
            appendJsonString(types, target.title);
            types +=
                ',' + std::to_string(kindOf(place.kind)) + ',' + std::to_string(chapterNumber[place.parent]) + ",[";
            typeOpen = true;
            typePlace = index;
            firstMember = true;
        } else if (target.level == 0 && typeOpen && place.parent == typePlace) {
            const QString &typeKey = content.places[static_cast<std::size_t>(typePlace)].target->key;
            // Skips the type's key and one separator: after a type key of 3 characters the part
            // starts at index 4.
            const QString part = target.key.mid(typeKey.size() + 1);
            types += firstMember ? "[" : ",[";
            firstMember = false;
            appendJsonString(types, target.title);
            types += ',' + std::to_string(kindOf(place.kind));
            if (part != target.title) {
                types += ',';
                appendJsonString(types, part);
            }
            types += ']';
        }
    }
    closeType();
    std::string out = "{\"k\":[";
    for (std::size_t i = 0; i < kindNames.size(); ++i) {
        if (i) out += ',';
        appendJsonString(out, kindNames[i]);
    }
    out += "],\"l\":[" + libraries + "],\"c\":[" + chapters + "],\"t\":[" + types + "]}";
    return out;
}

} // namespace qm::surface::reference
