// Reading "bundle.json" by the record-reading rules of the project file:
// map or array form, unknown keys skipped, exact error texts.

#include <array>

#include "tarvine/models/persist/json_parser.hpp"
#include "tarvine/models/persist/read_rules.hpp"
#include "tarvine/models/template_bundle.hpp"

namespace tarvine::models::templates {

namespace {

using persist::FieldRule;
using persist::JsonValue;
using persist::ReadResult;

constexpr std::array<FieldRule, 3> kManifestFields = {{
    {"format_version"},
    {"name"},
    {"min_schema_version"},
}};
constexpr persist::RecordShape kManifestShape{"BundleManifest", kManifestFields};

}  // namespace

std::expected<BundleManifest, std::string> parse_bundle_manifest(std::string_view bytes) {
    auto root = persist::parse_json(bytes);
    if (!root) {
        return std::unexpected(std::move(root.error().message));
    }
    BundleManifest m;
    auto r = persist::read_record(*root, kManifestShape,
                                  [&](std::size_t field, const JsonValue& v) -> ReadResult<void> {
                                      switch (field) {
                                          case 0: {
                                              auto n = persist::read_u32(v);
                                              if (!n) return std::unexpected(n.error());
                                              m.format_version = *n;
                                              return {};
                                          }
                                          case 1: {
                                              auto s = persist::read_string(v);
                                              if (!s) return std::unexpected(s.error());
                                              m.name = std::move(*s);
                                              return {};
                                          }
                                          default: {
                                              auto n = persist::read_u32(v);
                                              if (!n) return std::unexpected(n.error());
                                              m.min_schema_version = *n;
                                              return {};
                                          }
                                      }
                                  });
    if (!r) {
        return std::unexpected(std::move(r.error().message));
    }
    return m;
}

}  // namespace tarvine::models::templates
