// Reading "bundle.json" by the record-reading rules of the project file:
// map or array form, unknown keys skipped, exact error texts.

#include <fmt/format.h>

#include <limits>
#include <nlohmann/json.hpp>

#include "tarvine/models/template_bundle.hpp"

namespace tarvine::models::templates {

namespace {

using nlohmann::json;

std::string found_text(const json& v) {
    switch (v.type()) {
        case json::value_t::null: return "null";
        case json::value_t::boolean: return fmt::format("boolean `{}`", v.get<bool>());
        case json::value_t::number_unsigned: return fmt::format("integer `{}`", v.get<std::uint64_t>());
        case json::value_t::number_integer: return fmt::format("integer `{}`", v.get<std::int64_t>());
        case json::value_t::number_float: {
            std::string s = fmt::format("{}", v.get<double>());
            if (s.find_first_of(".e") == std::string::npos) {
                s += ".0";
            }
            return fmt::format("floating point `{}`", s);
        }
        case json::value_t::string: {
            std::string out = "string \"";
            for (char c : v.get_ref<const std::string&>()) {
                if (c == '"' || c == '\\') {
                    out.push_back('\\');
                    out.push_back(c);
                } else if (static_cast<unsigned char>(c) < 0x20) {
                    out += fmt::format("\\u{:04x}", static_cast<unsigned>(c));
                } else {
                    out.push_back(c);
                }
            }
            return out + "\"";
        }
        case json::value_t::array: return "sequence";
        case json::value_t::object: return "map";
        default: return "unknown";
    }
}

std::string invalid_type(const json& v, std::string_view expected) {
    return fmt::format("invalid type: {}, expected {}", found_text(v), expected);
}

std::expected<std::uint32_t, std::string> read_u32(const json& v) {
    if (v.is_number_unsigned()) {
        const auto n = v.get<std::uint64_t>();
        if (n > std::numeric_limits<std::uint32_t>::max()) {
            return std::unexpected(fmt::format("invalid value: {}, expected u32", found_text(v)));
        }
        return static_cast<std::uint32_t>(n);
    }
    if (v.is_number_integer()) {
        return std::unexpected(fmt::format("invalid value: {}, expected u32", found_text(v)));
    }
    return std::unexpected(invalid_type(v, "u32"));
}

std::expected<std::string, std::string> read_string(const json& v) {
    if (!v.is_string()) {
        return std::unexpected(invalid_type(v, "a string"));
    }
    return v.get<std::string>();
}

std::expected<BundleManifest, std::string> read_manifest(const json& root) {
    BundleManifest m;
    if (root.is_object()) {
        bool seen[3] = {false, false, false};
        // std::map keeps the keys in ascending byte order, the order in which
        // records take them.
        for (const auto& [key, value] : root.items()) {
            if (key == "format_version") {
                auto r = read_u32(value);
                if (!r) return std::unexpected(r.error());
                m.format_version = *r;
                seen[0] = true;
            } else if (key == "name") {
                auto r = read_string(value);
                if (!r) return std::unexpected(r.error());
                m.name = std::move(*r);
                seen[1] = true;
            } else if (key == "min_schema_version") {
                auto r = read_u32(value);
                if (!r) return std::unexpected(r.error());
                m.min_schema_version = *r;
                seen[2] = true;
            }
        }
        static constexpr std::string_view kKeys[3] = {"format_version", "name", "min_schema_version"};
        for (int i = 0; i < 3; ++i) {
            if (!seen[i]) {
                return std::unexpected(fmt::format("missing field `{}`", kKeys[i]));
            }
        }
        return m;
    }
    if (root.is_array()) {
        const std::size_t n = root.size();
        if (n >= 1) {
            auto r = read_u32(root[0]);
            if (!r) return std::unexpected(r.error());
            m.format_version = *r;
        }
        if (n >= 2) {
            auto r = read_string(root[1]);
            if (!r) return std::unexpected(r.error());
            m.name = std::move(*r);
        }
        if (n >= 3) {
            auto r = read_u32(root[2]);
            if (!r) return std::unexpected(r.error());
            m.min_schema_version = *r;
        }
        if (n < 3) {
            return std::unexpected(
                fmt::format("invalid length {}, expected struct BundleManifest with 3 elements", n));
        }
        if (n > 3) {
            return std::unexpected(fmt::format("invalid length {}, expected fewer elements in array", n));
        }
        return m;
    }
    return std::unexpected(invalid_type(root, "struct BundleManifest"));
}

}  // namespace

std::expected<BundleManifest, std::string> parse_bundle_manifest(std::string_view bytes) {
    json root;
    try {
        root = json::parse(bytes);
    } catch (const json::exception& e) {
        return std::unexpected(std::string(e.what()));
    }
    return read_manifest(root);
}

}  // namespace tarvine::models::templates
