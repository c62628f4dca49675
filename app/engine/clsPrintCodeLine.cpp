// The code-line painter: one declaration line, token by token, each in the font of its category.

#include "engine/clsPrint.h"

#include "common/ProcedureTrace.h"
#include "engine/CodeTokenizer.h"
#include "engine/KeywordTable.h"
#include "options/OptionModel.h"
#include "output/EventPump.h"
#include "output/PrinterSetup.h"
#include "output/RunState.h"

#include "qm/AsciiCase.h"
#include "qm/surface/Surface.h"

#include <cmath>
#include <exception>
#include <string_view>

namespace qm::engine {

namespace {

bool isAsciiLetter(char c) { return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z'); }
bool isDigit(char c) { return c >= '0' && c <= '9'; }
bool isBlank(const std::string &token) { return token.find_first_not_of(' ') == std::string::npos; }

enum class TokenKind { Blank, Comment, String, Number, Word, Other };

TokenKind kindOf(const std::string &token) {
    const char first = token.front();
    if (first == ' ') return TokenKind::Blank;
    if (first == '\'') return TokenKind::Comment;
    if (first == '"') return TokenKind::String;
    if (isDigit(first) || first == '&') return TokenKind::Number;
    if (isAsciiLetter(first) || first == '_' || first == '#') return TokenKind::Word;
    return TokenKind::Other;
}

// The category fonts of a line's tokens. Most tokens take the font the one before them left (a
// blank between two names, punctuation after a name), and setting a category's font costs a look-up
// of its options and six surface setters: it is set again only when the surface no longer shows
// what setting it last left, which also covers a page break that dressed the page in other fonts.
class TokenFonts {
public:
    void set(const char *category, bool fProcHeader) {
        const surface::Surface *printer = output::run().ActivePrinter;
        if (printer && category_ == category && procHeader_ == fProcHeader && printer->font() == font_ &&
            printer->TextColor() == color_)
            return;
        output::SetFonts(category, fProcHeader);
        category_ = category;
        procHeader_ = fProcHeader;
        if (printer) {
            font_ = printer->font();
            color_ = printer->TextColor();
        }
    }

private:
    std::string_view category_;
    bool procHeader_ = false;
    surface::TextFont font_;
    surface::Rgb color_ = 0;
};

std::string removeTrailingSpaces(const std::string &line) {
    const auto end = line.find_last_not_of(' ');
    return end == std::string::npos ? std::string() : line.substr(0, end + 1);
}

} // namespace

std::int32_t clsPrint::PrintCodeLine(const std::string &Line, bool fProcHeader) {
    ProcedureTrace trace("clsPrint", "PrintCodeLine");
    try {
        std::string line = removeTrailingSpaces(Line);
        if (line.empty()) line = EndOfLineToken;

        ContinuationMarks = true;
        trace.Stage("Parsing - " + line);
        const std::vector<std::string> tokens = ParseVBString(line);
        std::int32_t position = -1;
        trace.Stage("Get next token");
        const std::string *token = &GetNextToken(tokens, position);

        trace.Stage("Calculate Indent At value");
        HangingIndent = 0;
        if (output::run().ActivePrinter && !token->empty() && token->front() != '\r' && isBlank(*token)) {
            surface::Surface &surface = *output::run().ActivePrinter;
            const double x = surface.CurrentX();
            const auto count = static_cast<qsizetype>(token->size()) + std::max(0, options::Options().TabSize);
            HangingIndent = std::nearbyint(surface.MeasureWidth(QString(count, u'M')));
            surface.setCurrentX(x);
        }

        TokenFonts fonts;
        // A declaration names a type after "As" (or "As Array("): only there does a word lead to
        // the type's section, so that a parameter named as a type is no link.
        bool namesType = false;
        while (!token->empty() && token->front() != '\r') {
            const TokenKind kind = kindOf(*token);
            switch (kind) {
            case TokenKind::Blank:
                trace.Stage("Set fonts - Comment Text");
                fonts.set("Identifier Text", fProcHeader);
                break;
            case TokenKind::Comment:
                trace.Stage("Set fonts - Comment Text");
                fonts.set("Comment Text", fProcHeader);
                break;
            case TokenKind::String:
                trace.Stage("Set fonts - Comment Text");
                fonts.set("String Text", fProcHeader);
                break;
            case TokenKind::Number:
                trace.Stage("set fonts - Constant Text");
                fonts.set("Constant Text", fProcHeader);
                break;
            case TokenKind::Word: {
                const char *category = IsKeyword(*token) ? "Keyword Text" : "Identifier Text";
                trace.Stage(std::string("Set fonts - ") + category);
                fonts.set(category, fProcHeader);
                break;
            }
            case TokenKind::Other:
                trace.Stage("Set fonts - Identifier Text");
                fonts.set("Identifier Text", fProcHeader);
                break;
            }

            if (kind == TokenKind::Comment || kind == TokenKind::String) {
                // Piece by piece, so that comments and strings wrap between their words.
                const char *stage = kind == TokenKind::Comment ? "Draw Comment text - " : "Draw String text - ";
                std::string::size_type start = 0;
                for (;;) {
                    const auto space = token->find(' ', start);
                    if (space == std::string::npos) {
                        const std::string last = token->substr(start);
                        trace.Stage(stage + last);
                        DrawText(last);
                        break;
                    }
                    DrawText(token->substr(start, space - start) + ' ');
                    start = space + 1;
                }
            } else {
                if (kind == TokenKind::Number) trace.Stage("Draw Numeric text - " + *token);
                // A type the chapter defines leads to its section.
                surface::Surface *printer = output::run().ActivePrinter;
                const QString link =
                    kind == TokenKind::Word && namesType && printer ? targets_.linkFor(*token) : QString();
                if (printer && !link.isEmpty()) printer->setLink(link);
                DrawText(*token);
                if (printer && !link.isEmpty()) printer->setLink(QString());
                if (kind == TokenKind::Word)
                    namesType = equalsIgnoringAsciiCase(*token, "As") || equalsIgnoringAsciiCase(*token, "Array");
            }

            trace.Stage("Get next token");
            token = &GetNextToken(tokens, position);
            output::letPendingMessagesRun();
        }
        ContinuationMarks = false;
        PrintParagraph(" ");
    } catch (const Failure &failure) {
        // The marks end before the report, as they do when the line is done.
        ContinuationMarks = false;
        trace.ShowError(failure);
    } catch (const std::exception &failure) {
        ContinuationMarks = false;
        trace.ShowError(failure);
    }
    return 0;
}

} // namespace qm::engine
