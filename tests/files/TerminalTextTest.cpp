// Text bound for a terminal: every control character a terminal would obey becomes a visible
// escape, and everything else (line feeds, tabs, any other UTF-8) stays as it is.

#include "qm/TerminalText.h"

#include "RowName.h"

#include <gtest/gtest.h>

namespace {

// The texts are std::string and not C strings so that the NUL row keeps all three of its bytes.
struct Row {
    const char *name;
    std::string text;
    std::string shown;
};

class TerminalText : public ::testing::TestWithParam<Row> {};

TEST_P(TerminalText, ShowsControlCharactersAsEscapes) {
    EXPECT_EQ(qm::terminalSafe(GetParam().text), GetParam().shown);
}

INSTANTIATE_TEST_SUITE_P(Texts, TerminalText,
                         ::testing::Values(Row{"plain", "IHTMLElement.title", "IHTMLElement.title"},
                                           Row{"colour sequence", "\x1b[31mred\x1b[0m", "\\x1b[31mred\\x1b[0m"},
                                           Row{"window title", "\x1b]0;owned\x07", "\\x1b]0;owned\\x07"},
                                           Row{"carriage return alone", "shown\rhidden", "shown\\x0dhidden"},
                                           Row{"line breaks stay", "one\r\ntwo\nthree\tfour", "one\ntwo\nthree\tfour"},
                                           Row{"delete", "a\x7f", "a\\x7f"},
                                           Row{"C1 control",
                                               "\xc2\x9b"
                                               "31m",
                                               "\\u009b31m"},
                                           Row{"other UTF-8 stays", "Fen\xc3\xaatre \xe2\x86\x92",
                                               "Fen\xc3\xaatre \xe2\x86\x92"},
                                           Row{"NUL", std::string("a\0b", 3), "a\\x00b"}),
                         qm::tests::RowName());

} // namespace
