#include "tarvine/ai/json.hpp"

#include <utility>

#include "tarvine/models/persist/json_parser.hpp"
#include "json_tree.hpp"

namespace tarvine::ai {

namespace persist = models::persist;

namespace detail {

// The project file's reader already has the exact descriptions, positions and
// nesting limit wanted here; its tree is at most 127 levels deep, so plain
// recursion converts it.
Json to_json(const persist::JsonValue& v) {
    using Kind = persist::JsonValue::Kind;
    switch (v.kind()) {
        case Kind::Null: return Json(nullptr);
        case Kind::Bool: return Json(*v.get_if<bool>());
        case Kind::Unsigned: return Json(*v.get_if<std::uint64_t>());
        case Kind::Signed: return Json(*v.get_if<std::int64_t>());
        case Kind::Float: return Json(*v.get_if<double>());
        case Kind::String: return Json(*v.get_if<std::string>());
        case Kind::Array: {
            Json out = Json::array();
            const auto& items = *v.get_if<persist::JsonArray>();
            out.get_ref<Json::array_t&>().reserve(items.size());
            for (const auto& item : items) {
                out.push_back(to_json(item));
            }
            return out;
        }
        case Kind::Object: {
            Json out = Json::object();
            auto& obj = out.get_ref<Json::object_t&>();
            // Members arrive sorted and unique: each insert lands at the end.
            for (const auto& member : *v.get_if<persist::JsonObject>()) {
                obj.emplace_hint(obj.end(), member.key, to_json(member.value));
            }
            return out;
        }
    }
    return Json(nullptr);
}

}  // namespace detail

using detail::to_json;

std::expected<Json, JsonError> parse_json(std::string_view text) {
    auto parsed = persist::parse_json(text);
    if (!parsed) {
        return std::unexpected(JsonError{std::move(parsed.error().message), parsed.error().line,
                                         parsed.error().column});
    }
    return to_json(*parsed);
}

std::string write_compact(const Json& value) {
    return value.dump(-1, ' ', false, Json::error_handler_t::replace);
}

}  // namespace tarvine::ai
