#pragma once
// A small streaming JSON writer: values go to the stream as they are given, gathered into pieces
// of some kilobytes (a stream write per character cost more than all the rest of a dump), so a
// large library never has to exist twice in memory. A complete top-level value is on the stream
// at once; the rest of a partial one when the writer goes. Misuse (a key outside an object, a value where a
// key is due, unbalanced ends) raises std::logic_error rather than writing broken JSON.

#include <array>
#include <concepts>
#include <cstdint>
#include <ostream>
#include <string>
#include <string_view>
#include <type_traits>
#include <vector>

namespace qm::cli {

class JsonWriter {
public:
    // indent 0 writes everything on one line; otherwise each member on its own line.
    explicit JsonWriter(std::ostream &out, int indent = 2);
    // Appends to `out` instead, with no stream between: for JSON composed in memory first.
    explicit JsonWriter(std::string &out, int indent = 2);
    ~JsonWriter();
    JsonWriter(const JsonWriter &) = delete;
    JsonWriter &operator=(const JsonWriter &) = delete;

    void beginObject();
    void endObject();
    void beginArray();
    void endArray();
    void key(std::string_view name);

    void value(std::string_view text);
    void value(const char *text) { value(std::string_view(text)); }
    void value(const std::string &text) { value(std::string_view(text)); }
    void value(bool flag);
    void value(double number); // shortest text that reads back as the same double; NaN/inf as null
    template <std::integral T>
    requires(!std::same_as<T, bool> && !std::same_as<T, char>) void value(T number) {
        if constexpr (std::is_signed_v<T>) writeInteger(static_cast<std::int64_t>(number));
        else writeUnsigned(static_cast<std::uint64_t>(number));
    }
    void null();
    // A number already in JSON form (for exact decimals that no double holds); not checked.
    void numberText(std::string_view text);

    // key(name) followed by value(v). A number or flag goes out with its key in one piece: a
    // dump writes about a million of them.
    template <typename T>
    void member(std::string_view name, const T &v) {
        if constexpr (std::same_as<T, bool>) {
            keyedScalar(name, v ? "true" : "false");
        } else if constexpr (std::integral<T> && !std::same_as<T, char>) {
            if constexpr (std::is_signed_v<T>) keyedInteger(name, static_cast<std::int64_t>(v));
            else keyedUnsigned(name, static_cast<std::uint64_t>(v));
        } else {
            key(name);
            value(v);
        }
    }

    // True once one complete top-level value has been written.
    bool complete() const { return stack_.empty() && wroteTopLevel_; }

    // The JSON string literal of text, quotes included: escapes quotes, backslash and control
    // characters, passes valid UTF-8 through and replaces each ill-formed byte sequence with
    // U+FFFD.
    static std::string quoted(std::string_view text);

private:
    enum class Frame : std::uint8_t { Object, Array };
    struct Level {
        Frame frame;
        bool empty = true;
        bool keyPending = false;
    };

    void beforeValue();
    // The separator, line break and indentation before a key, the key and its colon, in `piece`;
    // false (and nothing written) when the key is not short plain text.
    template <std::size_t Room>
    bool composeKey(std::array<char, Room> &piece, std::size_t &length, std::string_view name, bool comma) const;
    Level &keyLevel();
    void keyedScalar(std::string_view name, std::string_view json);
    void keyedInteger(std::string_view name, std::int64_t number);
    void keyedUnsigned(std::string_view name, std::uint64_t number);
    void newline(std::size_t depth);
    void writeInteger(std::int64_t number);
    void writeUnsigned(std::uint64_t number);
    void raw(std::string_view text);
    void put(char c) { text_ += c; }
    void scalar(std::string_view json);
    void flush();
    void completeTopLevel();
    static void appendQuoted(std::string &out, std::string_view text);

    std::ostream *out_;  // none when writing to a string
    std::string buffer_; // written, not yet on the stream
    std::string &text_;  // where the writer appends: buffer_, or the string written to
    int indent_;
    std::vector<Level> stack_;
    bool wroteTopLevel_ = false;
};

} // namespace qm::cli
