#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <variant>

#include "tarvine/core/time.hpp"
#include "tarvine/models/ids.hpp"
#include "tarvine/models/kinds.hpp"
#include "tarvine/models/param.hpp"
#include "tarvine/models/shape.hpp"
#include "tarvine/models/text_style.hpp"

namespace tarvine::models {

// What a generated clip draws.
namespace generator {
struct Text {
    std::string content;
    TextStyle style;
    bool operator==(const Text&) const = default;
};
// A plain colour, not animatable.
struct SolidColor {
    Rgba rgba;
    bool operator==(const SolidColor&) const = default;
};
struct Shape {
    models::Shape shape;
    Param<Rgba> rgba{Rgba{255, 255, 255, 255}};
    Param<float> width{960.0F};
    Param<float> height{540.0F};
    Param<float> corner_radius{0.0F};
    std::optional<ShapeStroke> stroke;
    bool operator==(const Shape&) const = default;
};
// A sticker of the built-in sticker catalogue, by id.
struct Sticker {
    std::string asset;
    bool operator==(const Sticker&) const = default;
};
struct Lottie {
    std::string path;
    std::uint32_t width = 0;
    std::uint32_t height = 0;
    bool operator==(const Lottie&) const = default;
};
// Layers that change what lies below them.
struct Effect { bool operator==(const Effect&) const = default; };
struct Filter { bool operator==(const Filter&) const = default; };
struct Adjustment { bool operator==(const Adjustment&) const = default; };
}  // namespace generator

struct Generator {
    using Variant = std::variant<generator::Text, generator::SolidColor, generator::Shape,
                                 generator::Sticker, generator::Lottie, generator::Effect,
                                 generator::Filter, generator::Adjustment>;
    Variant value;

    Generator() = default;
    template <class G>
        requires std::is_constructible_v<Variant, G&&>
    Generator(G&& g) : value(std::forward<G>(g)) {}  // NOLINT: implicit by design

    bool operator==(const Generator&) const = default;

    template <class G>
    [[nodiscard]] bool is() const {
        return std::holds_alternative<G>(value);
    }
    template <class G>
    [[nodiscard]] const G* get() const {
        return std::get_if<G>(&value);
    }
    template <class G>
    [[nodiscard]] G* get() {
        return std::get_if<G>(&value);
    }

    // The track kind that holds clips of this generator.
    [[nodiscard]] TrackKind track_kind() const;
    // "Text", "SolidColor", "Shape", "Sticker", "Lottie", "Effect", "Filter", "Adjustment".
    [[nodiscard]] std::string_view name() const;
};

// What a clip shows or plays: a stretch of a pool media item (the source
// range in ticks of the media's frame rate) or a generator.
namespace clip_source {
struct Media {
    MediaId media;
    core::TimeRange source;
    bool operator==(const Media&) const = default;
};
}  // namespace clip_source

using ClipSource = std::variant<clip_source::Media, Generator>;

}  // namespace tarvine::models
