/*
 * Looks names up in two static tables indexed directly by the Windows number, so an entry's
 * position is its meaning. Numbers outside the tables give an empty string, except the custom
 * size, which is handled apart.
 */
#include "options/windows/PaperNames.h"

#include <array>

namespace qm::options::windows {

// Paper number 9, for example, gives the A4 entry. The blank entries at 0, 48 and 49 hold places
// for numbers without a name; removing one would shift the names after it. The table's size comes
// from LastNamedPaperSize, so a longer table needs that constant raised as well.
QString paperSizeName(int paperSize) {
    // Index = paper number. "\u00BD" and "\u00BE" are the one-half and three-quarter signs.
    static const std::array<const char16_t *, LastNamedPaperSize + 1> names = {
        u"",
        u"Letter 8 1/2 x 11 in",
        u"Letter Small 8 1/2 x 11 in",
        u"Tabloid 11 x 17 in",
        u"Ledger 17 x 11 in",
        u"Legal 8 1/2 x 14 in",
        u"Statement 5 1/2 x 8 1/2 in",
        u"Executive 7 1/4 x 10 1/2 in",
        u"A3 297 x 420 mm",
        u"A4 210 x 297 mm",
        u"A4 Small 210 x 297 mm",
        u"A5 148 x 210 mm",
        u"B4 (JIS) 250 x 354",
        u"B5 (JIS) 182 x 257 mm",
        u"Folio 8 1/2 x 13 in",
        u"Quarto 215 x 275 mm",
        u"10x14 in",
        u"11x17 in",
        u"Note 8 1/2 x 11 in",
        u"Envelope #9 3 7/8 x 8 7/8",
        u"Envelope #10 4 1/8 x 9 1/2",
        u"Envelope #11 4 1/2 x 10 3/8",
        u"Envelope #12 4 \u00BE x 11",
        u"Envelope #14 5 x 11 1/2",
        u"C size sheet",
        u"D size sheet",
        u"E size sheet",
        u"Envelope DL 110 x 220mm",
        u"Envelope C5 162 x 229 mm",
        u"Envelope C3  324 x 458 mm",
        u"Envelope C4  229 x 324 mm",
        u"Envelope C6  114 x 162 mm",
        u"Envelope C65 114 x 229 mm",
        u"Envelope B4  250 x 353 mm",
        u"Envelope B5  176 x 250 mm",
        u"Envelope B6  176 x 125 mm",
        u"Envelope 110 x 230 mm",
        u"Envelope Monarch 3.875 x 7.5 in",
        u"6 3/4 Envelope 3 5/8 x 6 1/2 in",
        u"US Std Fanfold 14 7/8 x 11 in",
        u"German Std Fanfold 8 1/2 x 12 in",
        u"German Legal Fanfold 8 1/2 x 13 in",
        u"B4 (ISO) 250 x 353 mm",
        u"Japanese Postcard 100 x 148 mm",
        u"9 x 11 in",
        u"10 x 11 in",
        u"15 x 11 in",
        u"Envelope Invite 220 x 220 mm",
        u"",
        u"",
        u"Letter Extra 9 \u00BD x 12 in",
        u"Legal Extra 9 \u00BD x 15 in",
        u"Tabloid Extra 11.69 x 18 in",
        u"A4 Extra 9.27 x 12.69 in",
        u"Letter Transverse 8 \u00BD x 11 in",
        u"A4 Transverse 210 x 297 mm",
        u"Letter Extra Transverse 9\u00BD x 12 in",
        u"SuperA/SuperA/A4 227 x 356 mm",
        u"SuperB/SuperB/A3 305 x 487 mm",
        u"Letter Plus 8.5 x 12.69 in",
        u"A4 Plus 210 x 330 mm",
        u"A5 Transverse 148 x 210 mm",
        u"B5 (JIS) Transverse 182 x 257 mm",
        u"A3 Extra 322 x 445 mm",
        u"A5 Extra 174 x 235 mm",
        u"B5 (ISO) Extra 201 x 276 mm",
        u"A2 420 x 594 mm",
        u"A3 Transverse 297 x 420 mm",
        u"A3 Extra Transverse 322 x 445 mm",
    };
    // Tested before the range, because 256 lies past the table and would otherwise come back
    // empty.
    if (paperSize == CustomPaperSize) return QStringLiteral("Custom");
    // The check must precede the cast below, which would turn a negative number into a huge index.
    if (paperSize < 0 || paperSize > LastNamedPaperSize) return {};
    return QString::fromUtf16(names[static_cast<std::size_t>(paperSize)]);
}

// Works like paperSizeName but has no special number: 1 gives Upper, 7 gives Auto(Default), and 0
// passes the range check and finds the blank first entry.
QString paperBinName(int paperBin) {
    static const std::array<const char *, LastNamedPaperBin + 1> names = {
        "",        "Upper",    "Lower",    "Middle",         "Manual",  "Envelope", "EnvManual", "Auto(Default)",
        "Tractor", "SmallFmt", "LargeFmt", "Large Capacity", "Cassete",
    };
    if (paperBin < 0 || paperBin > LastNamedPaperBin) return {};
    // The bin names are plain ASCII, so Latin-1 decoding is enough here, while the paper names
    // need UTF-16 for their fraction signs.
    return QString::fromLatin1(names[static_cast<std::size_t>(paperBin)]);
}

} // namespace qm::options::windows
