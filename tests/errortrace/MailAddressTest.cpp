// The "mailto:" address of "Send Email": every character that would end or change the subject
// or the body in a mail program is percent-encoded, and line breaks become "%0A".

#include "MailAddress.h"

#include <gtest/gtest.h>

#include <ostream>

namespace qm::morvida {
namespace {

struct EncodingRow {
    const char *name;
    const char *text;
    const char *encoded;
};

void PrintTo(const EncodingRow &row, std::ostream *out) { *out << row.name; }

class MailtoEncoding : public ::testing::TestWithParam<EncodingRow> {};

// Each row holds one kind of character beside ordinary text, so a failing row names the character
// that was mishandled.
TEST_P(MailtoEncoding, EncodesTheTextForAMailAddress) {
    EXPECT_EQ(encodeMailtoText(GetParam().text), GetParam().encoded);
}

// A carriage return with its line feed is one break: "one\r\ntwo\r\n" gives two "%0A", not four.
// In the non-ASCII row "b" and "e" are written as \x62\x65, because as plain letters they are
// hexadecimal digits and would be read as part of the escape before them. The unreserved row shows
// that letters, digits, "-", "_", "." and "~" pass unchanged.
INSTANTIATE_TEST_SUITE_P(
    Rows, MailtoEncoding,
    ::testing::Values(EncodingRow{"blanks", "Stage : Entry Point", "Stage%20%3A%20Entry%20Point"},
                      EncodingRow{"carriage_return_line_feed", "one\r\ntwo\r\n", "one%0Atwo%0A"},
                      EncodingRow{"line_feed_alone_as_a_text_box_gives_it", "one\ntwo", "one%0Atwo"},
                      EncodingRow{"carriage_return_alone", "one\rtwo", "one%0Atwo"},
                      EncodingRow{"ampersand_would_start_a_header", "Tom & Jerry", "Tom%20%26%20Jerry"},
                      EncodingRow{"hash_would_end_the_address", "item #5", "item%20%235"},
                      EncodingRow{"percent_would_start_an_escape", "100% done", "100%25%20done"},
                      EncodingRow{"question_mark_would_start_headers", "why? because", "why%3F%20because"},
                      EncodingRow{"equals_and_plus", "x=1+2", "x%3D1%2B2"},
                      EncodingRow{"non_ascii_as_utf8_bytes", "Fehler \xC3\xBC\x62\x65r \xE2\x82\xAC",
                                  "Fehler%20%C3%BCber%20%E2%82%AC"},
                      EncodingRow{"unreserved_kept", "A-z_0.9~", "A-z_0.9~"}),
    [](const ::testing::TestParamInfo<EncodingRow> &row) { return std::string(row.param.name); });

// The recipient goes in as it is, with its "@", while subject and body are encoded separately, so
// the only bare "?", "&" and "=" are the separators. The fixed greeting comes before the caller's
// text, and the body's final CR LF ends as a single "%0A".
TEST(MailAddress, PutsRecipientSubjectGreetingAndBodyTogether) {
    EXPECT_EQ(
        mailAddress("support@ferrowick.example", "Application Error: Quillmark version 1.2.3", "Error Number  : 5\r\n"),
        "mailto:support@ferrowick.example?subject=Application%20Error%3A%20Quillmark%20version%201.2.3"
        "&body=Technical%20Support%2C%0A%0AI%20would%20like%20to%20submit%20the%20following%20error%20for"
        "%20your%20attention%3A%0A%0AError%20Number%20%20%3A%205%0A");
}

} // namespace
} // namespace qm::morvida
