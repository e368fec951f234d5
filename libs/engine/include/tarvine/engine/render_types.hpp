#pragma once

// The renderer's plain types that cross the engine's renderer seam: the
// engine passes them through unchanged and never looks inside them.

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <variant>

#include "tarvine/core/errors.hpp"
#include "tarvine/core/image.hpp"
#include "tarvine/core/time.hpp"
#include "tarvine/models/ids.hpp"
#include "tarvine/models/model_error.hpp"

namespace tarvine::models {
struct ClipTransform;
}

namespace tarvine::engine {

// A clip's transform resolved at one frame: what the renderer would otherwise
// sample from the clip's keyframed transform.
struct TransformSample {
    float position[2] = {0.0f, 0.0f};  // canvas-relative, (0, 0) is the centre
    float anchor[2] = {0.5f, 0.5f};
    float scale[2] = {1.0f, 1.0f};
    float rotation = 0.0f;  // degrees
    float opacity = 1.0f;

    bool operator==(const TransformSample&) const = default;
};

// A clip's transform at one moment as the renderer takes it.
TransformSample transform_sample(const models::ClipTransform& t);

// The error of every render-pipeline operation.
struct RenderError {
    struct Model { models::ModelError error; bool operator==(const Model&) const = default; };
    struct Decode { core::MediaError error; bool operator==(const Decode&) const = default; };
    struct Compositor { std::string message; bool operator==(const Compositor&) const = default; };
    struct Encode { core::EncodeError error; bool operator==(const Encode&) const = default; };
    struct Io { std::string message; bool operator==(const Io&) const = default; };
    struct MediaNotInPool { models::MediaId media; bool operator==(const MediaNotInPool&) const = default; };
    struct NoFrame {
        models::MediaId media;
        core::RationalTime at;
        bool operator==(const NoFrame&) const = default;
    };
    struct Unsupported { std::string message; bool operator==(const Unsupported&) const = default; };
    struct ExportCancelled { bool operator==(const ExportCancelled&) const = default; };

    std::variant<Model, Decode, Compositor, Encode, Io, MediaNotInPool, NoFrame, Unsupported,
                 ExportCancelled>
        value;

    bool operator==(const RenderError&) const = default;

    // "model error: ...", "media MediaId(7) is not in the project media pool", ...
    [[nodiscard]] std::string message() const;
};

// Where a composited frame goes: prepare() (re)allocates a zero-filled
// width x height x 4 byte buffer and hands it out to be filled.
class FrameSink {
public:
    virtual ~FrameSink() = default;
    virtual std::span<std::uint8_t> prepare(std::uint32_t width, std::uint32_t height) = 0;
};

// The sink that owns its image; empty until prepare() is called.
class ImageSink final : public FrameSink {
public:
    std::span<std::uint8_t> prepare(std::uint32_t width, std::uint32_t height) override;
    std::optional<core::RgbaImage> image;
};

// The two or three layers of a canvas drag: everything but the dragged clip,
// the clip alone (straight alpha) and what lies above it, if anything.
struct GestureFrames {
    core::RgbaImage background;
    core::RgbaImage sprite;
    std::optional<core::RgbaImage> foreground;
};

}  // namespace tarvine::engine
