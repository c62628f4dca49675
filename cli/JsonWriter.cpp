#include "JsonWriter.h"

#include "qm/Utf8.h"

#include <algorithm>
#include <array>
#include <charconv>
#include <cmath>
#include <cstring>
#include <stdexcept>

namespace qm::cli {
namespace {

// The escape of a control character at `at` (room for six characters); the end of it.
char *writeControlEscape(char *at, unsigned char c) {
    char shortForm = 0;
    switch (c) {
    case '\b': shortForm = 'b'; break;
    case '\f': shortForm = 'f'; break;
    case '\n': shortForm = 'n'; break;
    case '\r': shortForm = 'r'; break;
    case '\t': shortForm = 't'; break;
    default: break;
    }
    *at++ = '\\';
    if (shortForm) {
        *at++ = shortForm;
        return at;
    }
    constexpr std::string_view hex = "0123456789abcdef";
    for (const char d : {'u', '0', '0', hex[c >> 4], hex[c & 0xF]}) *at++ = d;
    return at;
}

struct NumberText {
    std::array<char, 32> buffer{};
    std::size_t length = 0;
    std::string_view view() const { return {buffer.data(), length}; }
};

// std::to_chars without a precision gives the shortest text that reads back exactly.
template <typename T>
NumberText shortestText(T number) {
    NumberText text;
    const auto result = std::to_chars(text.buffer.data(), text.buffer.data() + text.buffer.size(), number);
    text.length = static_cast<std::size_t>(result.ptr - text.buffer.data());
    return text;
}

// Indentation of the depths that nearly every line has is filled as a block of this size, which
// the compiler writes in a few stores, where a call to fill the exact count cost more than the
// rest of writing the line: room for it is made past the line's own.
constexpr std::size_t ShallowIndent = 32;

void fillSpaces(char *at, std::size_t count) {
    if (count > ShallowIndent) {
        std::memset(at, ' ', count);
        return;
    }
    constexpr std::uint64_t eightSpaces = 0x2020202020202020;
    for (std::size_t i = 0; i < ShallowIndent; i += 8) std::memcpy(at + i, &eightSpaces, 8);
}

// What the writer gathers before it writes to the stream.
constexpr std::size_t PieceSize = 64 * 1024;

// The most a quoted text can take: six characters for a control character, three for each
// byte of an ill-formed sequence, and the quotes.
constexpr std::size_t quotedBound(std::size_t size) { return 6 * size + 2; }

// The JSON string literal of text at `at`, which has room for quotedBound of it; the end of it.
char *writeQuoted(char *at, std::string_view text) {
    *at++ = '"';
    for (std::size_t i = 0; i < text.size();) {
        // Plain characters go in runs: nearly every name and help string is nothing else.
        std::size_t plain = i;
        while (plain < text.size()) {
            const auto p = static_cast<unsigned char>(text[plain]);
            if (p < 0x20 || p >= 0x80 || p == '"' || p == '\\') break;
            ++plain;
        }
        if (plain > i) {
            std::memcpy(at, text.data() + i, plain - i);
            at += plain - i;
            i = plain;
            continue;
        }
        const auto c = static_cast<unsigned char>(text[i]);
        if (c < 0x80) {
            if (c == '"' || c == '\\') {
                *at++ = '\\';
                *at++ = static_cast<char>(c);
            } else if (c < 0x20) {
                at = writeControlEscape(at, c);
            } else {
                *at++ = static_cast<char>(c);
            }
            ++i;
            continue;
        }
        const utf8::Sequence seq = utf8::decode(text, i);
        const std::string_view piece = seq.wellFormed ? text.substr(i, seq.length) : utf8::ReplacementText;
        std::memcpy(at, piece.data(), piece.size());
        at += piece.size();
        i += seq.length;
    }
    *at++ = '"';
    return at;
}

} // namespace

JsonWriter::JsonWriter(std::ostream &out, int indent)
    : out_(&out), text_(nullptr), piece_(std::make_unique_for_overwrite<char[]>(PieceSize)), end_(piece_.get()),
      limit_(piece_.get() + PieceSize), indent_(indent < 0 ? 0 : indent) {}

JsonWriter::JsonWriter(std::string &out, int indent) : out_(nullptr), text_(&out), indent_(indent < 0 ? 0 : indent) {
    end_ = limit_ = out.data() + out.size();
}

JsonWriter::~JsonWriter() {
    try {
        flush();
    } catch (...) {
        // A stream that throws on failure: the caller sees the failure in the stream's state.
    }
}

void JsonWriter::flush() {
    if (out_) {
        out_->write(piece_.get(), end_ - piece_.get());
        end_ = piece_.get();
        return;
    }
    text_->resize(static_cast<std::size_t>(end_ - text_->data()));
    end_ = limit_ = text_->data() + text_->size();
}

void JsonWriter::makeRoom(std::size_t size) {
    flush();
    if (out_) return;
    const std::size_t used = text_->size();
    text_->resize(used + std::max(size, PieceSize));
    end_ = text_->data() + used;
    limit_ = text_->data() + text_->size();
}

std::string JsonWriter::quoted(std::string_view text) {
    std::string out;
    appendQuoted(out, text);
    return out;
}

void JsonWriter::appendQuoted(std::string &out, std::string_view text) {
    const std::size_t used = out.size();
    out.resize(used + quotedBound(text.size()));
    out.resize(static_cast<std::size_t>(writeQuoted(out.data() + used, text) - out.data()));
}

void JsonWriter::quotedValue(std::string_view text) {
    const std::size_t bound = quotedBound(text.size());
    if (out_ && bound > PieceSize) {
        raw(quoted(text));
        return;
    }
    end_ = writeQuoted(room(bound), text);
}

void JsonWriter::raw(std::string_view text) {
    if (out_ && text.size() > PieceSize) {
        flush();
        out_->write(text.data(), static_cast<std::streamsize>(text.size()));
        return;
    }
    char *at = room(text.size());
    std::memcpy(at, text.data(), text.size());
    end_ = at + text.size();
}

void JsonWriter::newline(std::size_t depth) {
    if (indent_ == 0) return;
    const std::size_t indent = depth * static_cast<std::size_t>(indent_);
    if (indent <= ShallowIndent) {
        char *at = room(1 + ShallowIndent);
        *at = '\n';
        fillSpaces(at + 1, indent);
        end_ = at + 1 + indent;
        return;
    }
    put('\n');
    for (std::size_t left = indent; left > 0;) {
        const std::size_t run = std::min(left, PieceSize);
        std::memset(room(run), ' ', run);
        end_ += run;
        left -= run;
    }
}

void JsonWriter::beforeValue() {
    if (stack_.empty()) {
        if (wroteTopLevel_) throw std::logic_error("JSON: a second top-level value");
        return;
    }
    Level &top = stack_.back();
    if (top.frame == Frame::Object) {
        if (!top.keyPending) throw std::logic_error("JSON: a value in an object without a key");
        top.keyPending = false;
        return;
    }
    if (!top.empty) put(',');
    top.empty = false;
    newline(stack_.size());
}

JsonWriter::Level &JsonWriter::keyLevel() {
    if (stack_.empty() || stack_.back().frame != Frame::Object) throw std::logic_error("JSON: a key outside an object");
    Level &top = stack_.back();
    if (top.keyPending) throw std::logic_error("JSON: two keys without a value");
    return top;
}

// Nearly every key is a short plain name at a shallow depth: those are written in one piece,
// the same text as the separate pieces of the general path in key().
constexpr std::size_t MaxKeyPiece = 128;

std::size_t JsonWriter::keyPieceSize(Key name) const {
    const std::size_t indent = indent_ > 0 ? stack_.size() * static_cast<std::size_t>(indent_) : 0;
    const std::size_t size = name.text().size() + indent + 6;
    return name.plain() && size <= MaxKeyPiece ? size + ShallowIndent : 0;
}

char *JsonWriter::writeKeyPiece(char *at, std::string_view name, bool comma) const {
    if (comma) *at++ = ',';
    if (indent_ > 0) {
        const std::size_t indent = stack_.size() * static_cast<std::size_t>(indent_);
        *at++ = '\n';
        fillSpaces(at, indent);
        at += indent;
    }
    *at++ = '"';
    std::memcpy(at, name.data(), name.size());
    at += name.size();
    *at++ = '"';
    *at++ = ':';
    if (indent_ > 0) *at++ = ' ';
    return at;
}

void JsonWriter::key(Key name) {
    Level &top = keyLevel();
    const bool comma = !top.empty;
    top.empty = false;
    top.keyPending = true;
    if (const std::size_t size = keyPieceSize(name)) {
        end_ = writeKeyPiece(room(size), name.text(), comma);
        return;
    }
    if (comma) put(',');
    newline(stack_.size());
    quotedValue(name.text());
    raw(indent_ > 0 ? ": " : ":");
}

void JsonWriter::keyedScalar(Key name, std::string_view json) {
    Level &top = keyLevel();
    const std::size_t size = json.size() <= 32 ? keyPieceSize(name) : 0;
    if (size == 0) {
        key(name);
        scalar(json);
        return;
    }
    char *at = writeKeyPiece(room(size + json.size()), name.text(), !top.empty);
    top.empty = false;
    std::memcpy(at, json.data(), json.size());
    end_ = at + json.size();
}

void JsonWriter::beginObject() {
    beforeValue();
    put('{');
    stack_.push_back({Frame::Object});
}

void JsonWriter::beginArray() {
    beforeValue();
    put('[');
    stack_.push_back({Frame::Array});
}

void JsonWriter::endObject() {
    if (stack_.empty() || stack_.back().frame != Frame::Object || stack_.back().keyPending)
        throw std::logic_error("JSON: no object to end");
    const bool empty = stack_.back().empty;
    stack_.pop_back();
    if (!empty) newline(stack_.size());
    put('}');
    if (stack_.empty()) completeTopLevel();
}

void JsonWriter::endArray() {
    if (stack_.empty() || stack_.back().frame != Frame::Array) throw std::logic_error("JSON: no array to end");
    const bool empty = stack_.back().empty;
    stack_.pop_back();
    if (!empty) newline(stack_.size());
    put(']');
    if (stack_.empty()) completeTopLevel();
}

void JsonWriter::completeTopLevel() {
    wroteTopLevel_ = true;
    flush();
}

void JsonWriter::scalar(std::string_view text) {
    beforeValue();
    raw(text);
    if (stack_.empty()) completeTopLevel();
}

void JsonWriter::numberText(std::string_view text) { scalar(text); }

void JsonWriter::value(std::string_view text) {
    beforeValue();
    quotedValue(text);
    if (stack_.empty()) completeTopLevel();
}

void JsonWriter::value(bool flag) { scalar(flag ? "true" : "false"); }

void JsonWriter::null() { scalar("null"); }

void JsonWriter::value(double number) {
    if (!std::isfinite(number)) {
        null();
        return;
    }
    scalar(shortestText(number).view());
}

void JsonWriter::writeInteger(std::int64_t number) { scalar(shortestText(number).view()); }

void JsonWriter::writeUnsigned(std::uint64_t number) { scalar(shortestText(number).view()); }

void JsonWriter::keyedInteger(Key name, std::int64_t number) { keyedScalar(name, shortestText(number).view()); }

void JsonWriter::keyedUnsigned(Key name, std::uint64_t number) { keyedScalar(name, shortestText(number).view()); }

} // namespace qm::cli
