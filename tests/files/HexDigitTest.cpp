// Hexadecimal digit values at the edges of each digit range, where a wrong bound shows.

#include "qm/HexDigit.h"

#include <gtest/gtest.h>

namespace {

struct DigitCase {
    char c;
    int value;
};

TEST(HexDigitValue, TakesBothCasesAndNothingBesideTheRanges) {
    for (const DigitCase row :
         {DigitCase{'0', 0}, DigitCase{'9', 9}, DigitCase{'a', 10}, DigitCase{'f', 15}, DigitCase{'A', 10},
          DigitCase{'F', 15}, DigitCase{'/', -1}, DigitCase{':', -1}, DigitCase{'@', -1}, DigitCase{'G', -1},
          DigitCase{'`', -1}, DigitCase{'g', -1}, DigitCase{'\0', -1}, DigitCase{'\xB0', -1}}) {
        SCOPED_TRACE(std::string(1, row.c));
        EXPECT_EQ(qm::hexDigitValue(row.c), row.value);
    }
}

} // namespace
