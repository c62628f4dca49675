#pragma once
// The keys by which a document's places are found again: every component, section, type and
// member the run writes gets one, and the outputs take their outline, links and HTML ids from
// them. A key is the path component/section/type/member, so that it stays the same whenever the
// same libraries are documented again and a reader can keep a link to it. A declaration may name
// a type that is written later in the chapter, so the keys of a component's types are known from
// the moment the component begins.

#include "qm/typelib/TypeLibService.h"

#include <QHashFunctions>
#include <QString>

#include <string>
#include <unordered_map>
#include <unordered_set>

namespace qm::surface {
class Surface;
}

namespace qm::engine {

// The sections of a chapter that have a place of their own.
enum class ChapterSection { Enums, Types, Aliases, Classes, Interfaces, Modules, Changes, Index };

class DocumentTargets {
public:
    static constexpr const char *ContentsKey = "contents";

    // Forgets every key: a new document begins.
    void clear();
    // Begins the chapter of `library`; its enumerations, records and classes become link targets,
    // and so does every interface that is the default interface of one of its classes (it leads
    // to that class); with `allTypes`, every other interface, union and alias leads to its own
    // section, and an enumeration or record is known by its public name (PublicNames.h), which
    // leads to it as its own name does.
    void beginComponent(const typelib::TypeLibraryInfo &library, const std::string &version, bool allTypes = false);
    const QString &componentKey() const { return component_; }
    QString sectionKey(ChapterSection section) const;
    QString typeKey(ChapterSection section, const std::string &type) const;
    // A member's key, unique in the document: a name that a type has twice (a property and a
    // method) gets a numbered key the second time.
    QString memberKey(ChapterSection section, const std::string &type, const std::string &member);
    // The key a declaration's word links to; "" when the chapter defines no such type.
    QString linkFor(const std::string &word) const;

private:
    QString unique(const QString &key);

    QString component_;
    std::unordered_set<QString> used_; // keys given out, looked up for every member
    std::unordered_map<std::string, QString> links_;
};

// Makes the next run written on `surface` the place `key` leads to; `level` as NavTarget ranks it.
void markTarget(surface::Surface &surface, const QString &key, const std::string &title, int level);

} // namespace qm::engine
