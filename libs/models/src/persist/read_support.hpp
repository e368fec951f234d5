#pragma once

// Small steps that the record readers of the project file share on top of
// the reading rules: storing a read value, enumerations by name, pair lists,
// fixed arrays, and the quiet number conversion used inside parameters.

#include <array>
#include <cstddef>
#include <cstdint>
#include <expected>
#include <initializer_list>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <utility>

#include "tarvine/models/persist/json_value.hpp"
#include "tarvine/models/persist/read_rules.hpp"
#include "tarvine/models/persist/records.hpp"

namespace tarvine::models::persist::reading {

template <class T>
using Read = ReadResult<T>;
using Fail = std::unexpected<ReadError>;

// An error of this layer's own (range checks on load).
[[nodiscard]] inline Fail custom(std::string message) {
    return Fail(ReadError{std::move(message)});
}

inline constexpr std::string_view kFewerElements = "fewer elements in array";

// Stores a read value, or passes its error on.
template <class T, class Dst>
[[nodiscard]] Read<void> assign(Read<T>&& r, Dst& dst) {
    if (!r) {
        return Fail(std::move(r.error()));
    }
    dst = std::move(*r);
    return {};
}

// Passes a record read on as the value (the value starts with every default).
template <class T>
[[nodiscard]] Read<T> finish(Read<void>&& r, T& value) {
    if (!r) {
        return Fail(std::move(r.error()));
    }
    return std::move(value);
}

// ---- record layouts

// A record's keys in declared order (also the order of its array form) and
// which of them have no default; every other field takes its default when
// absent, in the map and in the array form alike.
class Layout {
public:
    Layout(std::string_view name, std::span<const std::string_view> keys, std::uint64_t required)
        : name_(name), count_(keys.size()) {
        for (std::size_t i = 0; i < keys.size(); ++i) {
            const bool has_default = ((required >> i) & 1U) == 0;
            rules_[i] = FieldRule{keys[i], has_default, has_default};
        }
    }
    operator RecordShape() const {  // NOLINT: a layout is read as its shape
        return RecordShape{name_, std::span<const FieldRule>(rules_.data(), count_)};
    }

private:
    std::string_view name_;
    std::size_t count_ = 0;
    std::array<FieldRule, 64> rules_{};
};

constexpr std::uint64_t required_bits(std::initializer_list<std::size_t> indices) {
    std::uint64_t m = 0;
    for (std::size_t i : indices) {
        m |= std::uint64_t{1} << i;
    }
    return m;
}

constexpr std::uint64_t all_required(std::size_t n) {
    return n >= 64 ? ~std::uint64_t{0} : (std::uint64_t{1} << n) - 1;
}

// ---- scalars

[[nodiscard]] Read<std::optional<std::string>> read_optional_string(const JsonValue& v);
// Any number to the nearest f32, without an error text (tries inside a
// value of several forms discard theirs anyway).
[[nodiscard]] bool number_to_f32(const JsonValue& v, float& out);

// ---- enumerations without data

// A string naming the variant, or an object with one key naming it. Other
// shapes fail with the invalid-value ("map with a single key") or invalid-
// type ("string or map") error.
struct VariantKey {
    std::string_view name;
    const JsonValue* payload = nullptr;  // null for a bare string
};
[[nodiscard]] Read<VariantKey> split_variant(const JsonValue& v);
[[nodiscard]] Read<std::size_t> variant_index(std::string_view name,
                                              std::span<const std::string_view> names);
// A unit variant by name: its index in `names`; a payload must be null.
[[nodiscard]] Read<std::size_t> read_unit_enum(const JsonValue& v,
                                               std::span<const std::string_view> names);

template <class E, std::size_t N>
[[nodiscard]] Read<E> read_enum(const JsonValue& v, const std::array<std::string_view, N>& names) {
    auto i = read_unit_enum(v, names);
    if (!i) {
        return Fail(std::move(i.error()));
    }
    return static_cast<E>(*i);
}

// ---- records of the {rgba, width} shape, shared by several parents

[[nodiscard]] Read<ShapeStroke> read_shape_stroke(const JsonValue& v);
[[nodiscard]] Read<LayerOutline> read_layer_outline(const JsonValue& v);

// ---- lists and pair lists

// [[key, value], ...]: `key(k)` reads the key, `value(key, v)` reads the
// value and stores the pair (a later equal key replacing the earlier).
template <class K, class V>
[[nodiscard]] Read<void> read_pairs(const JsonValue& v, K&& key, V&& value) {
    const auto* a = v.get_if<JsonArray>();
    if (a == nullptr) {
        return Fail(invalid_type(v, "a sequence"));
    }
    for (const JsonValue& e : *a) {
        const auto* pair = e.get_if<JsonArray>();
        if (pair == nullptr) {
            return Fail(invalid_type(e, "a tuple of size 2"));
        }
        if (pair->empty()) {
            return Fail(invalid_length(0, "a tuple of size 2"));
        }
        auto k = key((*pair)[0]);
        if (!k) {
            return Fail(std::move(k.error()));
        }
        if (pair->size() == 1) {
            return Fail(invalid_length(1, "a tuple of size 2"));
        }
        if (auto r = value(std::move(*k), (*pair)[1]); !r) {
            return r;
        }
        if (pair->size() > 2) {
            return Fail(invalid_length(pair->size(), kFewerElements));
        }
    }
    return {};
}

// A fixed-size array of exactly N elements; `element(i, v)` reads one.
template <std::size_t N, class F>
[[nodiscard]] Read<void> read_fixed(const JsonValue& v, std::string_view expected, F&& element) {
    const auto* a = v.get_if<JsonArray>();
    if (a == nullptr) {
        return Fail(invalid_type(v, expected));
    }
    const std::size_t n = a->size() < N ? a->size() : N;
    for (std::size_t i = 0; i < n; ++i) {
        if (auto r = element(i, (*a)[i]); !r) {
            return r;
        }
    }
    if (a->size() < N) {
        return Fail(invalid_length(a->size(), expected));
    }
    if (a->size() > N) {
        return Fail(invalid_length(a->size(), kFewerElements));
    }
    return {};
}

}  // namespace tarvine::models::persist::reading
