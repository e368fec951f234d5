#pragma once

#include <cstdint>
#include <string>
#include <variant>

namespace tarvine::compositor {

// The error of every compositor operation. The retry of the renderer tests
// the kind (UnsupportedFrame), never the text.
struct CompositorError {
    struct NoAdapter { std::string detail; bool operator==(const NoAdapter&) const = default; };
    struct DeviceRequest { std::string detail; bool operator==(const DeviceRequest&) const = default; };
    struct InvalidCanvas {
        std::uint32_t width = 0;
        std::uint32_t height = 0;
        bool operator==(const InvalidCanvas&) const = default;
    };
    struct UnsupportedFrame { std::string detail; bool operator==(const UnsupportedFrame&) const = default; };
    struct MalformedFrame { std::string detail; bool operator==(const MalformedFrame&) const = default; };
    struct BufferMap { bool operator==(const BufferMap&) const = default; };

    std::variant<NoAdapter, DeviceRequest, InvalidCanvas, UnsupportedFrame, MalformedFrame, BufferMap> value;

    template <class T>
    [[nodiscard]] bool is() const {
        return std::holds_alternative<T>(value);
    }

    static CompositorError unsupported(std::string d) { return {UnsupportedFrame{std::move(d)}}; }
    static CompositorError malformed(std::string d) { return {MalformedFrame{std::move(d)}}; }

    // "no GPU adapter available: ...", "invalid canvas dimensions: 0x720", ...
    [[nodiscard]] std::string message() const;
    bool operator==(const CompositorError&) const = default;
};

}  // namespace tarvine::compositor
