#pragma once
// The option model: every user option of the program in one object of class clsOptions, the
// one in force reached through Options(). Other layers read and write its members directly; only
// LoadOptions reads the settings store and only SaveOptions writes it (ResetFontDefaults aside,
// which deletes the stored fonts). The checks correct out-of-range values on load and on save.
//
// Every operation reports its failures through its own error trace and returns normally, with
// the members as far as it got.

#include "options/PrinterSurface.h"

#include "qm/AsciiCase.h"
#include "qm/Failure.h"

#include <cstdint>
#include <memory>
#include <string>
#include <utility>
#include <vector>

namespace qm::options {

// A collection keyed by text that ignores case, keeping the order of adding. Items are shared,
// so a reference to one stays valid while the collection is refilled in place.
template <class T>
class KeyedCollection {
public:
    // Raises error 457 when the key is taken.
    void Add(const std::string &key, std::shared_ptr<T> item);
    // Raises error 5 when the key is missing.
    T &Item(const std::string &key) const;
    std::shared_ptr<T> Find(const std::string &key) const;
    std::size_t Count() const { return items_.size(); }
    bool empty() const { return items_.empty(); }
    void Clear() { items_.clear(); }
    void Remove(const std::string &key);

    auto begin() const { return items_.begin(); }
    auto end() const { return items_.end(); }

private:
    std::vector<std::pair<std::string, std::shared_ptr<T>>> items_;
};

// One text category's font. Size in points, Color as red + 256 × green + 65536 × blue.
class clsFont {
public:
    std::string Name;
    std::int16_t Size = 0;
    std::int32_t Color = 0;
    bool Bold = false;
    bool Italic = false;
    bool Underline = false;
};

// One header or footer line of three sections, each a header/footer code such as "{Date}".
class clsHeaderCode {
public:
    std::string Left;
    std::string Centre;
    std::string Right;
};

// The base key of every setting and its subkeys.
inline const std::string OptionsKey = "Software\\Ferrowick\\Quillmark";

// The fourteen font categories, in the order LoadOptions reads them.
inline const std::vector<std::string> &FontCategories() {
    static const std::vector<std::string> categories = {"Component Name Text",
                                                        "Comment Text",
                                                        "Class Name Text",
                                                        "Member Name Text",
                                                        "Member Description Text",
                                                        "Identifier Text",
                                                        "Page Header Text",
                                                        "Keyword Text",
                                                        "String Text",
                                                        "Constant Text",
                                                        "TOC Text",
                                                        "Index Text",
                                                        "Heading 1 Text",
                                                        "Heading 2 Text"};
    return categories;
}

class clsOptions {
public:
    std::string ExportPath;
    std::int32_t ExportFormat = 0;
    std::int32_t ProtoTypePrint = 0;
    std::int32_t ColorMode = 0;
    std::string Device;
    std::int32_t PageBorder = 0;
    std::int32_t Columns = 0;
    std::int32_t PaperSize = 0;
    std::int32_t PageOrientation = 0;
    std::int32_t PrintQuality = 0;
    std::int32_t LineSpacing = 0;
    std::int32_t Duplex = 0;
    std::int32_t ScaleOutput = 0;
    std::int32_t PaperBin = 0;
    bool PrintToc = false;
    bool PrintIndex = false;
    std::int32_t TabSize = 0;
    std::string MeasuringSystem;
    double MarginTop = 0;
    double MarginBottom = 0;
    double MarginLeft = 0;
    double MarginRight = 0;
    KeyedCollection<clsFont> Fonts;
    KeyedCollection<clsHeaderCode> HeaderCodes;
    std::int32_t ZoomMode = 0;
    double Zoom = 0;
    std::string WatermarkBitmapFile;
    std::string CoverSheetFileName;
    // An earlier build of the documented libraries; when set, each library it is a build of gets
    // a chapter of the changes since it.
    std::string EarlierBuildFileName;
    // Whether the cover sheet's pages count in the page numbers a reader sees; without it the
    // body's first page is page 1.
    bool CountCoverSheetPages = false;
    // Whether each chapter documents the library's interfaces (those no class shows as its
    // default), beyond its enumerations, records and classes; without it the document is the
    // shorter one of enumerations, records and classes alone.
    bool DocumentAllTypes = true;
    // With DocumentAllTypes, whether members flagged restricted (which a Basic client may not
    // call) are written too; hidden members always are, marked as hidden.
    bool ShowRestrictedMembers = false;
    bool ViewExportedFile = false;
    std::int32_t MainWindowTop = 0;
    std::int32_t MainWindowLeft = 0;
    std::int32_t MainWindowWidth = 0;
    std::int32_t MainWindowHeight = 0;

    // Fills every member from the store with the defaults, then runs the checks. A stored text
    // that does not convert to its member's type is reported and gives way to the default; so
    // is every value the checks correct (with the check's value; the zoom mode, which they turn
    // from the default 3 to 0 by design, silently), and the rest load as stored.
    void LoadOptions();
    // Runs the checks, then writes every member to the store. The checks also refuse margins that
    // leave less than an inch of text width or height on the paper, and columns narrower than an
    // inch, falling back as for any value out of range.
    void SaveOptions();
    // Deletes the stored fonts and gives every category its default font, updating the existing
    // clsFont objects in place; "Heading 2 Text" gets size 8 here, not the 10 of a first load.
    void ResetFontDefaults();
    // The margin in whole twips (halves to even) for the system "in" or "cm", in any case; 360 for
    // any other system; 0, reported, when the text is no number.
    std::int32_t CalculateMarginInTwips(const std::string &marginText, const std::string &measuringSystem);

private:
    void ValidateOptions();
    void ValidatePrinterOptions(PrinterSurface *surface);
    void AddHeader(const std::string &key, const std::string &left, const std::string &centre,
                   const std::string &right);
    void ReadFont(const std::string &fontKeyPath, const std::string &category, const std::string &defaultName,
                  std::int16_t defaultSize, std::int32_t defaultColor, bool defaultBold, bool defaultItalic,
                  bool defaultUnderline);
    void ReadFontDefaults(std::int16_t heading2Size);
    void SaveFont(const std::string &fontKeyPath, const std::string &category);
};

// The options in force: the innermost OptionsScope's, else the program's own.
clsOptions &Options();

// Puts `options` in force for its lifetime and the previous options back after it, so that a
// test works on options of its own and leaves nothing to the next. Scopes nest; each must end
// before the one made before it.
class OptionsScope {
public:
    explicit OptionsScope(clsOptions options = {});
    ~OptionsScope();
    OptionsScope(const OptionsScope &) = delete;
    OptionsScope &operator=(const OptionsScope &) = delete;

private:
    clsOptions options_;
    clsOptions *previous_;
};

} // namespace qm::options

template <class T>
void qm::options::KeyedCollection<T>::Add(const std::string &key, std::shared_ptr<T> item) {
    if (Find(key)) throw Failure(457, "This key is already associated with an element of this collection");
    items_.emplace_back(key, std::move(item));
}

template <class T>
std::shared_ptr<T> qm::options::KeyedCollection<T>::Find(const std::string &key) const {
    for (const auto &[itemKey, item] : items_)
        if (equalsIgnoringAsciiCase(itemKey, key)) return item;
    return nullptr;
}

template <class T>
T &qm::options::KeyedCollection<T>::Item(const std::string &key) const {
    const std::shared_ptr<T> item = Find(key);
    if (!item) throw Failure(5, "Invalid procedure call or argument");
    return *item;
}

template <class T>
void qm::options::KeyedCollection<T>::Remove(const std::string &key) {
    std::erase_if(items_, [&](const auto &entry) { return equalsIgnoringAsciiCase(entry.first, key); });
}
