#include "tarvine/models/template.hpp"

#include <array>

namespace tarvine::models {

namespace {
constexpr std::array<std::string_view, 11> kCategoryNames = {
    "trending", "travel", "lifestyle", "birthday", "wedding", "slideshow",
    "vlog",     "gaming", "business",  "education", "other",
};
}  // namespace

std::span<const std::string_view> template_category_names() { return kCategoryNames; }

std::string_view file_name(TemplateCategory c) { return kCategoryNames.at(static_cast<std::size_t>(c)); }

std::optional<TemplateCategory> template_category_from_name(std::string_view name) {
    for (std::size_t i = 0; i < kCategoryNames.size(); ++i) {
        if (kCategoryNames[i] == name) {
            return static_cast<TemplateCategory>(i);
        }
    }
    return std::nullopt;
}

namespace templates {

ProjectSchema template_schema() {
    return ProjectSchema{ProjectSchema::kCurrentVersion, std::string(kTemplateKind), {}};
}

std::expected<Template, ModelError> from_project(TemplateMeta meta, Project project) {
    auto id = TemplateId::next();
    if (!id) {
        return std::unexpected(ModelError(id.error()));
    }
    return Template{template_schema(), *id, std::move(meta), std::move(project)};
}

}  // namespace templates

}  // namespace tarvine::models
