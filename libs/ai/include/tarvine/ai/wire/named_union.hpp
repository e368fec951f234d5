#pragma once

// Enumerations told by variant name whose variants may carry a body: a
// bare name, or {"name": null}, for a variant without one; {"name": {...}}
// for a variant with one. Held in memory as a std::variant whose
// alternatives follow the declaration's variants one for one: an empty
// `UnitVariant<I>` for the I-th variant without a body, a plain struct read
// by the variant's field declarations for one with.

#include <cstddef>
#include <utility>
#include <variant>

#include "tarvine/ai/json.hpp"
#include "tarvine/ai/wire/declare.hpp"
#include "tarvine/ai/wire/decode.hpp"

namespace tarvine::ai::wire {

template <std::size_t I>
struct UnitVariant {
    bool operator==(const UnitVariant&) const = default;
};

namespace detail {

template <class V, std::size_t I>
V make_alternative() {
    return V(std::in_place_index<I>);
}

template <class V, std::size_t... I>
V make_alternative(std::size_t i, std::index_sequence<I...>) {
    static constexpr V (*kMake[])() = {&make_alternative<V, I>...};
    return kMake[i]();
}

}  // namespace detail

// Reads V from `v` by `decl`, whose variant count must equal V's (the types
// check it beside their declarations).
template <class V>
[[nodiscard]] Decoded<V> decode_named_union(const EnumDecl& decl, const Json& v) {
    auto named = decode_named_variant(decl, v);
    if (!named) return std::unexpected(std::move(named.error()));
    V out = detail::make_alternative<V>(named->index, std::make_index_sequence<std::variant_size_v<V>>{});
    const RecordDecl* fields = decl.variants[named->index].fields;
    if (fields == nullptr) {
        if (named->content != nullptr && !named->content->is_null()) {
            return std::unexpected(invalid_type(*named->content, "unit"));
        }
        return out;
    }
    void* body = std::visit([](auto& alternative) -> void* { return &alternative; }, out);
    if (auto r = read_struct_variant(*fields, named->content, body); !r) {
        return std::unexpected(std::move(r.error()));
    }
    return out;
}

}  // namespace tarvine::ai::wire
