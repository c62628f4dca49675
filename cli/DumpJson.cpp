/*
 * Turns a loaded type library into one JSON object, and declaration lines into tab-separated text.
 * dumpLibrary writes the library's own fields, warnings and imports, then hands the types to
 * writeType, whose functions, variables, parameters and base types lead down to writeTypeDesc. The
 * library handle travels along that path because a user-defined type is held as a reference, which
 * writeTypeName resolves against it. All of them write to one JsonWriter, which throws when keys,
 * values and ends do not pair up, so a helper must leave it at the position its caller expects.
 * The line output is separate and uses no JSON.
 */
#include "DumpJson.h"

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <type_traits>
#include <variant>

namespace qm::cli {
namespace {

using namespace qm::typelib;
using Loaded = std::shared_ptr<const LoadedLibrary>;

// Writes key and value together, so it belongs inside an open object with no key pending. The key
// is present even for a null GUID, which becomes a JSON null.
void writeGuid(JsonWriter &json, JsonWriter::Key key, const Guid &guid) {
    json.key(key);
    if (guid.isNull()) json.null();
    else json.value(guid.toString());
}

// Currency as the exact decimal it stands for: a double would round the large values.
std::string currencyText(std::int64_t scaled) {
    const bool negative = scaled < 0;
    // Magnitude computed in unsigned arithmetic so that the smallest value does not overflow.
    const std::uint64_t magnitude =
        negative ? ~static_cast<std::uint64_t>(scaled) + 1 : static_cast<std::uint64_t>(scaled);
    // The stored integer counts ten-thousandths: -12345 has magnitude 12345, which splits into 1
    // and 2345 and gives "-1.2345".
    std::string text = (negative ? "-" : "") + std::to_string(magnitude / 10000);
    std::string fraction = std::to_string(magnitude % 10000);
    // Division drops the leading zeros of the fraction, so they are put back before the trailing
    // ones are cut: 10500 leaves "500", padded to "0500", trimmed to "05", giving "1.05". A zero
    // fraction has to skip this, or trimming would leave a bare point at the end, which is not a
    // JSON number.
    if (fraction != "0") {
        fraction.insert(0, 4 - fraction.size(), '0');
        fraction.erase(fraction.find_last_not_of('0') + 1);
        text += "." + fraction;
    }
    return text;
}

void writeVariant(JsonWriter &json, const Variant &variant) {
    json.beginObject();
    json.member("vt", variant.vt);
    std::visit(
        [&](const auto &held) {
            using Held = std::decay_t<decltype(held)>;
            // A variant that holds nothing gets no "value" key, only its "vt".
            if constexpr (std::is_same_v<Held, std::monostate>) {
                return;
            } else if constexpr (std::is_same_v<Held, std::int64_t>) {
                json.key("value");
                // Currency shares the 64-bit integer alternative with plain integers, so only vt
                // tells them apart. numberText does not check its input, so currencyText must
                // return a valid JSON number.
                if (variant.vt == vt::Cy) json.numberText(currencyText(held));
                else json.value(held);
            } else {
                json.member("value", held);
            }
        },
        variant.value);
    json.endObject();
}

void writeTypeName(JsonWriter &json, const Loaded &library, const TypeDesc &desc) {
    // The names are read where the resolved libraries keep them, which the entries hold open.
    std::optional<TypeEntry> entry;
    std::optional<TypeLibraryInfo> importedFrom;
    // Everything that may raise Failure while resolving comes before the first key. Were "name"
    // written earlier, the handler's own key would meet a pending one and JsonWriter would throw.
    // Other exceptions pass through to the caller.
    try {
        const TypeReference reference(library, desc);
        entry = reference.TypeInfo();
        if (reference.IsExternal()) importedFrom = reference.ExternalLibrary();
    } catch (const Failure &failure) {
        json.key("name");
        json.null();
        json.member("unresolved", failure.description());
        return;
    }
    // A reference that resolves without an entry gets an empty name, while one that fails gets
    // null and "unresolved".
    json.member("name", entry ? std::string_view(entry->Name()) : std::string_view());
    if (importedFrom) json.member("library", importedFrom->Name());
}

// Follows pointer layers to the first description that is not a pointer and sets level to the
// number passed, whatever it held before. A pointer without an element ends the walk and is
// returned uncounted. The result refers into desc, so it is valid only as long as desc is.
const TypeDesc &pastPointers(const TypeDesc &desc, std::int32_t &level) {
    const TypeDesc *p = &desc;
    for (level = 0; p->vt == vt::Ptr && p->element; p = p->element.get()) ++level;
    return *p;
}

void writeTypeDesc(JsonWriter &json, const Loaded &library, const TypeDesc &desc) {
    json.beginObject();
    std::int32_t pointers = 0, elementPointers = 0;
    const TypeDesc &outer = pastPointers(desc, pointers);
    const bool array = outer.vt == vt::SafeArray || outer.vt == vt::CArray;
    // Pointers outside and inside an array are counted apart: a pointer to a SafeArray of pointers
    // to a user-defined type gives pointerLevel 1, array true, elementPointerLevel 1 and the vt of
    // the user-defined type. An array without an element description reports its own vt.
    const TypeDesc &base = array && outer.element ? pastPointers(*outer.element, elementPointers) : outer;

    json.member("vt", base.vt);
    json.member("pointerLevel", pointers);
    json.member("array", array);
    if (array && elementPointers > 0) json.member("elementPointerLevel", elementPointers);
    if (outer.vt == vt::CArray) {
        json.key("bounds");
        json.beginArray();
        for (const ArrayBound &bound : outer.bounds) {
            json.beginObject();
            json.member("elements", bound.elements);
            json.member("lowerBound", bound.lowerBound);
            json.endObject();
        }
        json.endArray();
    }
    // The test looks at the innermost type, but the whole description is passed on, so
    // TypeReference receives it with its pointer and array layers.
    if (base.vt == vt::UserDefined) writeTypeName(json, library, desc);
    json.endObject();
}

void writeParam(JsonWriter &json, const Loaded &library, const Param &param) {
    json.beginObject();
    json.member("name", param.name);
    json.member("optional", (param.flags & paramflag::Optional) != 0);
    // The flag alone is not enough, since the value is dereferenced below. A parameter flagged
    // without a value reports hasDefault false, and its "flags" still show the bit.
    const bool hasDefault = (param.flags & paramflag::HasDefault) != 0 && param.defaultValue;
    json.member("hasDefault", hasDefault);
    json.key("default");
    if (hasDefault) writeVariant(json, *param.defaultValue);
    else json.null();
    json.key("type");
    writeTypeDesc(json, library, param.type);
    json.member("flags", param.flags);
    json.endObject();
}

void writeFunc(JsonWriter &json, const Loaded &library, const Func &func) {
    json.beginObject();
    json.member("name", func.name);
    json.member("memid", func.memid);
    json.member("invkind", func.invokeKind);
    json.member("description", func.doc);
    json.member("flags", func.flags);
    json.key("type");
    writeTypeDesc(json, library, func.result);
    json.member("optionalCount", func.optionalCount);
    // "entry" is a number when there is an ordinal, 0 included, otherwise a string when there is a
    // name; with neither, the key is left out.
    if (func.entryOrdinal >= 0) json.member("entry", func.entryOrdinal);
    else if (!func.entryName.empty()) json.member("entry", func.entryName);
    json.key("params");
    json.beginArray();
    for (const Param &param : func.params) writeParam(json, library, param);
    json.endArray();
    json.endObject();
}

// Derives for a variable the invkind that a function carries as a stored field, so that both kinds
// of member can be read alike. Constants are tested first, so a read-only flag on one changes
// nothing; a writable variable combines the get and put bits.
std::int32_t variableInvokeKinds(const Var &var) {
    if (var.varKind == VarKind::Const) return invoke::Constant;
    if (var.flags & varflag::ReadOnly) return invoke::PropertyGet;
    return invoke::PropertyGet | invoke::PropertyPut;
}

void writeVar(JsonWriter &json, const Loaded &library, const Var &var) {
    json.beginObject();
    json.member("name", var.name);
    json.member("memid", var.memid);
    json.member("invkind", variableInvokeKinds(var));
    json.member("description", var.doc);
    json.member("flags", var.flags);
    json.key("type");
    writeTypeDesc(json, library, var.type);
    if (var.varKind == VarKind::Const && var.value) {
        json.key("value");
        writeVariant(json, *var.value);
    }
    // Always empty: it gives variables the same "params" key as the functions they share the
    // "members" array with.
    json.key("params");
    json.beginArray();
    json.endArray();
    json.endObject();
}

void writeType(JsonWriter &json, const Loaded &library, const TypeInfo &type) {
    json.beginObject();
    json.member("name", type.name);
    json.member("kind", static_cast<std::int32_t>(type.kind));
    writeGuid(json, "guid", type.guid);
    json.member("description", type.doc);
    json.member("flags", type.flags);
    if (type.kind == TypeKind::Module) json.member("dllname", type.dllName);
    if (type.kind == TypeKind::CoClass || type.kind == TypeKind::Interface || type.kind == TypeKind::Dispatch) {
        json.key("implements");
        json.beginArray();
        for (const ImplType &impl : type.impls) {
            // The bare reference is wrapped in a user-defined description so that it takes the
            // same path as other types, including the "unresolved" entry when it cannot be found.
            TypeDesc reference;
            reference.vt = vt::UserDefined;
            reference.ref = impl.ref;
            json.beginObject();
            json.key("type");
            writeTypeDesc(json, library, reference);
            json.member("flags", impl.flags);
            json.endObject();
        }
        json.endArray();
    }
    if (type.kind == TypeKind::Alias) {
        json.key("aliasOf");
        writeTypeDesc(json, library, type.aliased);
    }
    json.key("members");
    json.beginArray();
    // Functions come first, then variables, each in the order the model holds them; the position
    // in "members" is therefore not an index into either list.
    for (const Func &func : type.funcs) writeFunc(json, library, func);
    for (const Var &var : type.vars) writeVar(json, library, var);
    json.endArray();
    json.endObject();
}

} // namespace

std::string escapeLineText(std::string_view text) {
    constexpr std::string_view hex = "0123456789ABCDEF";
    std::string out;
    out.reserve(text.size());
    for (const char c : text) {
        // Where char is signed, bytes from 0x80 up are negative and would pass the test for
        // control characters. As unsigned values they fall through, so UTF-8 text stays intact.
        const auto byte = static_cast<unsigned char>(c);
        if (c == '\\') out += "\\\\";
        else if (c == '\n') out += "\\n";
        else if (c == '\r') out += "\\r";
        else if (c == '\t') out += "\\t";
        else if (byte < 0x20 || byte == 0x7F) {
            // Two digits are always written, high half first: byte 0x1B becomes \x1B.
            out += "\\x";
            out += hex[byte >> 4];
            out += hex[byte & 0xF];
        } else {
            out += c;
        }
    }
    return out;
}

void writeDeclarationLines(const std::vector<qm::engine::DeclarationLine> &lines, std::ostream &out) {
    // Both fields are escaped, so the one raw tab in a line is the separator and the one raw
    // newline is its end, whatever the texts contain.
    for (const auto &line : lines) out << escapeLineText(line.typeName) << '\t' << escapeLineText(line.text) << '\n';
}

// The writer must be at a point where a value is due. When the object is the top-level value, the
// closing endObject also flushes the writer, and a second call on that writer would throw.
void dumpLibrary(const TypeLibraryInfo &info, JsonWriter &json) {
    const Library &library = info.model();
    json.beginObject();
    json.member("name", library.name);
    json.member("file", info.LibraryFile());
    // Every format other than Sltg is reported as "MSFT", so a format added to the enumeration
    // needs a case here.
    json.member("format", library.format == LibraryFormat::Sltg ? "SLTG" : "MSFT");
    writeGuid(json, "guid", library.guid);
    json.member("major", library.majorVersion);
    json.member("minor", library.minorVersion);
    json.member("lcid", library.lcid);
    json.member("description", library.doc);
    json.member("helpfile", library.helpFile);
    json.member("helpcontext", library.helpContext);
    json.member("syskind", static_cast<std::int32_t>(library.sysKind));
    json.member("flags", library.flags);

    json.key("warnings");
    json.beginArray();
    for (const std::string &warning : library.warnings) json.value(warning);
    json.endArray();

    json.key("imports");
    json.beginArray();
    for (const ImportedLibrary &imported : library.importedLibraries) {
        json.beginObject();
        writeGuid(json, "guid", imported.guid);
        json.member("major", imported.majorVersion);
        json.member("minor", imported.minorVersion);
        json.member("lcid", imported.lcid);
        json.member("file", imported.fileName);
        json.endObject();
    }
    json.endArray();

    json.key("types");
    json.beginArray();
    for (const TypeInfo &type : library.types) writeType(json, info.library(), type);
    json.endArray();
    json.endObject();
}

} // namespace qm::cli
