#pragma once

// The two built-in model catalogues (local servers and OpenRouter) and the
// rules that find a catalogue model among the names a local server reports.

#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace tarvine::ai {

struct ModelCatalogEntry {
    std::string_view id;
    std::string_view label;
    std::string_view note;
    // The spellings under which the model is known, the id first.
    std::span<const std::string_view> aliases;
};

struct CatalogRouting {
    std::span<const std::string_view> order;  // OpenRouter provider names
    bool allow_fallbacks = false;
};

struct OpenRouterCatalogEntry {
    std::string_view id;
    std::string_view label;
    std::string_view vendor;
    std::string_view note;
    std::optional<CatalogRouting> routing;
};

[[nodiscard]] std::span<const ModelCatalogEntry> local_model_catalog();
[[nodiscard]] std::span<const OpenRouterCatalogEntry> openrouter_model_catalog();

// The first local row one of whose aliases equals the trimmed id exactly.
[[nodiscard]] const ModelCatalogEntry* model_catalog_lookup(std::string_view model);

// The OpenRouter row whose id equals the trimmed id exactly.
[[nodiscard]] const OpenRouterCatalogEntry* openrouter_model_lookup(std::string_view model);

// Whether a model name a local server reports stands for `alias`: the same
// name, the alias behind a "/" or ":" prefix, or the alias followed by a ":"
// or "-" tag. Byte-exact and case-sensitive; the name is trimmed first.
[[nodiscard]] bool installed_name_matches(std::string_view installed, std::string_view alias);

// The name (as reported, untrimmed) under which the server has the local
// catalogue model `model`, trying the row's aliases in order, each against
// every installed name.
[[nodiscard]] std::optional<std::string> installed_model_name(std::string_view model,
                                                              std::span<const std::string> installed);

struct LocalCatalogRow {
    const ModelCatalogEntry* entry = nullptr;
    bool installed = false;
    std::optional<std::string> installed_name;
};

// One row per local catalogue entry, in catalogue order.
[[nodiscard]] std::vector<LocalCatalogRow> local_catalog_rows(std::span<const std::string> installed);

}  // namespace tarvine::ai
