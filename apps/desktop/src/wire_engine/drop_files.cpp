#include "wire_engine/drop_files.hpp"

#include <algorithm>
#include <array>
#include <cmath>
#include <limits>
#include <string>

#include "tarvine/models/sticker_asset.hpp"

namespace tarvine::desktop::wire_engine {
namespace {

constexpr std::array<std::string_view, 5> kVideo = {"mp4", "mov", "mkv", "m4v", "webm"};
constexpr std::array<std::string_view, 6> kAudio = {"mp3", "wav", "m4a", "aac", "ogg", "flac"};
constexpr std::array<std::string_view, 4> kStill = {"png", "jpg", "jpeg", "webp"};

// The lower-cased extension of the last path component; empty without one.
// A leading dot (".wav") names a hidden file, not an extension.
std::string extension_of(std::string_view path) {
    const auto slash = path.find_last_of("/\\");
    const std::string_view name = slash == std::string_view::npos ? path : path.substr(slash + 1);
    const auto dot = name.rfind('.');
    if (dot == std::string_view::npos || dot == 0) return {};
    std::string ext(name.substr(dot + 1));
    std::ranges::transform(ext, ext.begin(), [](char c) {
        return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c;
    });
    return ext;
}

template <std::size_t N>
bool contains(const std::array<std::string_view, N>& set, std::string_view ext) {
    return std::ranges::find(set, ext) != set.end();
}

std::int64_t clamp_to_i64(double v) {
    constexpr auto hi = static_cast<double>(std::numeric_limits<std::int64_t>::max());
    if (v >= hi) return std::numeric_limits<std::int64_t>::max();
    if (v <= -hi) return std::numeric_limits<std::int64_t>::min();
    return static_cast<std::int64_t>(v);
}

}  // namespace

bool is_audio_file(std::string_view path) { return contains(kAudio, extension_of(path)); }

bool is_supported_drop_file(std::string_view path) {
    const auto ext = extension_of(path);
    return contains(kVideo, ext) || contains(kAudio, ext) || contains(kStill, ext);
}

std::optional<DropTarget> drop_hit_test(const DropHitInputs& in, double x, double y) {
    if (in.launch_visible || in.preview_maximized) return std::nullopt;
    if (!(in.area_width > 0.0) || !(in.area_height > 0.0)) return std::nullopt;
    if (!(x >= in.area_x && x <= in.area_x + in.area_width - 1.0)) return std::nullopt;
    if (!(y >= in.area_y && y <= in.area_y + in.area_height - 1.0)) return std::nullopt;
    if (!(in.row_height > 0.0) || !(in.zoom > 0.0)) return std::nullopt;
    const double t = std::round((x - in.tracks_origin_x - in.scroll_x) / in.zoom);
    const std::int64_t tick = std::isnan(t) ? 0 : std::max<std::int64_t>(0, clamp_to_i64(t));
    const double r = std::floor((y - in.tracks_origin_y - in.scroll_y) / in.row_height);
    // The first row below the origin is the header lane above the tracks.
    const std::int64_t row = std::isnan(r) ? -1 : clamp_to_i64(r - 1.0);
    return DropTarget{row, tick};
}

std::optional<models::Generator> generator_from_payload(std::string_view payload) {
    using namespace models::generator;
    constexpr std::string_view kSticker = "sticker:";
    if (payload.starts_with(kSticker)) {
        const auto name = payload.substr(kSticker.size());
        if (models::sticker_asset(name) == nullptr) return std::nullopt;
        return models::Generator(Sticker{std::string(name)});
    }
    if (payload.starts_with("effect:")) return models::Generator(Effect{});
    if (payload == "text") {
        Text text;
        text.content = "Title";
        return models::Generator(std::move(text));
    }
    if (payload == "rect") return models::Generator(Shape{.shape = models::shape::Rectangle{}});
    if (payload == "ellipse") return models::Generator(Shape{.shape = models::shape::Ellipse{}});
    if (payload == "solid") return models::Generator(SolidColor{models::Rgba{0x1e, 0x1e, 0x1e, 0xff}});
    return std::nullopt;
}

}  // namespace tarvine::desktop::wire_engine
