#pragma once
// A small streaming JSON writer: values go to the stream as they are given, gathered into pieces
// of some kilobytes (a stream write per character cost more than all the rest of a dump), so a
// large library never has to exist twice in memory. A complete top-level value is on the stream
// at once; the rest of a partial one when the writer goes. Misuse (a key outside an object, a value where a
// key is due, unbalanced ends) raises std::logic_error rather than writing broken JSON.
//
// The pieces are gathered in a block of fixed size written through a pointer: a dump makes
// millions of small writes, and appending each to a growing string cost more than composing it.

#include <concepts>
#include <cstdint>
#include <memory>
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
    // Appends to `out` instead, with no stream between: for JSON composed in memory first. The
    // text gets what a stream would: a complete top-level value at once, the rest when the
    // writer goes.
    explicit JsonWriter(std::string &out, int indent = 2);
    ~JsonWriter();
    JsonWriter(const JsonWriter &) = delete;
    JsonWriter &operator=(const JsonWriter &) = delete;

    // A key, its text checked once for whether it can be written as it is: a literal when the
    // program is compiled (a dump writes about a million of them), other text when it is made.
    class Key {
    public:
        consteval Key(const char *literal) : text_(literal), plain_(isPlain(text_)) {}
        Key(std::string_view text) : text_(text), plain_(isPlain(text)) {}
        Key(const std::string &text) : Key(std::string_view(text)) {}
        std::string_view text() const { return text_; }
        // No character that needs an escape, so that it goes out between quotes as it is.
        bool plain() const { return plain_; }

    private:
        static constexpr bool isPlain(std::string_view text) {
            for (const char c : text) {
                const auto u = static_cast<unsigned char>(c);
                if (u < 0x20 || u >= 0x80 || u == '"' || u == '\\') return false;
            }
            return true;
        }
        std::string_view text_;
        bool plain_;
    };

    void beginObject();
    void endObject();
    void beginArray();
    void endArray();
    void key(Key name);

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
    void member(Key name, const T &v) {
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
    // Room for `size` more characters (at most PieceSize when writing to a stream): where they
    // are to be written. The caller moves end_ past what it wrote.
    char *room(std::size_t size) {
        if (static_cast<std::size_t>(limit_ - end_) < size) makeRoom(size);
        return end_;
    }
    void makeRoom(std::size_t size);
    // The room a key written in one piece needs: the separator, line break and indentation, the
    // key and its colon, and the slack its indentation is filled with; 0 when the key is not
    // short plain text and goes the general way.
    std::size_t keyPieceSize(Key name) const;
    char *writeKeyPiece(char *at, std::string_view name, bool comma) const;
    Level &keyLevel();
    void keyedScalar(Key name, std::string_view json);
    void keyedInteger(Key name, std::int64_t number);
    void keyedUnsigned(Key name, std::uint64_t number);
    void newline(std::size_t depth);
    void writeInteger(std::int64_t number);
    void writeUnsigned(std::uint64_t number);
    void raw(std::string_view text);
    void put(char c) { *room(1) = c, ++end_; }
    void scalar(std::string_view json);
    void quotedValue(std::string_view text);
    void flush();
    void completeTopLevel();
    static void appendQuoted(std::string &out, std::string_view text);

    std::ostream *out_; // none when writing to a string
    std::string *text_; // none when writing to a stream
    // Writing to a stream: the piece gathered for it. Writing to a string: none, the room is
    // made at the end of the string itself and cut back to what was written on each flush.
    std::unique_ptr<char[]> piece_;
    char *end_ = nullptr;   // where the next character goes
    char *limit_ = nullptr; // the end of the room
    int indent_;
    std::vector<Level> stack_;
    bool wroteTopLevel_ = false;
};

} // namespace qm::cli
