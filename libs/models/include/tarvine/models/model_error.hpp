#pragma once

#include <cstddef>
#include <iosfwd>
#include <string>
#include <variant>

#include "tarvine/core/time.hpp"
#include "tarvine/models/ids.hpp"
#include "tarvine/models/kinds.hpp"
#include "tarvine/models/schema.hpp"

namespace tarvine::models {

// The one error type of the model, of project-file reading and of templates.
// Each variant is a plain record; message() gives its fixed display text.
namespace model_error {
struct InvalidProjectFile { std::string message; bool operator==(const InvalidProjectFile&) const = default; };
struct UnknownTrack { TrackId id; bool operator==(const UnknownTrack&) const = default; };
struct UnknownMedia { MediaId id; bool operator==(const UnknownMedia&) const = default; };
struct UnknownClip { ClipId id; bool operator==(const UnknownClip&) const = default; };
struct DuplicateClipId { ClipId id; bool operator==(const DuplicateClipId&) const = default; };
struct UnknownMarker { MarkerId id; bool operator==(const UnknownMarker&) const = default; };
struct ClipOverlap { TrackId track; bool operator==(const ClipOverlap&) const = default; };
struct TrackKindMismatch {
    TrackId track;
    TrackKind kind;
    bool operator==(const TrackKindMismatch&) const = default;
};
struct MediaInUse { MediaId id; bool operator==(const MediaInUse&) const = default; };
struct SourceOutOfBounds { bool operator==(const SourceOutOfBounds&) const = default; };
struct InvalidTimeRange { bool operator==(const InvalidTimeRange&) const = default; };
struct InvalidTransform { std::string message; bool operator==(const InvalidTransform&) const = default; };
struct InvalidParameter { std::string message; bool operator==(const InvalidParameter&) const = default; };
struct RateMismatch {
    core::Rational expected;
    core::Rational got;
    bool operator==(const RateMismatch&) const = default;
};
struct TimeOverflow { bool operator==(const TimeOverflow&) const = default; };
struct SlotMediaMismatch {
    ClipId clip;
    SlotMedia accepts;
    SuppliedMedia supplied;
    bool operator==(const SlotMediaMismatch&) const = default;
};
struct SlotTooShort { ClipId clip; bool operator==(const SlotTooShort&) const = default; };
struct SlotRetimed { ClipId clip; bool operator==(const SlotRetimed&) const = default; };
struct PickCountMismatch {
    std::size_t picks;
    std::size_t slots;
    bool operator==(const PickCountMismatch&) const = default;
};
struct UnsupportedSchema {
    ProjectSchema found;
    ProjectSchema expected;
    bool operator==(const UnsupportedSchema&) const = default;
};
// An id counter at its maximum: no further id of that kind can be made.
struct IdsExhausted { std::string kind; bool operator==(const IdsExhausted&) const = default; };
}  // namespace model_error

class ModelError {
public:
    using Variant =
        std::variant<model_error::InvalidProjectFile, model_error::UnknownTrack,
                     model_error::UnknownMedia, model_error::UnknownClip,
                     model_error::DuplicateClipId, model_error::UnknownMarker,
                     model_error::ClipOverlap, model_error::TrackKindMismatch,
                     model_error::MediaInUse, model_error::SourceOutOfBounds,
                     model_error::InvalidTimeRange, model_error::InvalidTransform,
                     model_error::InvalidParameter, model_error::RateMismatch,
                     model_error::TimeOverflow, model_error::SlotMediaMismatch,
                     model_error::SlotTooShort, model_error::SlotRetimed,
                     model_error::PickCountMismatch, model_error::UnsupportedSchema,
                     model_error::IdsExhausted>;

    template <class T>
        requires std::is_constructible_v<Variant, T&&>
    ModelError(T&& v) : value_(std::forward<T>(v)) {}  // NOLINT: implicit by design

    // TimeError::RateMismatch -> RateMismatch, TimeError::Overflow -> TimeOverflow.
    ModelError(const core::TimeError& e);  // NOLINT
    ModelError(const IdsExhausted& e);     // NOLINT

    static ModelError invalid_parameter(std::string message) {
        return model_error::InvalidParameter{std::move(message)};
    }
    static ModelError invalid_transform(std::string message) {
        return model_error::InvalidTransform{std::move(message)};
    }
    static ModelError invalid_project_file(std::string message) {
        return model_error::InvalidProjectFile{std::move(message)};
    }

    [[nodiscard]] const Variant& value() const { return value_; }

    template <class T>
    [[nodiscard]] bool is() const {
        return std::holds_alternative<T>(value_);
    }
    template <class T>
    [[nodiscard]] const T* get() const {
        return std::get_if<T>(&value_);
    }

    // The display text, e.g. "unknown clip: ClipId#42".
    [[nodiscard]] std::string message() const;

    bool operator==(const ModelError&) const = default;

private:
    Variant value_;
};

std::ostream& operator<<(std::ostream& os, const ModelError& e);

}  // namespace tarvine::models
