#pragma once

// What every record reader of the project and template files shares: the
// error texts, the readers of field values, the map and array forms of a
// record, values of several forms, and ids that raise the model's counters.

#include <array>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <expected>
#include <limits>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <type_traits>
#include <utility>
#include <vector>

#include "tarvine/models/ids.hpp"
#include "tarvine/models/model_error.hpp"
#include "tarvine/models/persist/json_value.hpp"

namespace tarvine::models::persist {

// A reading failure: one text and where in the document it was met (the
// start of the value at fault, or of the record that lacks a field). The
// opening road shows it as "invalid project file: " + message + the place.
struct ReadError {
    std::string message;
    std::size_t offset = JsonValue::kNoOffset;
    bool operator==(const ReadError&) const = default;
};

template <class T>
using ReadResult = std::expected<T, ReadError>;

[[nodiscard]] inline ModelError to_model_error(const ReadError& e) {
    return ModelError::invalid_project_file(e.message);
}
// The same with the place in `text`, the document the error was met in.
[[nodiscard]] ModelError to_model_error(const ReadError& e, std::string_view text);

// Gives an error that has no place yet the place of `v`.
[[nodiscard]] inline ReadError placed(ReadError e, const JsonValue& v) {
    if (e.offset == JsonValue::kNoOffset) e.offset = v.offset();
    return e;
}

// ---- error texts

// What was met, as the error texts describe it: "null", "boolean `true`",
// "integer `-1`", "floating point `2.0`", "string \"a\"", "sequence", "map".
[[nodiscard]] std::string found_text(const JsonValue& v);

// "missing field `key`"
[[nodiscard]] ReadError missing_field(std::string_view key);
// "duplicate field `key`"
[[nodiscard]] ReadError duplicate_field(std::string_view key);
// "invalid type: <found>, expected <expected>"
[[nodiscard]] ReadError invalid_type(const JsonValue& found, std::string_view expected);
[[nodiscard]] ReadError invalid_type_text(std::string_view found, std::string_view expected);
// "invalid value: <found>, expected <expected>"
[[nodiscard]] ReadError invalid_value(const JsonValue& found, std::string_view expected);
[[nodiscard]] ReadError invalid_value_text(std::string_view found, std::string_view expected);
// "invalid length <n>, expected <expected>"
[[nodiscard]] ReadError invalid_length(std::size_t n, std::string_view expected);
// "unknown variant `name`, expected `a`" / "`a` or `b`" / "one of `a`, `b`, `c`"
[[nodiscard]] ReadError unknown_variant(std::string_view name,
                                        std::span<const std::string_view> variants);
// "unknown field `key`, expected `a`" / "`a` or `b`" / "one of `a`, `b`, `c`":
// a key refused by a record that takes only the fields it names
[[nodiscard]] ReadError unknown_field(std::string_view key,
                                      std::span<const std::string_view> fields);
// "data did not match any form of <what>", `what` naming the value and its
// forms in the file's words ("a parameter (a value or {\"kf\": [...]})").
[[nodiscard]] ReadError no_matching_form(std::string_view what);

// ---- field values

[[nodiscard]] ReadResult<bool> read_bool(const JsonValue& v);
[[nodiscard]] ReadResult<std::string> read_string(const JsonValue& v);
// A file-system path's text (expected text "path string").
[[nodiscard]] ReadResult<std::string> read_path(const JsonValue& v);
[[nodiscard]] ReadResult<std::uint8_t> read_u8(const JsonValue& v);
[[nodiscard]] ReadResult<std::uint32_t> read_u32(const JsonValue& v);
[[nodiscard]] ReadResult<std::uint64_t> read_u64(const JsonValue& v);
[[nodiscard]] ReadResult<std::int32_t> read_i32(const JsonValue& v);
[[nodiscard]] ReadResult<std::int64_t> read_i64(const JsonValue& v);
// Any number, rounded to the nearest f32. A number that rounds past the
// largest finite f32 is refused with the invalid-value error expecting
// kFiniteF32.
inline constexpr std::string_view kFiniteF32 = "a finite 32-bit float";
[[nodiscard]] ReadResult<float> read_f32(const JsonValue& v);
// The first number inside `v` (in the order readers visit it) that would
// round to an infinite f32, or null.
[[nodiscard]] const JsonValue* find_f32_overflow(const JsonValue& v);

// Null (or an absent key, which the record reader handles) gives none.
template <class Read>
auto read_optional(const JsonValue& v, Read&& read)
    -> ReadResult<std::optional<typename std::invoke_result_t<Read, const JsonValue&>::value_type>> {
    using T = typename std::invoke_result_t<Read, const JsonValue&>::value_type;
    if (v.is_null()) {
        return std::optional<T>{};
    }
    auto r = read(v);
    if (!r) {
        return std::unexpected(std::move(r.error()));
    }
    return std::optional<T>{std::move(*r)};
}

// A JSON array read element by element, in file order.
template <class Read>
auto read_list(const JsonValue& v, Read&& read)
    -> ReadResult<std::vector<typename std::invoke_result_t<Read, const JsonValue&>::value_type>> {
    using T = typename std::invoke_result_t<Read, const JsonValue&>::value_type;
    const JsonArray* a = v.get_if<JsonArray>();
    if (a == nullptr) {
        return std::unexpected(invalid_type(v, "a sequence"));
    }
    std::vector<T> out;
    out.reserve(a->size());
    for (const JsonValue& e : *a) {
        auto r = read(e);
        if (!r) {
            return std::unexpected(placed(std::move(r.error()), e));
        }
        out.push_back(std::move(*r));
    }
    return out;
}

// A JSON array of exactly N elements (vectors, colours, bezier points).
template <std::size_t N, class Read>
auto read_fixed_array(const JsonValue& v, Read&& read)
    -> ReadResult<std::array<typename std::invoke_result_t<Read, const JsonValue&>::value_type, N>> {
    using T = typename std::invoke_result_t<Read, const JsonValue&>::value_type;
    static constexpr auto kExpected = [] {
        std::array<char, 24> s{};
        const std::string_view head = "an array of length ";
        std::size_t i = 0;
        for (char c : head) s[i++] = c;
        if (N >= 10) s[i++] = static_cast<char>('0' + N / 10);
        s[i++] = static_cast<char>('0' + N % 10);
        return s;
    }();
    const std::string_view expected(kExpected.data());
    const JsonArray* a = v.get_if<JsonArray>();
    if (a == nullptr) {
        return std::unexpected(invalid_type(v, expected));
    }
    std::array<T, N> out{};
    for (std::size_t i = 0; i < N; ++i) {
        if (i == a->size()) {
            return std::unexpected(placed(invalid_length(i, expected), v));
        }
        auto r = read((*a)[i]);
        if (!r) {
            return std::unexpected(placed(std::move(r.error()), (*a)[i]));
        }
        out[i] = std::move(*r);
    }
    if (a->size() > N) {
        return std::unexpected(placed(invalid_length(a->size(), "fewer elements in array"), v));
    }
    return out;
}

// A [key, value] pair of a keyed collection.
template <class ReadKey, class ReadValue>
auto read_pair(const JsonValue& v, ReadKey&& read_key, ReadValue&& read_value)
    -> ReadResult<std::pair<typename std::invoke_result_t<ReadKey, const JsonValue&>::value_type,
                            typename std::invoke_result_t<ReadValue, const JsonValue&>::value_type>> {
    constexpr std::string_view kExpected = "a tuple of size 2";
    const JsonArray* a = v.get_if<JsonArray>();
    if (a == nullptr) {
        return std::unexpected(invalid_type(v, kExpected));
    }
    if (a->empty()) {
        return std::unexpected(placed(invalid_length(0, kExpected), v));
    }
    auto k = read_key((*a)[0]);
    if (!k) {
        return std::unexpected(placed(std::move(k.error()), (*a)[0]));
    }
    if (a->size() == 1) {
        return std::unexpected(placed(invalid_length(1, kExpected), v));
    }
    auto val = read_value((*a)[1]);
    if (!val) {
        return std::unexpected(placed(std::move(val.error()), (*a)[1]));
    }
    if (a->size() > 2) {
        return std::unexpected(placed(invalid_length(a->size(), "fewer elements in array"), v));
    }
    return std::pair{std::move(*k), std::move(*val)};
}

// ---- ids

// The largest id a file may hold. Ids raise their kind's counter past
// themselves; one at or near the maximum would leave the session unable to
// make new ids (or, with a wrapping counter, make repeats), so such files are
// refused as invalid rather than opened.
inline constexpr std::uint64_t kMaxStoredId =
    std::numeric_limits<std::uint64_t>::max() - (std::uint64_t{1} << 32);

[[nodiscard]] ReadError id_out_of_range(const JsonValue& v);

// An id of any kind: an unsigned 64-bit integer that raises its kind's
// counter to at least id + 1 as it is read (also when the read fails later).
template <class IdT>
ReadResult<IdT> read_id(const JsonValue& v) {
    auto u = read_u64(v);
    if (!u) {
        return std::unexpected(std::move(u.error()));
    }
    if (*u > kMaxStoredId) {
        return std::unexpected(id_out_of_range(v));
    }
    const IdT id{*u};
    IdT::observe(id);
    return id;
}

// ---- records

// One field of a record. A field may be absent in the map form when it has a
// default or is optional; in the array form only when the record gives it a
// default there (trailing elements).
struct FieldRule {
    std::string_view key;
    bool map_default = false;
    bool array_default = false;
};

struct RecordShape {
    std::string_view name;              // "Keyframe": expected text "struct Keyframe"
    std::span<const FieldRule> fields;  // declared order, at most 64
};

inline constexpr std::size_t kSkipField = static_cast<std::size_t>(-1);

// The field of a key by exact comparison with the shape's keys, or kSkipField.
[[nodiscard]] std::size_t field_index(const RecordShape& shape, std::string_view key);

// Reads a record in the map form (an object: keys in byte order, unknown keys
// skipped unread, a field met twice through an alias refused under its
// declared key, absent fields
// without default reported in declared order) or the array form (fields in
// declared order, missing trailing fields only where they have a default, no
// extra elements). `ident(key)` names the field of a key (kSkipField to skip
// it), which lets a record accept aliases. `on_field(index, value)` reads one
// field's value and returns ReadResult<void>; its first error ends the read.
template <class Ident, class OnField>
ReadResult<void> read_record(const JsonValue& v, const RecordShape& shape, Ident&& ident,
                             OnField&& on_field);

template <class OnField>
ReadResult<void> read_record(const JsonValue& v, const RecordShape& shape, OnField&& on_field) {
    return read_record(
        v, shape, [&shape](std::string_view key) { return field_index(shape, key); },
        std::forward<OnField>(on_field));
}

// What a record is called in texts, in the file's own words: the record's
// name split into lower-case words, "a clip object", "an effect instance
// object".
[[nodiscard]] std::string record_text(const RecordShape& shape);
// The array form of a record that is too short: "an array of 35 clip
// fields" (" field" for one).
[[nodiscard]] std::string struct_with_elements(const RecordShape& shape);
// The assistant's wire records keep their own form: "struct Name with N
// elements".
[[nodiscard]] std::string struct_with_elements(std::string_view name, std::size_t fields);

template <class Ident, class OnField>
ReadResult<void> read_record(const JsonValue& v, const RecordShape& shape, Ident&& ident,
                             OnField&& on_field) {
    const std::size_t n = shape.fields.size();
    if (n > 64) {
        // The seen-set is one 64-bit word.
        std::fprintf(stderr, "internal error: record %.*s has more than 64 fields\n",
                     static_cast<int>(shape.name.size()), shape.name.data());
        std::abort();
    }
    if (const JsonObject* o = v.get_if<JsonObject>()) {
        std::uint64_t seen = 0;
        for (const JsonMember& m : *o) {
            const std::size_t i = ident(std::string_view(m.key));
            if (i == kSkipField) {
                continue;
            }
            const std::uint64_t bit = std::uint64_t{1} << i;
            if ((seen & bit) != 0) {
                return std::unexpected(placed(duplicate_field(shape.fields[i].key), m.value));
            }
            seen |= bit;
            ReadResult<void> r = on_field(i, m.value);
            if (!r) {
                return std::unexpected(placed(std::move(r.error()), m.value));
            }
        }
        for (std::size_t i = 0; i < n; ++i) {
            if ((seen & (std::uint64_t{1} << i)) == 0 && !shape.fields[i].map_default) {
                return std::unexpected(placed(missing_field(shape.fields[i].key), v));
            }
        }
        return {};
    }
    if (const JsonArray* a = v.get_if<JsonArray>()) {
        const std::size_t present = a->size() < n ? a->size() : n;
        for (std::size_t i = 0; i < present; ++i) {
            ReadResult<void> r = on_field(i, (*a)[i]);
            if (!r) {
                return std::unexpected(placed(std::move(r.error()), (*a)[i]));
            }
        }
        for (std::size_t i = present; i < n; ++i) {
            if (!shape.fields[i].array_default) {
                return std::unexpected(placed(invalid_length(i, struct_with_elements(shape)), v));
            }
        }
        if (a->size() > n) {
            return std::unexpected(placed(invalid_length(a->size(), "fewer elements in array"), v));
        }
        return {};
    }
    return std::unexpected(invalid_type(v, record_text(shape)));
}

// ---- values of several forms

// Tries each reader in order on the value and gives the first success; when
// none reads, the single error "data did not match any form of <what>" (the
// tries' own errors are dropped). Readers do not consume
// the value, so every try sees it whole.
template <class T, class... Tries>
ReadResult<T> read_untagged(const JsonValue& v, std::string_view what, Tries&&... tries) {
    std::optional<T> out;
    const auto attempt = [&](auto&& t) {
        if (out) return;
        auto r = t(v);
        if (r) out.emplace(std::move(*r));
    };
    (attempt(tries), ...);
    if (out) {
        return std::move(*out);
    }
    return std::unexpected(placed(no_matching_form(what), v));
}

}  // namespace tarvine::models::persist
