#pragma once

// The faces of the types that stand in argument records: how each reads from
// JSON and which schema fragment describes it. Declarations of records are
// written with `field<&Record::member>(...)`, which picks both from the
// member's C++ type.

#include <array>
#include <concepts>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <type_traits>
#include <utility>
#include <vector>

#include "tarvine/ai/json.hpp"
#include "tarvine/ai/wire/declare.hpp"
#include "tarvine/ai/wire/decode.hpp"
#include "tarvine/ai/wire/schema.hpp"

namespace tarvine::ai::wire {

// A record type: a plain struct that names its declaration.
template <class T>
concept WireRecord = requires {
    { T::declaration() } -> std::same_as<const RecordDecl&>;
};

// An enumeration whose values are its variants' indexes, with its
// declaration found by `enum_declaration(value)` beside it.
template <class T>
concept WireEnum = std::is_enum_v<T> && requires(T e) {
    { enum_declaration(e) } -> std::same_as<const EnumDecl&>;
};

// A type with a reader and a schema of its own (a tagged or untagged union,
// say), which the generic faces below cannot derive.
template <class T>
concept WireCustom = requires(const Json& v, SchemaGenerator& g) {
    { T::deserialize(v) } -> std::same_as<Decoded<T>>;
    { T::json_schema(g) } -> std::same_as<Json>;
};

template <class T>
struct WireType;

template <WireCustom T>
struct WireType<T> {
    static Decoded<T> decode(const Json& v) { return T::deserialize(v); }
    static Json schema(SchemaGenerator& g) { return T::json_schema(g); }
};

template <>
struct WireType<std::uint64_t> {
    static Decoded<std::uint64_t> decode(const Json& v) { return u64_from_json(v); }
    static Json schema(SchemaGenerator&) {
        return {{"type", "integer"}, {"format", "uint64"}, {"minimum", 0}};
    }
};

template <>
struct WireType<std::uint32_t> {
    static Decoded<std::uint32_t> decode(const Json& v) { return u32_from_json(v); }
    static Json schema(SchemaGenerator&) {
        return {{"type", "integer"}, {"format", "uint32"}, {"minimum", 0}};
    }
};

template <>
struct WireType<std::uint8_t> {
    static Decoded<std::uint8_t> decode(const Json& v) { return u8_from_json(v); }
    static Json schema(SchemaGenerator&) {
        return {{"type", "integer"}, {"format", "uint8"}, {"minimum", 0}, {"maximum", 255}};
    }
};

template <>
struct WireType<double> {
    static Decoded<double> decode(const Json& v) { return f64_from_json(v); }
    static Json schema(SchemaGenerator&) { return {{"type", "number"}, {"format", "double"}}; }
};

template <>
struct WireType<float> {
    static Decoded<float> decode(const Json& v) { return f32_from_json(v); }
    static Json schema(SchemaGenerator&) { return {{"type", "number"}, {"format", "float"}}; }
};

template <>
struct WireType<bool> {
    static Decoded<bool> decode(const Json& v) { return bool_from_json(v); }
    static Json schema(SchemaGenerator&) { return {{"type", "boolean"}}; }
};

template <>
struct WireType<std::string> {
    static Decoded<std::string> decode(const Json& v) { return string_from_json(v); }
    static Json schema(SchemaGenerator&) { return {{"type", "string"}}; }
};

// Absent and null alike mean not given.
template <class T>
struct WireType<std::optional<T>> {
    static Decoded<std::optional<T>> decode(const Json& v) {
        if (v.is_null()) {
            return std::optional<T>{};
        }
        auto r = WireType<T>::decode(v);
        if (!r) {
            return std::unexpected(std::move(r.error()));
        }
        return std::optional<T>{std::move(*r)};
    }
    static Json schema(SchemaGenerator& g) { return make_nullable(g.subschema_for<T>()); }
};

// Exactly N elements: points, colours, rectangles.
template <class T, std::size_t N>
struct WireType<std::array<T, N>> {
    static Decoded<std::array<T, N>> decode(const Json& v) {
        return decode_fixed_array<T, N>(v, [](const Json& e) { return WireType<T>::decode(e); });
    }
    static Json schema(SchemaGenerator& g) {
        return {{"type", "array"}, {"items", g.subschema_for<T>()}, {"minItems", N}, {"maxItems", N}};
    }
};

// A list of any length, order and repeats kept.
template <class T>
struct WireType<std::vector<T>> {
    static Decoded<std::vector<T>> decode(const Json& v) {
        if (!v.is_array()) {
            return std::unexpected(invalid_type(v, "a sequence"));
        }
        std::vector<T> out;
        // A model may send a huge array; reserve no more than a sane bound
        // up front and let a longer list grow as it is read.
        out.reserve(v.size() < 131072 ? v.size() : 131072);
        for (const Json& e : v) {
            auto r = WireType<T>::decode(e);
            if (!r) {
                return std::unexpected(std::move(r.error()));
            }
            out.push_back(std::move(*r));
        }
        return out;
    }
    static Json schema(SchemaGenerator& g) { return {{"type", "array"}, {"items", g.subschema_for<T>()}}; }
};

template <WireRecord R>
[[nodiscard]] Decoded<R> decode_record(const Json& v) {
    R r{};
    if (auto ok = decode_record(R::declaration(), v, &r); !ok) {
        return std::unexpected(std::move(ok.error()));
    }
    return r;
}

template <WireRecord R>
struct WireType<R> {
    static Decoded<R> decode(const Json& v) { return decode_record<R>(v); }
    static Json schema(SchemaGenerator& g) { return g.record_subschema(R::declaration()); }
};

template <WireEnum E>
struct WireType<E> {
    static Decoded<E> decode(const Json& v) {
        auto i = decode_unit_variant(enum_declaration(E{}), v);
        if (!i) {
            return std::unexpected(std::move(i.error()));
        }
        return static_cast<E>(*i);
    }
    static Json schema(SchemaGenerator& g) { return g.enum_subschema(enum_declaration(E{})); }
};

template <class T>
Json SchemaGenerator::subschema_for() {
    return WireType<T>::schema(*this);
}

// The wire name of an enumeration's value.
template <WireEnum E>
[[nodiscard]] std::string_view wire_name(E e) {
    return enum_declaration(e).variants[static_cast<std::size_t>(e)].name;
}

namespace detail {

template <auto Member>
struct MemberOf;

template <class R, class T, T R::*M>
struct MemberOf<M> {
    using Record = R;
    using Type = T;
};

template <auto Member, template <class> class Reader = WireType>
Decoded<void> read_member(const Json& v, void* record) {
    using Info = MemberOf<Member>;
    auto r = Reader<typename Info::Type>::decode(v);
    if (!r) {
        return std::unexpected(std::move(r.error()));
    }
    static_cast<typename Info::Record*>(record)->*Member = std::move(*r);
    return {};
}

template <class T>
Json schema_of(SchemaGenerator& g) {
    return g.subschema_for<T>();
}

template <class T>
inline constexpr bool kIsOptional = false;
template <class T>
inline constexpr bool kIsOptional<std::optional<T>> = true;

}  // namespace detail

// The declaration of one field: its JSON name and description; required
// unless the member is a std::optional (then a tail field).
template <auto Member>
[[nodiscard]] constexpr FieldDecl field(std::string_view name, std::string_view description = {}) {
    using T = typename detail::MemberOf<Member>::Type;
    return FieldDecl{
        .name = name,
        .status = detail::kIsOptional<T> ? FieldStatus::Tail : FieldStatus::Required,
        .description = description,
        .bounds = std::nullopt,
        .read = &detail::read_member<Member>,
        .schema = &detail::schema_of<T>,
    };
}

// A field whose values are read by `Reader<T>::decode` instead of T's own
// reader (values a tag reader set aside, for one); its schema stays T's.
template <auto Member, template <class> class Reader>
[[nodiscard]] constexpr FieldDecl field_read_by(std::string_view name, std::string_view description = {}) {
    FieldDecl f = field<Member>(name, description);
    f.read = &detail::read_member<Member, Reader>;
    return f;
}

// The parameters document of record R.
template <WireRecord R>
[[nodiscard]] Json build_parameters_schema() {
    return build_parameters_schema(R::declaration());
}

}  // namespace tarvine::ai::wire
