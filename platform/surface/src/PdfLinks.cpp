/*
 * Works out where the page model's link runs lie and lead, and appends the matching PDF link
 * annotations to a finished file. Landings come first, keyed by target; collecting then merges
 * runs into rectangles, each carrying its landing, and the update numbers them, packs them into
 * compressed object streams and closes with a cross-reference stream. Landing pages are indexes
 * that later select an entry of the base's page object numbers, so both must follow the same page
 * order. Compression runs on several threads, while numbering and appending stay serial because
 * offsets depend on the order written.
 */
#include "PdfLinks.h"

#include <QByteArray>
#include <QThread>

#include <algorithm>
#include <charconv>
#include <stdexcept>
#include <string_view>
#include <system_error>
#include <thread>
#include <variant>

namespace qm::surface {

double pdfY(const Page &page, double twipsFromTop) { return (page.geometry.height - twipsFromTop) / TwipsPerPoint; }

std::string pdfNumber(double value) {
    char text[32];
    const auto formatted = std::to_chars(text, text + sizeof text, value, std::chars_format::fixed, 2);
    std::string_view digits(text, static_cast<std::size_t>(formatted.ptr - text));
    while (digits.size() > 1 && digits.back() == '0') digits.remove_suffix(1);
    // Stripping zeros stops at the point, so 100.00 becomes "100." and then "100", while 12.50
    // ends as "12.5".
    if (digits.size() > 1 && digits.back() == '.') digits.remove_suffix(1);
    return std::string(digits);
}

LinkLandings linkLandings(const std::vector<Page> &pages) {
    LinkLandings landings;
    // emplace keeps the entry already there, so when a key occurs twice the earliest target in
    // page order wins.
    for (std::size_t p = 0; p < pages.size(); ++p)
        for (const NavTarget &target : pages[p].targets)
            landings.emplace(target.key, LinkLanding{p, pdfY(pages[p], target.top)});
    return landings;
}

std::vector<std::vector<PdfLink>> collectPdfLinks(const std::vector<Page> &pages, std::size_t first, std::size_t last,
                                                  const LinkLandings &landings) {
    // The result is indexed from `first`, not by page number. `last` must not be below `first`,
    // since the unsigned difference would wrap.
    std::vector<std::vector<PdfLink>> links(last - first);
    for (std::size_t p = first; p < last; ++p) {
        const Page &page = pages[p];
        // The first run of the open stretch, pointing into the page's ops; null while no stretch
        // is open.
        const TextRun *start = nullptr;
        double left = 0, right = 0, top = 0, bottom = 0;
        const auto flush = [&] {
            if (!start) return;
            // The key is looked up once per stretch. The model's bottom is the larger distance
            // from the top, so it gives the smaller PDF y.
            if (const auto found = landings.find(start->link); found != landings.end())
                links[p - first].push_back(PdfLink{left / TwipsPerPoint, pdfY(page, bottom), right / TwipsPerPoint,
                                                   pdfY(page, top), found->second});
            start = nullptr;
        };
        for (const DrawOp &op : page.ops) {
            const auto *run = std::get_if<TextRun>(&op);
            // Text without a link ends the stretch, but an op that is not text leaves it open, so
            // something drawn between two runs does not split their link.
            if (!run || run->link.isEmpty()) {
                if (run) flush();
                continue;
            }
            // Below the baseline by the descent of the font, about a quarter of its size.
            const double runBottom = run->baseline + run->font.pointSize * TwipsPerPoint / 4;
            // A stretch grows only while key and top are exactly equal; the top therefore needs no
            // update, but a larger font can still lower the bottom.
            if (start && start->link == run->link && start->top == run->top) {
                left = std::min(left, run->x);
                right = std::max(right, run->x + run->width);
                bottom = std::max(bottom, runBottom);
                continue;
            }
            flush();
            start = run;
            left = run->x;
            right = run->x + run->width;
            top = run->top;
            bottom = runBottom;
        }
        // A stretch that reaches the page's last op has no later run to close it.
        flush();
    }
    return links;
}

namespace {

// As many objects to a stream as qpdf puts in one.
constexpr std::size_t ObjectsPerStream = 100;
// zlib's fastest level: for mshtml's 21 000 links the file is 2 % larger than at its default
// level (3.83 MB against 3.75 MB), for a third of the compression time.
constexpr int CompressionLevel = 1;

// An object of the update: a link (`link` its index on the page) or a page's /Annots array.
struct Entry {
    std::uint32_t number = 0;
    std::size_t page = 0;
    // Meaningful only when `isArray` is false.
    std::size_t link = 0;
    bool isArray = false;
};

std::string reference(std::uint32_t number) { return std::to_string(number) + " 0 R"; }

// A landing page without an object number makes `at` throw. The nulls in /XYZ leave the reader's
// horizontal position and zoom unchanged.
std::string linkObject(const PdfLink &link, const LinkUpdateBase &base) {
    return "<</Type/Annot/Subtype/Link/Rect[" + pdfNumber(link.left) + ' ' + pdfNumber(link.bottom) + ' ' +
           pdfNumber(link.right) + ' ' + pdfNumber(link.top) + "]/Border[0 0 0]/Dest[" +
           reference(base.pageObjects.at(link.to.page)) + "/XYZ null " + pdfNumber(link.to.y) + " null]>>";
}

// A page's links have consecutive numbers, so the first and a count suffice: kept 5, first link 40
// and count 2 give "[5 0 R 40 0 R 41 0 R]".
std::string annotsArray(const std::vector<std::uint32_t> &kept, std::uint32_t firstLink, std::size_t count) {
    std::string text = "[";
    for (const std::uint32_t annotation : kept) text += reference(annotation) + ' ';
    for (std::size_t i = 0; i < count; ++i) text += reference(firstLink + static_cast<std::uint32_t>(i)) + ' ';
    if (text.back() == ' ') text.pop_back();
    return text + ']';
}

std::string zlibStream(const std::string &data) {
    // qCompress writes zlib's stream behind four bytes of the uncompressed length.
    const QByteArray packed =
        qCompress(QByteArray::fromRawData(data.data(), static_cast<qsizetype>(data.size())), CompressionLevel);
    if (packed.size() < 4) throw std::runtime_error("the link annotations could not be compressed");
    return std::string(packed.constData() + 4, static_cast<std::size_t>(packed.size() - 4));
}

// The whole object stream `number` holding `entries`, from "obj" to "endobj".
std::string objectStream(std::uint32_t number, const Entry *entries, std::size_t count,
                         const std::vector<std::vector<PdfLink>> &links, const std::vector<std::uint32_t> &firstLinks,
                         const LinkUpdateBase &base) {
    std::string header, body;
    for (std::size_t i = 0; i < count; ++i) {
        const Entry &entry = entries[i];
        // The offset is taken before the object is added and counts from the start of the body,
        // which /First places right after the header. If the first object has 120 characters, the
        // second starts at 121, after the newline.
        header += std::to_string(entry.number) + ' ' + std::to_string(body.size()) + ' ';
        body += entry.isArray
                    ? annotsArray(base.keptAnnots.at(entry.page), firstLinks[entry.page], links[entry.page].size())
                    : linkObject(links[entry.page][entry.link], base);
        body += '\n';
    }
    const std::string packed = zlibStream(header + body);
    return std::to_string(number) + " 0 obj\n<</Type/ObjStm/N " + std::to_string(count) + "/First " +
           std::to_string(header.size()) + "/Filter/FlateDecode/Length " + std::to_string(packed.size()) +
           ">>\nstream\n" + packed + "\nendstream\nendobj\n";
}

// Writes the highest byte first: 258 in two bytes becomes 1, 2.
void putBigEndian(std::string &out, std::uint64_t value, int bytes) {
    for (int i = bytes - 1; i >= 0; --i) out += static_cast<char>((value >> (8 * i)) & 0xFF);
}

// Each of the streams made by `make(index)`, side by side on the machine's cores.
std::vector<std::string> makeSideBySide(std::size_t count, const auto &make) {
    std::vector<std::string> made(count);
    const auto threads =
        std::min<std::size_t>(count, static_cast<std::size_t>(std::max(1, QThread::idealThreadCount())));
    std::vector<std::exception_ptr> failures(std::max<std::size_t>(threads, 1));
    const auto work = [&](std::size_t worker) {
        // An exception leaving a thread's function would end the process, so each worker stores
        // its own for the caller.
        try {
            // Workers take every `threads`-th index, so no two write the same slot: with 3 threads
            // and 8 streams, worker 1 makes 1, 4 and 7.
            for (std::size_t i = worker; i < count; i += threads) made[i] = make(i);
        } catch (...) {
            failures[worker] = std::current_exception();
        }
    };
    {
        // The jthreads join when this scope ends, so the failures and results are read only after
        // all workers have finished.
        std::vector<std::jthread> workers;
        for (std::size_t worker = 1; worker < threads; ++worker) {
            try {
                workers.emplace_back(work, worker);
            } catch (const std::system_error &) {
                work(worker); // no thread to be had: this one makes its share
            }
        }
        // The calling thread does share 0 itself, which is why the loop above starts at 1.
        if (threads > 0) work(0);
    }
    for (const std::exception_ptr &failure : failures)
        if (failure) std::rethrow_exception(failure);
    return made;
}

} // namespace

void appendLinkUpdate(std::string &file, const std::vector<std::vector<PdfLink>> &links, const LinkUpdateBase &base) {
    if (links.size() != base.annotsArrays.size() || links.size() != base.keptAnnots.size())
        throw std::logic_error("links and pages do not match");
    // Links are numbered from the first free number in page order; then come the object streams
    // that hold them and the cross-reference stream.
    std::vector<Entry> entries;
    // Stays 0 for a page without links; no array entry is made for such a page, so that 0 is not
    // used.
    std::vector<std::uint32_t> firstLinks(links.size());
    std::uint32_t next = base.size;
    for (std::size_t p = 0; p < links.size(); ++p) {
        if (links[p].empty()) continue;
        if (base.annotsArrays[p] == 0) throw std::logic_error("a page with links has no /Annots array");
        firstLinks[p] = next;
        for (std::size_t i = 0; i < links[p].size(); ++i) entries.push_back(Entry{next++, p, i, false});
        // The array keeps the number it has in the file, so this newer definition replaces the old
        // one without touching the page object.
        entries.push_back(Entry{base.annotsArrays[p], p, 0, true});
    }
    if (entries.empty()) return;
    // Rounds up: 250 entries need 3 streams, the last holding 50. With 240 of them links and a
    // base size of 500, links take 500 to 739, streams 740 to 742 and the cross-reference stream
    // 743.
    const std::size_t streamCount = (entries.size() + ObjectsPerStream - 1) / ObjectsPerStream;
    const std::uint32_t firstStream = next;
    const auto xrefNumber = static_cast<std::uint32_t>(firstStream + streamCount);

    const std::vector<std::string> streams = makeSideBySide(streamCount, [&](std::size_t s) {
        const std::size_t from = s * ObjectsPerStream;
        return objectStream(firstStream + static_cast<std::uint32_t>(s), entries.data() + from,
                            std::min(ObjectsPerStream, entries.size() - from), links, firstLinks, base);
    });

    // The cross-reference entries, by object number: where each stream starts, and which stream
    // holds each object at which index.
    struct Row {
        std::uint32_t number;
        // Type 1 is an object in the file itself, with its offset and generation; type 2 is one
        // inside an object stream, with that stream's number and the index in it.
        std::uint8_t type;
        std::uint64_t field2;
        std::uint32_t field3;
    };
    std::vector<Row> rows;
    rows.reserve(entries.size() + streamCount + 1);
    // This split must match the one that filled the streams: entry 205 is index 5 of the third
    // stream.
    for (std::size_t i = 0; i < entries.size(); ++i)
        rows.push_back(Row{entries[i].number, 2, firstStream + i / ObjectsPerStream,
                           static_cast<std::uint32_t>(i % ObjectsPerStream)});
    // Must come before any offset is taken, as it shifts everything that follows.
    if (!file.empty() && file.back() != '\n') file += '\n';
    for (std::size_t s = 0; s < streamCount; ++s) {
        rows.push_back(Row{static_cast<std::uint32_t>(firstStream + s), 1, file.size(), 0});
        file += streams[s];
    }
    const std::size_t xrefOffset = file.size();
    // The cross-reference stream lists itself too.
    rows.push_back(Row{xrefNumber, 1, xrefOffset, 0});
    // Redefined arrays carry old, lower numbers and sit among the new links, while the runs below
    // need ascending order.
    std::sort(rows.begin(), rows.end(), [](const Row &a, const Row &b) { return a.number < b.number; });

    // The last offset is the largest, so it decides the width for all rows; the stream numbers
    // sharing this field fit in four bytes.
    const int offsetBytes = xrefOffset > 0xFFFFFFFFU ? 8 : 4;
    std::string table, index;
    for (std::size_t i = 0; i < rows.size();) {
        // Finds a run of consecutive numbers, written to /Index as its start and length: 12, 500,
        // 501 give "12 1 500 2".
        std::size_t end = i + 1;
        while (end < rows.size() && rows[end].number == rows[end - 1].number + 1) ++end;
        index += (index.empty() ? "" : " ") + std::to_string(rows[i].number) + ' ' + std::to_string(end - i);
        for (; i < end; ++i) {
            putBigEndian(table, rows[i].type, 1);
            putBigEndian(table, rows[i].field2, offsetBytes);
            putBigEndian(table, rows[i].field3, 2);
        }
    }
    const std::string packed = zlibStream(table);
    // /W must match the byte widths written above. /Size is one past the highest number, and /Prev
    // leads readers to the earlier table for every object not redefined here.
    file += std::to_string(xrefNumber) + " 0 obj\n<</Type/XRef/Size " + std::to_string(xrefNumber + 1) + "/Index[" +
            index + "]/W[1 " + std::to_string(offsetBytes) + " 2]/Root " + base.root +
            (base.info.empty() ? "" : "/Info " + base.info) + (base.id.empty() ? "" : "/ID " + base.id) + "/Prev " +
            std::to_string(base.previousXref) + "/Filter/FlateDecode/Length " + std::to_string(packed.size()) +
            ">>\nstream\n" + packed + "\nendstream\nendobj\nstartxref\n" + std::to_string(xrefOffset) + "\n%%EOF\n";
}

} // namespace qm::surface
