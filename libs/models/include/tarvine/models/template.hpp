#pragma once

#include <cstdint>
#include <expected>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "tarvine/core/time.hpp"
#include "tarvine/models/ids.hpp"
#include "tarvine/models/model_error.hpp"
#include "tarvine/models/project.hpp"
#include "tarvine/models/schema.hpp"

namespace tarvine::models {

// The gallery category of a template.
enum class TemplateCategory : std::uint8_t {
    Trending,
    Travel,
    Lifestyle,
    Birthday,
    Wedding,
    Slideshow,
    Vlog,
    Gaming,
    Business,
    Education,
    Other,
};

// File names in declared order: "trending", "travel", ..., "other".
[[nodiscard]] std::span<const std::string_view> template_category_names();
[[nodiscard]] std::string_view file_name(TemplateCategory c);
[[nodiscard]] std::optional<TemplateCategory> template_category_from_name(std::string_view name);

// What the gallery shows about a template.
struct TemplateMeta {
    std::string name;
    std::optional<std::string> author;
    TemplateCategory category = TemplateCategory::Trending;
    std::vector<std::string> tags;
    std::optional<core::RationalTime> cover;  // a time in the template's project
    std::optional<std::string> description;

    bool operator==(const TemplateMeta&) const = default;
};

// A finished project kept for reuse; clips marked Replaceable are its slots.
struct Template {
    ProjectSchema schema;
    TemplateId id;
    TemplateMeta meta;
    Project project;

    bool operator==(const Template&) const = default;
};

namespace templates {

inline constexpr std::string_view kTemplateKind = "tarvine.template";

// Version 2, kind "tarvine.template", no extensions: the header every
// template is written with.
[[nodiscard]] ProjectSchema template_schema();

// A new template holding `project` and `meta` under the next TemplateId.
// Fails only when the id counter is exhausted.
[[nodiscard]] std::expected<Template, ModelError> from_project(TemplateMeta meta, Project project);

}  // namespace templates

}  // namespace tarvine::models
