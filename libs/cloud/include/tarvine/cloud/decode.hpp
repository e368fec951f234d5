#pragma once

// Replies of the cloud service and of the stock providers, decoded. A reply
// yields its whole record or one DecodeError; nothing partial.

#include <algorithm>
#include <cstddef>
#include <expected>
#include <iterator>
#include <optional>
#include <string>
#include <string_view>
#include <type_traits>
#include <utility>
#include <vector>

#include "tarvine/cloud/records.hpp"
#include "tarvine/models/persist/json_value.hpp"

namespace tarvine::cloud {

// The generic tree of a provider reply. Objects keep the last of duplicate
// keys; numbers keep the kind of their literal (unsigned, negative, float).
using models::persist::JsonArray;
using models::persist::JsonObject;
using models::persist::JsonValue;

// Why a reply could not be decoded, and where: line from 1, column the bytes
// of that line read so far, the byte at which decoding stopped included.
struct DecodeError {
    std::string message;
    std::size_t line = 0;
    std::size_t column = 0;

    // "missing field `version` at line 1 column 2"
    [[nodiscard]] std::string text() const;

    bool operator==(const DecodeError&) const = default;
};

template <class T>
using DecodeResult = std::expected<T, DecodeError>;

// Each takes the complete reply body (read whole by the client, or the body
// part of a catalogue cache file).
[[nodiscard]] DecodeResult<LatestVersion> decode_latest_version(std::string_view body);
[[nodiscard]] DecodeResult<StockSearchResponse> decode_stock_search_response(std::string_view body);
[[nodiscard]] DecodeResult<CatalogResponse> decode_catalog_response(std::string_view body);

// Any JSON value, for replies whose layout belongs to the providers. Nesting
// deeper than 127 arrays and objects is refused.
[[nodiscard]] DecodeResult<JsonValue> read_json_value(std::string_view body);

// The records `map` makes of the elements, in their order; an element the
// mapper answers with nothing is left out. `map` returns std::optional<T>.
template <class Range, class Mapper>
auto collect_mapped(const Range& elements, Mapper&& map) {
    using Mapped = std::invoke_result_t<Mapper&, decltype(*std::begin(elements))>;
    std::vector<typename Mapped::value_type> out;
    for (const auto& e : elements) {
        if (auto r = map(e)) {
            out.push_back(std::move(*r));
        }
    }
    return out;
}

// Drops the renditions without an address; the others keep their order.
void retain_files_with_url(std::vector<StockFile>& files);

}  // namespace tarvine::cloud
