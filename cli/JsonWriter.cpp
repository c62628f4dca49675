#include "JsonWriter.h"

#include "qm/Utf8.h"

#include <algorithm>
#include <array>
#include <charconv>
#include <cmath>
#include <stdexcept>

namespace qm::cli {
namespace {

void appendControlEscape(std::string &out, unsigned char c) {
    switch (c) {
    case '\b': out += "\\b"; return;
    case '\f': out += "\\f"; return;
    case '\n': out += "\\n"; return;
    case '\r': out += "\\r"; return;
    case '\t': out += "\\t"; return;
    default: break;
    }
    constexpr std::string_view hex = "0123456789abcdef";
    out += "\\u00";
    out += hex[c >> 4];
    out += hex[c & 0xF];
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

} // namespace

// What the writer gathers before it writes to the stream.
constexpr std::size_t PieceSize = 64 * 1024;

JsonWriter::JsonWriter(std::ostream &out, int indent) : out_(&out), text_(buffer_), indent_(indent < 0 ? 0 : indent) {
    buffer_.reserve(PieceSize + 4096);
}

JsonWriter::JsonWriter(std::string &out, int indent) : out_(nullptr), text_(out), indent_(indent < 0 ? 0 : indent) {}

JsonWriter::~JsonWriter() {
    try {
        flush();
    } catch (...) {
        // A stream that throws on failure: the caller sees the failure in the stream's state.
    }
}

void JsonWriter::flush() {
    if (!out_) return;
    out_->write(buffer_.data(), static_cast<std::streamsize>(buffer_.size()));
    buffer_.clear();
}

std::string JsonWriter::quoted(std::string_view text) {
    std::string out;
    appendQuoted(out, text);
    return out;
}

void JsonWriter::appendQuoted(std::string &out, std::string_view text) {
    out.reserve(out.size() + text.size() + 2);
    out += '"';
    for (std::size_t i = 0; i < text.size();) {
        // Plain characters go in runs: nearly every name and help string is nothing else.
        std::size_t plain = i;
        while (plain < text.size()) {
            const auto p = static_cast<unsigned char>(text[plain]);
            if (p < 0x20 || p >= 0x80 || p == '"' || p == '\\') break;
            ++plain;
        }
        if (plain > i) {
            out.append(text.substr(i, plain - i));
            i = plain;
            continue;
        }
        const auto c = static_cast<unsigned char>(text[i]);
        if (c < 0x80) {
            if (c == '"') out += "\\\"";
            else if (c == '\\') out += "\\\\";
            else if (c < 0x20) appendControlEscape(out, c);
            else out += static_cast<char>(c);
            ++i;
            continue;
        }
        const utf8::Sequence seq = utf8::decode(text, i);
        if (seq.wellFormed) out.append(text.substr(i, seq.length));
        else out += utf8::ReplacementText;
        i += seq.length;
    }
    out += '"';
}

void JsonWriter::raw(std::string_view text) {
    text_.append(text);
    if (out_ && buffer_.size() >= PieceSize) flush();
}

void JsonWriter::newline(std::size_t depth) {
    if (indent_ == 0) return;
    put('\n');
    text_.append(depth * static_cast<std::size_t>(indent_), ' ');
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

// Nearly every key is a short plain name at a shallow depth: those are put together in one
// piece, the same text as the separate pieces of the general path in key().
template <std::size_t Room>
bool JsonWriter::composeKey(std::array<char, Room> &piece, std::size_t &length, std::string_view name,
                            bool comma) const {
    const std::size_t indent = indent_ > 0 ? stack_.size() * static_cast<std::size_t>(indent_) : 0;
    const bool plain = std::all_of(name.begin(), name.end(), [](char c) {
        const auto u = static_cast<unsigned char>(c);
        return u >= 0x20 && u < 0x80 && u != '"' && u != '\\';
    });
    if (!plain || name.size() + indent + 6 > Room) return false;
    std::size_t n = 0;
    if (comma) piece[n++] = ',';
    if (indent_ > 0) {
        piece[n++] = '\n';
        std::fill_n(piece.begin() + static_cast<std::ptrdiff_t>(n), indent, ' ');
        n += indent;
    }
    piece[n++] = '"';
    std::copy(name.begin(), name.end(), piece.begin() + static_cast<std::ptrdiff_t>(n));
    n += name.size();
    piece[n++] = '"';
    piece[n++] = ':';
    if (indent_ > 0) piece[n++] = ' ';
    length = n;
    return true;
}

void JsonWriter::key(std::string_view name) {
    Level &top = keyLevel();
    const bool comma = !top.empty;
    top.empty = false;
    top.keyPending = true;
    std::array<char, 128> piece;
    std::size_t length = 0;
    if (composeKey(piece, length, name, comma)) {
        raw(std::string_view(piece.data(), length));
        return;
    }
    if (comma) put(',');
    newline(stack_.size());
    appendQuoted(text_, name);
    raw(indent_ > 0 ? ": " : ":");
}

void JsonWriter::keyedScalar(std::string_view name, std::string_view json) {
    Level &top = keyLevel();
    std::array<char, 160> piece;
    std::size_t length = 0;
    if (json.size() <= piece.size() - 128 && composeKey(piece, length, name, !top.empty)) {
        top.empty = false;
        std::copy(json.begin(), json.end(), piece.begin() + static_cast<std::ptrdiff_t>(length));
        raw(std::string_view(piece.data(), length + json.size()));
        return;
    }
    key(name);
    scalar(json);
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
    appendQuoted(text_, text);
    if (stack_.empty()) completeTopLevel();
    else if (out_ && buffer_.size() >= PieceSize) flush();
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

void JsonWriter::keyedInteger(std::string_view name, std::int64_t number) {
    keyedScalar(name, shortestText(number).view());
}

void JsonWriter::keyedUnsigned(std::string_view name, std::uint64_t number) {
    keyedScalar(name, shortestText(number).view());
}

} // namespace qm::cli
