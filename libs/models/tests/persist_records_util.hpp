#pragma once

#include <gtest/gtest.h>

#include <string>
#include <string_view>

#include "tarvine/models/persist/json_parser.hpp"
#include "tarvine/models/persist/json_writer.hpp"
#include "tarvine/models/persist/records.hpp"

namespace records_test {

using namespace tarvine::models;
using namespace tarvine::models::persist;

inline JsonValue json(std::string_view text) {
    auto r = parse_json(text);
    EXPECT_TRUE(r.has_value()) << text;
    return r ? *r : JsonValue{};
}

template <class T>
std::string error_text(const ReadResult<T>& r) {
    return r ? std::string("ok") : r.error().message;
}

// The pretty text of one value written by `write` (a root value, with the
// document's final line feed).
template <class T, class W>
std::string written(const T& value, W&& write) {
    JsonWriter w;
    write(w, value);
    auto text = std::move(w).finish();
    EXPECT_TRUE(text.has_value());
    return text ? *text : std::string{};
}

// Writes, parses and reads back.
template <class T, class W, class R>
T round_trip(const T& value, W&& write, R&& read) {
    const std::string text = written(value, write);
    auto back = read(json(text));
    EXPECT_TRUE(back.has_value()) << error_text(back) << "\n" << text;
    return back ? *back : T{};
}

}  // namespace records_test
