#pragma once

#include <iosfwd>
#include <string>
#include <variant>

#include "tarvine/core/errors.hpp"
#include "tarvine/core/time.hpp"
#include "tarvine/engine/render_types.hpp"
#include "tarvine/models/model_error.hpp"

namespace tarvine::engine {

// The engine's error. Callers log and report it by message().
namespace engine_error {
struct Model { models::ModelError error; bool operator==(const Model&) const = default; };
struct Time { core::TimeError error; bool operator==(const Time&) const = default; };
struct Render { RenderError error; bool operator==(const Render&) const = default; };
struct Media { core::MediaError error; bool operator==(const Media&) const = default; };
// An operating-system I/O failure, kept as its display text.
struct Io { std::string message; bool operator==(const Io&) const = default; };
struct Import { std::string message; bool operator==(const Import&) const = default; };
struct Export { std::string message; bool operator==(const Export&) const = default; };
struct MediaNotFound { std::string message; bool operator==(const MediaNotFound&) const = default; };
struct Unsupported { std::string message; bool operator==(const Unsupported&) const = default; };
}  // namespace engine_error

class EngineError {
public:
    using Variant = std::variant<engine_error::Model, engine_error::Time, engine_error::Render,
                                 engine_error::Media, engine_error::Io, engine_error::Import,
                                 engine_error::Export, engine_error::MediaNotFound,
                                 engine_error::Unsupported>;

    template <class T>
        requires std::is_constructible_v<Variant, T&&>
    EngineError(T&& v) : value_(std::forward<T>(v)) {}  // NOLINT: implicit by design

    // The model's and the renderer's errors are carried unchanged.
    EngineError(models::ModelError e) : value_(engine_error::Model{std::move(e)}) {}  // NOLINT
    EngineError(RenderError e) : value_(engine_error::Render{std::move(e)}) {}        // NOLINT

    static EngineError unsupported(std::string message) {
        return engine_error::Unsupported{std::move(message)};
    }
    static EngineError io(std::string message) { return engine_error::Io{std::move(message)}; }

    [[nodiscard]] const Variant& value() const { return value_; }

    template <class T>
    [[nodiscard]] bool is() const {
        return std::holds_alternative<T>(value_);
    }
    template <class T>
    [[nodiscard]] const T* get() const {
        return std::get_if<T>(&value_);
    }

    // "unknown clip: ClipId#4", "unsupported on this build: ...", "export: ..."
    [[nodiscard]] std::string message() const;

    bool operator==(const EngineError&) const = default;

private:
    Variant value_;
};

std::ostream& operator<<(std::ostream& os, const EngineError& e);

}  // namespace tarvine::engine
