/*
 * Gives out the keys of a document's places and maps type names to them for cross-references.
 * beginComponent has to come before section, type and member keys are asked for, because those
 * start with the component key it sets; it also rebuilds the link map that linkFor reads.
 * Component and member keys pass through unique, which remembers what it gave out until clear, so
 * the chapters of a document share one set of used keys. Section and type keys are computed afresh
 * and come out the same throughout a chapter.
 */
#include "engine/DocumentTargets.h"

#include "engine/InterfaceTypes.h"
#include "engine/PublicNames.h"

#include "qm/surface/Surface.h"
#include "qm/typelib/VarType.h"

namespace qm::engine {

namespace {

// A key part keeps letters, digits, "_", "." and "-"; anything else becomes "_", so that a key
// is a fragment a reader can paste into an address without escaping.
QString keyPart(const std::string &text) {
    QString part = QString::fromStdString(text);
    for (QChar &c : part)
        if (!(c.isLetterOrNumber() && c.unicode() < 0x80) && c != u'_' && c != u'.' && c != u'-') c = u'_';
    // A name with no characters still fills its place in the path, so two slashes never meet.
    return part.isEmpty() ? QStringLiteral("_") : part;
}

const char *sectionName(ChapterSection section) {
    switch (section) {
    case ChapterSection::Enums: return "enums";
    case ChapterSection::Types: return "types";
    case ChapterSection::Aliases: return "aliases";
    case ChapterSection::Classes: return "classes";
    case ChapterSection::Interfaces: return "interfaces";
    case ChapterSection::Modules: return "modules";
    case ChapterSection::Changes: return "changes";
    case ChapterSection::Index: return "index";
    }
    return "";
}

} // namespace

void DocumentTargets::clear() {
    component_.clear();
    used_.clear();
    links_.clear();
}

void DocumentTargets::beginComponent(const typelib::TypeLibraryInfo &library, const std::string &version,
                                     bool allTypes) {
    // Set before any link is made, since typeKey builds on it. used_ survives from earlier
    // chapters, so a second "Lib-1.0" in one document becomes "Lib-1.0~2".
    component_ = unique(keyPart(library.Name() + "-" + version));
    links_.clear();
    const auto &types = library.model().types;
    // emplace keeps the first link a name gets, so the order of the passes decides which section
    // wins when names coincide.
    for (const typelib::TypeInfo &type : types) {
        switch (type.kind) {
        case typelib::TypeKind::Enum: links_.emplace(type.name, typeKey(ChapterSection::Enums, type.name)); break;
        case typelib::TypeKind::Record: links_.emplace(type.name, typeKey(ChapterSection::Types, type.name)); break;
        case typelib::TypeKind::CoClass: links_.emplace(type.name, typeKey(ChapterSection::Classes, type.name)); break;
        default: break;
        }
    }
    // After the types themselves, so that a type's own name always leads to its own section.
    for (const auto &[interfaceIndex, classIndex] : classesOfDefaultInterfaces(library.model()))
        links_.emplace(types[static_cast<std::size_t>(interfaceIndex)].name,
                       typeKey(ChapterSection::Classes, types[static_cast<std::size_t>(classIndex)].name));
    if (!allTypes) return;
    for (const typelib::TypeListEntry &entry : sectionInterfaces(library))
        links_.emplace(entry.Name, typeKey(ChapterSection::Interfaces, entry.Name));
    // Known by its public name: the key is made of it, and both names lead there.
    const PublicNames names(library.model());
    // Assigns instead of emplacing, to replace the links made above from the types' own names by
    // keys made of the public names.
    for (std::size_t i = 0; i < types.size(); ++i) {
        const auto index = static_cast<std::int32_t>(i);
        const std::string &name = names.of(index);
        switch (types[i].kind) {
        case typelib::TypeKind::Enum: links_[types[i].name] = typeKey(ChapterSection::Enums, name); break;
        case typelib::TypeKind::Record:
        case typelib::TypeKind::Union: links_[types[i].name] = typeKey(ChapterSection::Types, name); break;
        // Goes on with the next type, so the line after the switch runs just for the kinds handled
        // here.
        default: continue;
        }
        links_[name] = links_[types[i].name];
    }
    for (std::size_t i = 0; i < types.size(); ++i)
        if (types[i].kind == typelib::TypeKind::Alias && !names.isFolded(static_cast<std::int32_t>(i)))
            links_.emplace(types[i].name, typeKey(ChapterSection::Aliases, types[i].name));
}

QString DocumentTargets::sectionKey(ChapterSection section) const {
    return component_ + u'/' + QLatin1String(sectionName(section));
}

QString DocumentTargets::typeKey(ChapterSection section, const std::string &type) const {
    return sectionKey(section) + u'/' + keyPart(type);
}

// Each call uses up a key, so call it once for each member written: "Value" asked for twice gives
// ".../Value" and then ".../Value~2".
QString DocumentTargets::memberKey(ChapterSection section, const std::string &type, const std::string &member) {
    return unique(typeKey(section, type) + u'/' + keyPart(member));
}

QString DocumentTargets::linkFor(const std::string &word) const {
    const auto found = links_.find(word);
    return found == links_.end() ? QString() : found->second;
}

QString DocumentTargets::unique(const QString &key) {
    QString candidate = key;
    // The insertion is both the test and the reservation. keyPart turns "~" into "_", so a
    // numbered key cannot clash with a member whose real name looks like one.
    for (int n = 2; !used_.insert(candidate).second; ++n) candidate = key + u'~' + QString::number(n);
    return candidate;
}

void markTarget(surface::Surface &surface, const QString &key, const std::string &title, int level) {
    surface.AddTarget(surface::NavTarget{key, QString::fromStdString(title), level});
}

} // namespace qm::engine
