#include "tarvine/ai/providers/model_catalog.hpp"

#include <array>

#include "tarvine/ai/text.hpp"

namespace tarvine::ai {

namespace {

using namespace std::string_view_literals;

constexpr std::array qwen3_14b{"qwen3:14b"sv, "qwen3-14b"sv};
constexpr std::array qwen3_32b{"qwen3:32b"sv, "qwen3-32b"sv};
constexpr std::array llama33_70b{"llama3.3:70b"sv, "llama-3.3-70b"sv};
constexpr std::array gpt_oss_20b{"gpt-oss:20b"sv, "gpt-oss-20b"sv};
constexpr std::array gpt_oss_120b{"gpt-oss:120b"sv, "gpt-oss-120b"sv};

constexpr std::array<ModelCatalogEntry, 5> local_rows{{
    {"qwen3:14b", "Qwen3 14B", "Default local agent", qwen3_14b},
    {"qwen3:32b", "Qwen3 32B", "Stronger local quality", qwen3_32b},
    {"llama3.3:70b", "Llama 3.3 70B", "High-end local (needs RAM/GPU)", llama33_70b},
    {"gpt-oss:20b", "GPT-OSS 20B", "Compact open reasoning", gpt_oss_20b},
    {"gpt-oss:120b", "GPT-OSS 120B", "Best open local (heavy)", gpt_oss_120b},
}};

constexpr std::array moonshot{"moonshotai"sv};
constexpr std::array zai{"z-ai"sv};
constexpr std::array groq{"groq"sv};
constexpr CatalogRouting only_moonshot{moonshot, false};
constexpr CatalogRouting only_zai{zai, false};
constexpr CatalogRouting only_groq{groq, false};

constexpr std::array<OpenRouterCatalogEntry, 23> openrouter_rows{{
    {"openai/gpt-5.5", "GPT-5.5", "OpenAI", "Frontier (prior gen)", std::nullopt},
    {"openai/gpt-5.6-sol", "GPT-5.6", "OpenAI", "Cloud default", std::nullopt},
    {"google/gemini-3.5-flash", "Gemini 3.5 Flash", "Google", "Fast agent / coding", std::nullopt},
    {"google/gemini-3.1-pro-preview", "Gemini 3.1 Pro", "Google", "Strongest reasoning + vision", std::nullopt},
    {"google/gemini-3-flash-preview", "Gemini 3 Flash", "Google", "Speed + grounding", std::nullopt},
    {"anthropic/claude-sonnet-4", "Claude Sonnet 4", "Anthropic", "Workhorse (4.x line)", std::nullopt},
    {"anthropic/claude-sonnet-4.5", "Claude Sonnet 4.5", "Anthropic", "Mid Sonnet", std::nullopt},
    {"anthropic/claude-sonnet-4.6", "Claude Sonnet 4.6", "Anthropic", "Latest Sonnet 4.x", std::nullopt},
    {"anthropic/claude-opus-4.8", "Claude Opus 4.8", "Anthropic", "Deep agentic / coding", std::nullopt},
    {"anthropic/claude-fable-5", "Claude Fable 5", "Anthropic", "Best agent quality", std::nullopt},
    {"x-ai/grok-4.5", "Grok 4.5", "xAI", "Flagship coding / agents", std::nullopt},
    {"x-ai/grok-4.3", "Grok 4.3", "xAI", "General, large context", std::nullopt},
    {"x-ai/grok-4.20", "Grok 4.20 Reasoning", "xAI", "Fast agentic tool calling", std::nullopt},
    {"moonshotai/kimi-k3", "Kimi K3", "Kimi", "Vision + 1M context", only_moonshot},
    {"moonshotai/kimi-k2.6", "Kimi K2.6", "Kimi", "General agent / multimodal", only_moonshot},
    {"moonshotai/kimi-k2.7-code", "Kimi K2.7 Code", "Kimi", "Coding specialist", only_moonshot},
    {"moonshotai/kimi-k2.7-code-highspeed", "Kimi K2.7 Code Highspeed", "Kimi", "Fast coding variant", only_moonshot},
    {"z-ai/glm-5", "GLM-5", "GLM", "Flagship agentic", only_zai},
    {"z-ai/glm-5.1", "GLM-5.1", "GLM", "Refined flagship", only_zai},
    {"z-ai/glm-5.2", "GLM-5.2", "GLM", "Latest coding / 1M ctx", only_zai},
    {"z-ai/glm-4.5", "GLM-4.5", "GLM", "Prior open workhorse", only_zai},
    {"openai/gpt-oss-120b", "GPT-OSS 120B", "Open weight", "Fast/cheap iteration (Groq)", only_groq},
    {"meta-llama/llama-3.3-70b-instruct", "Llama 3.3 70B", "Open weight", "Reliable general + tools", only_groq},
}};

}  // namespace

std::span<const ModelCatalogEntry> local_model_catalog() { return local_rows; }
std::span<const OpenRouterCatalogEntry> openrouter_model_catalog() { return openrouter_rows; }

const ModelCatalogEntry* model_catalog_lookup(std::string_view model) {
    const std::string_view id = trim_white_space(model);
    for (const auto& row : local_rows) {
        for (std::string_view alias : row.aliases) {
            if (alias == id) return &row;
        }
    }
    return nullptr;
}

const OpenRouterCatalogEntry* openrouter_model_lookup(std::string_view model) {
    const std::string_view id = trim_white_space(model);
    for (const auto& row : openrouter_rows) {
        if (row.id == id) return &row;
    }
    return nullptr;
}

bool installed_name_matches(std::string_view installed, std::string_view alias) {
    const std::string_view n = trim_white_space(installed);
    if (n == alias) return true;
    if (n.size() > alias.size() && n.ends_with(alias)) {
        const char before = n[n.size() - alias.size() - 1];
        if (before == '/' || before == ':') return true;
    }
    if (n.size() < alias.size()) return false;
    return n.starts_with(alias) && n.size() > alias.size() && (n[alias.size()] == ':' || n[alias.size()] == '-');
}

std::optional<std::string> installed_model_name(std::string_view model, std::span<const std::string> installed) {
    const ModelCatalogEntry* row = model_catalog_lookup(model);
    if (row == nullptr) return std::nullopt;
    for (std::string_view alias : row->aliases) {
        for (const auto& name : installed) {
            if (installed_name_matches(name, alias)) return name;
        }
    }
    return std::nullopt;
}

std::vector<LocalCatalogRow> local_catalog_rows(std::span<const std::string> installed) {
    std::vector<LocalCatalogRow> rows;
    rows.reserve(local_rows.size());
    for (const auto& entry : local_rows) {
        auto name = installed_model_name(entry.id, installed);
        rows.push_back(LocalCatalogRow{&entry, name.has_value(), std::move(name)});
    }
    return rows;
}

}  // namespace tarvine::ai
