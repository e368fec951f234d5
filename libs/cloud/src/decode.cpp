#include "tarvine/cloud/decode.hpp"

#include <array>
#include <cstdint>
#include <span>

#include <fmt/format.h>

#include "tarvine/models/persist/json_parser.hpp"
#include "tarvine/models/persist/json_reader.hpp"
#include "tarvine/models/persist/read_rules.hpp"

namespace tarvine::cloud {

namespace {

namespace persist = models::persist;
using persist::JsonReader;
using persist::JsonSyntax;

// How a field may be absent: a required one fails the reply, a defaulted one
// keeps the record's initial value, an optional one stays none (and also
// takes null for none).
enum class Presence : std::uint8_t { Required, Defaulted, Optional };

class Decoder;

// One field of a record: its key, whether it may be absent and how its value
// is read into the record. One table per record drives both the object and
// the array form.
template <class R>
struct FieldDecl {
    std::string_view name;
    Presence presence;
    bool (*read)(Decoder&, R&);
};

template <class R>
struct RecordDecl {
    std::string_view name;        // "struct LatestVersion"
    std::string_view array_text;  // "struct LatestVersion with 3 elements"
    std::span<const FieldDecl<R>> fields;
};

// The wire strings of an enumeration in variant order; `other` is the
// variant of any other string, or -1 when other strings are refused.
struct EnumDecl {
    std::span<const std::string_view> wire;
    int other;
};

// Walks the body once with the pull reader and builds the records in place.
// Every step returns false on failure; the reader keeps the failure and its
// place.
class Decoder {
public:
    explicit Decoder(std::string_view body) : r_(body) {}

    [[nodiscard]] DecodeError error() const {
        const auto e = r_.error();
        return DecodeError{std::string(r_.failure_message()), e.line, e.column};
    }

    bool finish() { return r_.finish(); }

    bool text(std::string& out) {
        if (!start_value()) return false;
        if (r_.peek() == '"') {
            r_.take();
            std::string_view s;
            if (!r_.string_ref(scratch_, s)) return false;
            out.assign(s);
            return true;
        }
        return judged_scalar(out, persist::read_string, "a string");
    }

    bool u32(std::uint32_t& out) { return judged_scalar(out, persist::read_u32, "u32"); }
    bool u64(std::uint64_t& out) { return judged_scalar(out, persist::read_u64, "u64"); }
    bool boolean(bool& out) { return judged_scalar(out, persist::read_bool, "a boolean"); }
    bool f64(double& out) { return judged_scalar(out, read_f64, "f64"); }

    template <class T, class Read>
    bool optional(std::optional<T>& out, Read&& read) {
        if (!start_value()) return false;
        if (r_.peek() == 'n') {
            r_.take();
            if (!r_.ident("ull")) return false;
            out.reset();
            return true;
        }
        T v{};
        if (!read(v)) return false;
        out = std::move(v);
        return true;
    }

    template <class T, class Read>
    bool list(std::vector<T>& out, Read&& read) {
        if (!start_value()) return false;
        if (r_.peek() != '[') return wrong_type("a sequence");
        if (!r_.enter()) return false;
        r_.take();
        bool first = true;
        while (true) {
            switch (r_.next_element(first)) {
                case JsonReader::Step::Failed: return false;
                case JsonReader::Step::End: r_.leave(); return true;
                case JsonReader::Step::Item: break;
            }
            out.emplace_back();
            if (!read(out.back())) return false;
        }
    }

    // A wire string, or an object with a wire string as its one key and
    // null as its value ({"video": null}).
    template <class E>
    bool enumeration(E& out, const EnumDecl& decl) {
        if (!start_value()) return false;
        const char c = r_.peek();
        if (c == '"') {
            r_.take();
            return variant(out, decl);
        }
        if (c != '{') return r_.fail_peek(JsonSyntax::ExpectedSomeValue);
        if (!r_.enter()) return false;
        r_.take();
        const int k = r_.peek_after_ws();
        if (k < 0) return r_.fail_peek(JsonSyntax::EofWhileParsingValue);
        if (k == '}') return r_.fail_peek(JsonSyntax::ExpectedSomeValue);
        if (k != '"') return r_.fail_peek(JsonSyntax::KeyMustBeAString);
        r_.take();
        if (!variant(out, decl) || !r_.colon() || !start_value()) return false;
        if (r_.peek() != 'n') return wrong_type("unit");
        r_.take();
        if (!r_.ident("ull")) return false;
        const int e = r_.peek_after_ws();
        if (e < 0) return r_.fail_peek(JsonSyntax::EofWhileParsingObject);
        if (e != '}') return r_.fail_peek(JsonSyntax::ExpectedSomeValue);
        r_.take();
        r_.leave();
        return true;
    }

    template <class R>
    bool record(R& out, const RecordDecl<R>& decl) {
        if (!start_value()) return false;
        switch (r_.peek()) {
            case '{': return object_form(out, decl);
            case '[': return array_form(out, decl);
            default: return wrong_type(decl.name);
        }
    }

private:
    // Whitespace, then the first byte of a value.
    bool start_value() {
        if (r_.peek_after_ws() < 0) return r_.fail_peek(JsonSyntax::EofWhileParsingValue);
        return true;
    }

    static persist::ReadResult<double> read_f64(const JsonValue& v) {
        if (const auto* u = v.get_if<std::uint64_t>()) return static_cast<double>(*u);
        if (const auto* i = v.get_if<std::int64_t>()) return static_cast<double>(*i);
        if (const auto* d = v.get_if<double>()) return *d;
        return std::unexpected(persist::invalid_type(v, "f64"));
    }

    // A value of the wrong kind for `expected`. A scalar is read whole so the
    // text can name it; an array or object is named by its opening byte.
    bool wrong_type(std::string_view expected) {
        const char c = r_.peek();
        if (c == '[') return r_.fail_peek(persist::invalid_type_text("sequence", expected).message);
        if (c == '{') return r_.fail_peek(persist::invalid_type_text("map", expected).message);
        JsonValue v;
        if (!r_.scalar(v)) return false;
        return r_.fail_here(persist::invalid_type(v, expected).message);
    }

    // A scalar read as a value and judged by one of the project file's value
    // readers, whose texts are the ones wanted here.
    template <class T, class Read>
    bool judged_scalar(T& out, Read&& read, std::string_view expected) {
        if (!start_value()) return false;
        const char c = r_.peek();
        if (c == '[' || c == '{') return wrong_type(expected);
        JsonValue v;
        if (!r_.scalar(v)) return false;
        auto judged = read(v);
        if (!judged) return r_.fail_here(std::move(judged.error().message));
        out = std::move(*judged);
        return true;
    }

    // After the opening quote of a string holding a variant's wire name.
    template <class E>
    bool variant(E& out, const EnumDecl& decl) {
        std::string_view s;
        if (!r_.string_ref(scratch_, s)) return false;
        for (std::size_t i = 0; i < decl.wire.size(); ++i) {
            if (decl.wire[i] == s) {
                out = static_cast<E>(i);
                return true;
            }
        }
        if (decl.other >= 0) {
            out = static_cast<E>(decl.other);
            return true;
        }
        return r_.fail_here(persist::unknown_variant(s, decl.wire).message);
    }

    template <class R>
    static std::size_t field_of(const RecordDecl<R>& decl, std::string_view key) {
        for (std::size_t i = 0; i < decl.fields.size(); ++i) {
            if (decl.fields[i].name == key) return i;
        }
        return decl.fields.size();
    }

    template <class R>
    bool object_form(R& out, const RecordDecl<R>& decl) {
        if (!r_.enter()) return false;
        r_.take();
        std::uint64_t seen = 0;  // records have fewer than 64 fields
        bool first = true;
        std::string_view key;
        while (true) {
            const JsonReader::Step step = r_.next_key(first, scratch_, key);
            if (step == JsonReader::Step::Failed) return false;
            if (step == JsonReader::Step::End) break;
            const std::size_t i = field_of(decl, key);
            if (i == decl.fields.size()) {
                if (!r_.colon() || !r_.skip_value()) return false;
                continue;
            }
            // Refused before the value is read: the first value's kind or
            // equality does not matter.
            const std::uint64_t bit = std::uint64_t{1} << i;
            if ((seen & bit) != 0) {
                return r_.fail_here(persist::duplicate_field(decl.fields[i].name).message);
            }
            seen |= bit;
            if (!r_.colon() || !decl.fields[i].read(*this, out)) return false;
        }
        r_.leave();
        for (std::size_t i = 0; i < decl.fields.size(); ++i) {
            if ((seen & (std::uint64_t{1} << i)) == 0 && decl.fields[i].presence == Presence::Required) {
                return r_.fail_here(persist::missing_field(decl.fields[i].name).message);
            }
        }
        return true;
    }

    template <class R>
    bool array_form(R& out, const RecordDecl<R>& decl) {
        if (!r_.enter()) return false;
        r_.take();
        bool first = true;
        for (std::size_t i = 0; i < decl.fields.size(); ++i) {
            const JsonReader::Step step = r_.next_element(first);
            if (step == JsonReader::Step::Failed) return false;
            if (step == JsonReader::Step::End) {
                for (std::size_t j = i; j < decl.fields.size(); ++j) {
                    if (decl.fields[j].presence == Presence::Required) {
                        return r_.fail_here(persist::invalid_length(j, decl.array_text).message);
                    }
                }
                r_.leave();
                return true;
            }
            if (!decl.fields[i].read(*this, out)) return false;
        }
        // Every field is read: only the closing bracket may follow.
        const int c = r_.peek_after_ws();
        if (c < 0) return r_.fail_peek(JsonSyntax::EofWhileParsingList);
        if (c == ']') {
            r_.take();
            r_.leave();
            return true;
        }
        if (c == ',') {
            r_.take();
            if (r_.peek_after_ws() == ']') return r_.fail_peek(JsonSyntax::TrailingComma);
        }
        return r_.fail_peek(JsonSyntax::TrailingCharacters);
    }

    JsonReader r_;
    std::string scratch_;  // unescaped keys and strings
};

// ---- enumerations

constexpr std::array<std::string_view, 6> kAssetKindWire = {"template", "text_preset", "sfx",
                                                            "lut",      "lottie",      "skill"};
constexpr EnumDecl kAssetKind{kAssetKindWire, static_cast<int>(AssetKind::Other)};

constexpr std::array<std::string_view, 2> kStockProviderWire = {"pexels", "pixabay"};
constexpr EnumDecl kStockProvider{kStockProviderWire, static_cast<int>(StockProvider::Other)};

constexpr std::array<std::string_view, 3> kStockKindWire = {"video", "photo", "audio"};
constexpr EnumDecl kStockKind{kStockKindWire, -1};

// ---- records, fields in declaration order

constexpr Presence kRequired = Presence::Required;
constexpr Presence kDefaulted = Presence::Defaulted;
constexpr Presence kOptional = Presence::Optional;

bool optional_text(Decoder& d, std::optional<std::string>& out) {
    return d.optional(out, [&d](std::string& s) { return d.text(s); });
}
bool optional_u32(Decoder& d, std::optional<std::uint32_t>& out) {
    return d.optional(out, [&d](std::uint32_t& v) { return d.u32(v); });
}
bool optional_f64(Decoder& d, std::optional<double>& out) {
    return d.optional(out, [&d](double& v) { return d.f64(v); });
}

constexpr FieldDecl<StockFile> kStockFileFields[] = {
    {"url", kRequired, [](Decoder& d, StockFile& r) { return d.text(r.url); }},
    {"quality", kDefaulted, [](Decoder& d, StockFile& r) { return d.text(r.quality); }},
    {"width", kDefaulted, [](Decoder& d, StockFile& r) { return d.u32(r.width); }},
    {"height", kDefaulted, [](Decoder& d, StockFile& r) { return d.u32(r.height); }},
    {"content_type", kDefaulted, [](Decoder& d, StockFile& r) { return d.text(r.content_type); }},
    {"size_bytes", kDefaulted, [](Decoder& d, StockFile& r) { return d.u64(r.size_bytes); }},
};
constexpr RecordDecl<StockFile> kStockFile{"struct StockFile", "struct StockFile with 6 elements",
                                           kStockFileFields};

constexpr FieldDecl<StockItem> kStockItemFields[] = {
    {"id", kRequired, [](Decoder& d, StockItem& r) { return d.text(r.id); }},
    {"provider", kRequired, [](Decoder& d, StockItem& r) { return d.enumeration(r.provider, kStockProvider); }},
    {"kind", kRequired, [](Decoder& d, StockItem& r) { return d.enumeration(r.kind, kStockKind); }},
    {"width", kDefaulted, [](Decoder& d, StockItem& r) { return d.u32(r.width); }},
    {"height", kDefaulted, [](Decoder& d, StockItem& r) { return d.u32(r.height); }},
    {"duration_seconds", kOptional, [](Decoder& d, StockItem& r) { return optional_f64(d, r.duration_seconds); }},
    {"thumbnail_url", kRequired, [](Decoder& d, StockItem& r) { return d.text(r.thumbnail_url); }},
    {"files", kRequired,
     [](Decoder& d, StockItem& r) {
         return d.list(r.files, [&d](StockFile& f) { return d.record(f, kStockFile); });
     }},
    {"author", kDefaulted, [](Decoder& d, StockItem& r) { return d.text(r.author); }},
    {"attribution", kDefaulted, [](Decoder& d, StockItem& r) { return d.text(r.attribution); }},
    {"license", kDefaulted, [](Decoder& d, StockItem& r) { return d.text(r.license); }},
    {"source_url", kDefaulted, [](Decoder& d, StockItem& r) { return d.text(r.source_url); }},
};
constexpr RecordDecl<StockItem> kStockItem{"struct StockItem", "struct StockItem with 12 elements",
                                           kStockItemFields};

constexpr FieldDecl<StockSearchResponse> kStockSearchResponseFields[] = {
    {"items", kRequired,
     [](Decoder& d, StockSearchResponse& r) {
         return d.list(r.items, [&d](StockItem& i) { return d.record(i, kStockItem); });
     }},
    {"page", kRequired, [](Decoder& d, StockSearchResponse& r) { return d.u32(r.page); }},
    {"has_more", kRequired, [](Decoder& d, StockSearchResponse& r) { return d.boolean(r.has_more); }},
};
constexpr RecordDecl<StockSearchResponse> kStockSearchResponse{
    "struct StockSearchResponse", "struct StockSearchResponse with 3 elements", kStockSearchResponseFields};

constexpr FieldDecl<CatalogEntry> kCatalogEntryFields[] = {
    {"id", kRequired, [](Decoder& d, CatalogEntry& r) { return d.text(r.id); }},
    {"kind", kRequired, [](Decoder& d, CatalogEntry& r) { return d.enumeration(r.kind, kAssetKind); }},
    {"name", kRequired, [](Decoder& d, CatalogEntry& r) { return d.text(r.name); }},
    {"category", kDefaulted, [](Decoder& d, CatalogEntry& r) { return d.text(r.category); }},
    {"tags", kDefaulted,
     [](Decoder& d, CatalogEntry& r) {
         return d.list(r.tags, [&d](std::string& s) { return d.text(s); });
     }},
    {"file_url", kRequired, [](Decoder& d, CatalogEntry& r) { return d.text(r.file_url); }},
    {"preview_url", kOptional, [](Decoder& d, CatalogEntry& r) { return optional_text(d, r.preview_url); }},
    {"size_bytes", kDefaulted, [](Decoder& d, CatalogEntry& r) { return d.u64(r.size_bytes); }},
    {"checksum_sha256", kDefaulted, [](Decoder& d, CatalogEntry& r) { return d.text(r.checksum_sha256); }},
    {"min_schema_version", kOptional,
     [](Decoder& d, CatalogEntry& r) { return optional_u32(d, r.min_schema_version); }},
    {"author", kDefaulted, [](Decoder& d, CatalogEntry& r) { return d.text(r.author); }},
    {"license", kDefaulted, [](Decoder& d, CatalogEntry& r) { return d.text(r.license); }},
    {"duration_seconds", kOptional,
     [](Decoder& d, CatalogEntry& r) { return optional_f64(d, r.duration_seconds); }},
    {"slot_count", kOptional, [](Decoder& d, CatalogEntry& r) { return optional_u32(d, r.slot_count); }},
};
constexpr RecordDecl<CatalogEntry> kCatalogEntry{"struct CatalogEntry", "struct CatalogEntry with 14 elements",
                                                 kCatalogEntryFields};

constexpr FieldDecl<CatalogResponse> kCatalogResponseFields[] = {
    {"entries", kRequired,
     [](Decoder& d, CatalogResponse& r) {
         return d.list(r.entries, [&d](CatalogEntry& e) { return d.record(e, kCatalogEntry); });
     }},
};
constexpr RecordDecl<CatalogResponse> kCatalogResponse{
    "struct CatalogResponse", "struct CatalogResponse with 1 element", kCatalogResponseFields};

constexpr FieldDecl<LatestVersion> kLatestVersionFields[] = {
    {"version", kRequired, [](Decoder& d, LatestVersion& r) { return d.text(r.version); }},
    {"download_url", kRequired, [](Decoder& d, LatestVersion& r) { return d.text(r.download_url); }},
    {"note", kOptional, [](Decoder& d, LatestVersion& r) { return optional_text(d, r.note); }},
};
constexpr RecordDecl<LatestVersion> kLatestVersion{"struct LatestVersion",
                                                   "struct LatestVersion with 3 elements", kLatestVersionFields};

template <class R>
DecodeResult<R> decode_reply(std::string_view body, const RecordDecl<R>& decl) {
    Decoder d(body);
    R out;
    if (!d.record(out, decl) || !d.finish()) {
        return std::unexpected(d.error());
    }
    return out;
}

}  // namespace

std::string DecodeError::text() const { return fmt::format("{} at line {} column {}", message, line, column); }

DecodeResult<LatestVersion> decode_latest_version(std::string_view body) {
    return decode_reply(body, kLatestVersion);
}

DecodeResult<StockSearchResponse> decode_stock_search_response(std::string_view body) {
    return decode_reply(body, kStockSearchResponse);
}

DecodeResult<CatalogResponse> decode_catalog_response(std::string_view body) {
    return decode_reply(body, kCatalogResponse);
}

DecodeResult<JsonValue> read_json_value(std::string_view body) {
    auto v = persist::parse_json(body);
    if (!v) {
        // The parser's text carries its place; the error keeps it apart.
        const persist::JsonSyntaxError& e = v.error();
        std::string message = e.message;
        const std::string place = fmt::format(" at line {} column {}", e.line, e.column);
        if (message.ends_with(place)) {
            message.resize(message.size() - place.size());
        }
        return std::unexpected(DecodeError{std::move(message), e.line, e.column});
    }
    return std::move(*v);
}

void retain_files_with_url(std::vector<StockFile>& files) {
    std::erase_if(files, [](const StockFile& f) { return f.url.empty(); });
}

}  // namespace tarvine::cloud
