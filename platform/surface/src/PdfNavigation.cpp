#include "PdfNavigation.h"

#include <qpdf/QPDF.hh>
#include <qpdf/QPDFObjectHandle.hh>
#include <qpdf/QPDFPageDocumentHelper.hh>
#include <qpdf/Pl_String.hh>
#include <qpdf/QPDFWriter.hh>

#include <QtGlobal>

#include <algorithm>
#include <charconv>
#include <cstdint>
#include <memory>
#include <set>
#include <string_view>
#include <unordered_map>

namespace qm::surface {

namespace {

using Object = QPDFObjectHandle;

struct Place {
    std::size_t page = 0;
    double top = 0; // twips from the page's top
};

Object number(double value) { return Object::newReal(pdfNumber(value)); }

// The values every destination repeats, made once. A direct object may sit in many containers:
// qpdf writes it in full at each place, so the file is the same as with a copy at each.
struct Shared {
    Object xyz = Object::newName("/XYZ");
    Object null = Object::newNull();
};

// Jumps to the place with its top edge at the top of the window, keeping the zoom.
Object destination(const std::vector<Object> &pdfPages, const std::vector<Page> &pages, const Place &place,
                   const Shared &shared) {
    return Object::newArray(
        {pdfPages[place.page], shared.xyz, shared.null, number(pdfY(pages[place.page], place.top)), shared.null});
}

struct OutlineNode {
    const NavTarget *target = nullptr;
    Place place;
    std::vector<std::size_t> children;
};

// Builds the outline items of `nodes[index]`'s children under `parent`; answers how many items
// show below it when it is open. Components are open, so that their sections show; the sections
// are closed, so that a long list of classes does not bury the next component.
int buildChildren(QPDF &pdf, std::vector<OutlineNode> &nodes, std::size_t index, Object parent, int depth,
                  const std::vector<Object> &pdfPages, const std::vector<Page> &pages, const Shared &shared) {
    std::vector<Object> items;
    int visible = 0;
    for (const std::size_t child : nodes[index].children) {
        Object item = pdf.makeIndirectObject(Object::newDictionary());
        const OutlineNode &node = nodes[child];
        item.replaceKey("/Title", Object::newUnicodeString(node.target->title.toStdString()));
        item.replaceKey("/Parent", parent);
        item.replaceKey("/Dest", destination(pdfPages, pages, node.place, shared));
        const int below = buildChildren(pdf, nodes, child, item, depth + 1, pdfPages, pages, shared);
        if (!nodes[child].children.empty()) {
            const bool open = depth == 0;
            item.replaceKey("/Count",
                            Object::newInteger(open ? below : -static_cast<int>(nodes[child].children.size())));
            if (open) visible += below;
        }
        items.push_back(item);
        ++visible;
    }
    for (std::size_t i = 0; i < items.size(); ++i) {
        if (i > 0) items[i].replaceKey("/Prev", items[i - 1]);
        if (i + 1 < items.size()) items[i].replaceKey("/Next", items[i + 1]);
    }
    if (!items.empty()) {
        parent.replaceKey("/First", items.front());
        parent.replaceKey("/Last", items.back());
    }
    return visible;
}

void addOutline(QPDF &pdf, const std::vector<Object> &pdfPages, const std::vector<Page> &pages, const Shared &shared) {
    // A target's parent is the nearest earlier one of a lower level (1 is the top).
    std::vector<OutlineNode> nodes(1);
    std::vector<std::size_t> open{0};
    std::vector<int> openLevels{0};
    for (std::size_t p = 0; p < pages.size(); ++p)
        for (const NavTarget &target : pages[p].targets) {
            if (target.level < 1) continue;
            while (openLevels.back() >= target.level) {
                open.pop_back();
                openLevels.pop_back();
            }
            nodes.push_back(OutlineNode{&target, Place{p, target.top}, {}});
            nodes[open.back()].children.push_back(nodes.size() - 1);
            open.push_back(nodes.size() - 1);
            openLevels.push_back(target.level);
        }
    if (nodes.front().children.empty()) return;
    Object outlines = pdf.makeIndirectObject(Object::newDictionary());
    outlines.replaceKey("/Type", Object::newName("/Outlines"));
    const int visible = buildChildren(pdf, nodes, 0, outlines, 0, pdfPages, pages, shared);
    outlines.replaceKey("/Count", Object::newInteger(visible));
    Object root = pdf.getRoot();
    root.replaceKey("/Outlines", outlines);
    root.replaceKey("/PageMode", Object::newName("/UseOutlines"));
}

// An /Annots array for each page with links, to be filled by the update that adds them; the
// arrays, one indirect object each, are what the update redefines. Annotations a page has already
// stay in its array, before the links.
std::vector<Object> makeAnnotsArrays(QPDF &pdf, const std::vector<Object> &pdfPages,
                                     const std::vector<std::vector<PdfLink>> &links) {
    std::vector<Object> arrays(pdfPages.size());
    for (std::size_t p = 0; p < pdfPages.size(); ++p) {
        if (links[p].empty()) continue;
        Object page = pdfPages[p];
        Object existing = page.getKey("/Annots");
        arrays[p] = pdf.makeIndirectObject(existing.isArray() ? existing.shallowCopy() : Object::newArray());
        page.replaceKey("/Annots", arrays[p]);
    }
    return arrays;
}

// What the update needs of the file `writer` wrote (`written`): the numbers it gave the pages
// and the arrays, and its trailer.
LinkUpdateBase updateBase(QPDFWriter &writer, const std::string &written, const std::vector<Object> &pdfPages,
                          const std::vector<Object> &arrays) {
    LinkUpdateBase base;
    const auto renumbered = [&writer](const Object &object) {
        const int number = writer.getRenumberedObjGen(object.getObjGen()).getObj();
        if (number <= 0) throw std::runtime_error("an object of the PDF was not written");
        return static_cast<std::uint32_t>(number);
    };
    for (const Object &page : pdfPages) base.pageObjects.push_back(renumbered(page));
    for (Object array : arrays) {
        base.annotsArrays.push_back(array.isInitialized() ? renumbered(array) : 0);
        std::vector<std::uint32_t> &kept = base.keptAnnots.emplace_back();
        if (!array.isInitialized()) continue;
        for (const Object &annotation : array.aitems()) {
            // An annotation must be an indirect object; the update refers to it by number.
            if (!annotation.isIndirect()) throw std::runtime_error("a page of the PDF has a direct annotation");
            kept.push_back(renumbered(annotation));
        }
    }
    QPDF file;
    file.setSuppressWarnings(true);
    file.processMemoryFile("navigable PDF", written.data(), written.size());
    Object trailer = file.getTrailer();
    base.size = static_cast<std::uint32_t>(trailer.getKey("/Size").getUIntValueAsUInt());
    base.root = trailer.getKey("/Root").unparse();
    if (trailer.hasKey("/Info")) base.info = trailer.getKey("/Info").unparse();
    if (trailer.hasKey("/ID")) base.id = trailer.getKey("/ID").unparse();
    const std::size_t start = written.rfind("startxref");
    if (start == std::string::npos) throw std::runtime_error("the PDF has no startxref");
    const char *digits = written.data() + start + 9;
    while (digits < written.data() + written.size() && (*digits == '\n' || *digits == '\r' || *digits == ' ')) ++digits;
    const auto parsed = std::from_chars(digits, written.data() + written.size(), base.previousXref);
    if (parsed.ec != std::errc()) throw std::runtime_error("the PDF's startxref is not a number");
    return base;
}

// Each part names its font subsets on its own, so two parts may give different subsets of one
// font the same six-letter tag, which a PDF must not: readers may take them for one font. And
// the writer hands tags out in an order that changes from run to run. Every subset is tagged
// afresh from what it holds, the next free tag after that when it is taken (by the same subset in
// an earlier part, in page order), so that every run gives the same tags and no two subsets share
// one.
std::string tagOf(std::uint32_t number) {
    std::string tag(6, 'A');
    for (std::uint32_t n = number, i = 6; i-- > 0; n /= 26) tag[i] = static_cast<char>('A' + n % 26);
    return tag;
}

std::uint32_t contentHash(const std::string &bytes) {
    std::uint32_t hash = 2166136261U; // FNV-1a
    for (const char c : bytes) hash = (hash ^ static_cast<unsigned char>(c)) * 16777619U;
    return hash;
}

void giveSubsetsTheirOwnTags(const std::vector<Object> &pdfPages) {
    std::set<std::string> tags;
    std::set<QPDFObjGen> seen;
    constexpr std::uint32_t Tags = 26U * 26 * 26 * 26 * 26 * 26;
    const auto retag = [&](Object descriptor) {
        if (!descriptor.isDictionary() || !seen.insert(descriptor.getObjGen()).second) return;
        Object name = descriptor.getKey("/FontName");
        if (!name.isName()) return;
        const std::string fontName = name.getName(); // "/TAGTAG+Family"
        if (fontName.size() < 8 || fontName[7] != '+') return;
        Object file = descriptor.getKey("/FontFile2");
        if (!file.isStream()) file = descriptor.getKey("/FontFile");
        if (!file.isStream()) file = descriptor.getKey("/FontFile3");
        std::string content = fontName.substr(8) + '\0';
        if (file.isStream()) {
            const std::shared_ptr<Buffer> data = file.getRawStreamData();
            content.append(reinterpret_cast<const char *>(data->getBuffer()), data->getSize());
        }
        for (std::uint32_t number = contentHash(content) % Tags;; number = (number + 1) % Tags) {
            const std::string tag = tagOf(number);
            if (!tags.insert(tag).second) continue;
            descriptor.replaceKey("/FontName", Object::newName("/" + tag + fontName.substr(7)));
            return;
        }
    };
    // Handles are shared references: copies, since qpdf's look-ups are not const.
    for (Object page : pdfPages) {
        Object fonts = page.getKey("/Resources").getKey("/Font");
        if (!fonts.isDictionary()) continue;
        for (auto [key, font] : fonts.ditems()) {
            retag(font.getKey("/FontDescriptor"));
            Object descendants = font.getKey("/DescendantFonts");
            if (descendants.isArray())
                for (Object descendant : descendants.aitems()) retag(descendant.getKey("/FontDescriptor"));
        }
    }
}

void setInfo(QPDF &pdf, const PdfInfo &info) {
    Object trailer = pdf.getTrailer();
    Object dictionary = trailer.getKey("/Info");
    if (!dictionary.isDictionary()) {
        dictionary = pdf.makeIndirectObject(Object::newDictionary());
        trailer.replaceKey("/Info", dictionary);
    }
    dictionary.replaceKey("/Title", Object::newUnicodeString(info.title.toStdString()));
    dictionary.replaceKey("/Subject", Object::newUnicodeString(info.subject.toStdString()));
    dictionary.replaceKey("/Creator", Object::newUnicodeString(info.creator.toStdString()));
    dictionary.replaceKey(
        "/Producer", Object::newUnicodeString("Qt " + std::string(qVersion()) + " and qpdf " + QPDF::QPDFVersion()));
}

} // namespace

std::string addPdfNavigation(const std::vector<QByteArray> &parts, const std::vector<Page> &pages,
                             const std::vector<std::vector<PdfLink>> &links, const PdfInfo &info) {
    if (parts.empty()) throw std::runtime_error("there is no PDF to add the navigation to");
    const auto read = [&parts](QPDF &pdf, std::size_t part) {
        pdf.setSuppressWarnings(true);
        pdf.processMemoryFile("document", parts[part].constData(), static_cast<std::size_t>(parts[part].size()));
    };
    QPDF pdf;
    read(pdf, 0);
    // The later parts' pages are copied in with what they use; their files must outlive the
    // writing, which reads the copied streams from them.
    std::vector<std::unique_ptr<QPDF>> later;
    QPDFPageDocumentHelper document(pdf);
    for (std::size_t part = 1; part < parts.size(); ++part) {
        read(*later.emplace_back(std::make_unique<QPDF>()), part);
        for (QPDFPageObjectHelper &page : QPDFPageDocumentHelper(*later.back()).getAllPages())
            document.addPage(page, false);
    }
    std::vector<Object> pdfPages = pdf.getAllPages();
    // Qt writes one PDF page per page of the model; anything else is not our file.
    if (pdfPages.size() != pages.size() || links.size() != pages.size())
        throw std::runtime_error("the PDF's pages do not match the document's");
    giveSubsetsTheirOwnTags(pdfPages);
    const Shared shared;
    addOutline(pdf, pdfPages, pages, shared);
    const std::vector<Object> arrays = makeAnnotsArrays(pdf, pdfPages, links);
    setInfo(pdf, info);

    std::string written;
    Pl_String out("navigable PDF", nullptr, written);
    QPDFWriter writer(pdf);
    // Straight into the string the caller writes out: no buffer to copy it from.
    writer.setOutputPipeline(&out);
    // The outline's items pack well into compressed object streams.
    writer.setObjectStreamMode(qpdf_o_generate);
    // Qt's streams are already compressed: copied as they are, not inflated and compressed again.
    writer.setDecodeLevel(qpdf_dl_none);
    // An identifier made from the content, not the clock: the same document, the same file.
    writer.setDeterministicID(true);
    writer.write();
    appendLinkUpdate(written, links, updateBase(writer, written, pdfPages, arrays));
    return written;
}

} // namespace qm::surface
