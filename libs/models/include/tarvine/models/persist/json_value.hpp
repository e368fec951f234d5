#pragma once

#include <cstddef>
#include <cstdint>
#include <iosfwd>
#include <string>
#include <string_view>
#include <utility>
#include <variant>
#include <vector>

namespace tarvine::models::persist {

class JsonValue;
struct JsonMember;

using JsonArray = std::vector<JsonValue>;

// A JSON object as the record readers see it: each key once, members in
// ascending byte order of their keys (the order in which readers visit them,
// whatever the order of the text). A sorted vector: documents have many small
// objects and are read front to back, so lookups by binary search beat a tree.
class JsonObject {
public:
    JsonObject() = default;

    // Sorts by key; of equal keys the later one (in text order) wins.
    [[nodiscard]] static JsonObject from_members(std::vector<JsonMember> members);

    [[nodiscard]] std::size_t size() const { return members_.size(); }
    [[nodiscard]] bool empty() const { return members_.empty(); }
    [[nodiscard]] auto begin() const { return members_.begin(); }
    [[nodiscard]] auto end() const { return members_.end(); }
    [[nodiscard]] const std::vector<JsonMember>& members() const { return members_; }

    [[nodiscard]] const JsonValue* find(std::string_view key) const;
    [[nodiscard]] JsonValue* find(std::string_view key);
    [[nodiscard]] bool contains(std::string_view key) const { return find(key) != nullptr; }

    // Replaces the value of an existing key or inserts the key in order.
    void insert_or_assign(std::string key, JsonValue value);
    // Removes the key; returns its value when it was there.
    bool erase(std::string_view key);

    bool operator==(const JsonObject&) const;

private:
    std::vector<JsonMember>::iterator lower_bound(std::string_view key);
    std::vector<JsonMember>::const_iterator lower_bound(std::string_view key) const;

    std::vector<JsonMember> members_;
};

// One parsed JSON value. Numbers keep the kind fixed by their literal:
// unsigned (an integer without minus sign that fits 64 bits), signed (an
// integer with minus sign that fits 64 signed bits) or a 64-bit float (every
// other literal, "2.0" and "1e3" included). The tree never holds a NaN or an
// infinity.
class JsonValue {
public:
    enum class Kind : std::uint8_t { Null, Bool, Unsigned, Signed, Float, String, Array, Object };
    using Storage = std::variant<std::nullptr_t, bool, std::uint64_t, std::int64_t, double,
                                 std::string, JsonArray, JsonObject>;

    JsonValue() = default;
    JsonValue(std::nullptr_t) {}                                     // NOLINT
    JsonValue(bool b) : v_(b) {}                                     // NOLINT
    JsonValue(std::uint64_t u) : v_(u) {}                            // NOLINT
    JsonValue(std::int64_t i) : v_(i) {}                             // NOLINT
    JsonValue(double d) : v_(d) {}                                   // NOLINT
    JsonValue(std::string s) : v_(std::move(s)) {}                   // NOLINT
    JsonValue(const char* s) : v_(std::string(s)) {}                 // NOLINT
    JsonValue(JsonArray a) : v_(std::move(a)) {}                     // NOLINT
    JsonValue(JsonObject o) : v_(std::move(o)) {}                    // NOLINT

    [[nodiscard]] Kind kind() const { return static_cast<Kind>(v_.index()); }
    [[nodiscard]] bool is_null() const { return kind() == Kind::Null; }
    [[nodiscard]] bool is_number() const {
        const Kind k = kind();
        return k == Kind::Unsigned || k == Kind::Signed || k == Kind::Float;
    }

    template <class T>
    [[nodiscard]] const T* get_if() const {
        return std::get_if<T>(&v_);
    }
    template <class T>
    [[nodiscard]] T* get_if() {
        return std::get_if<T>(&v_);
    }

    [[nodiscard]] const Storage& storage() const { return v_; }
    [[nodiscard]] Storage& storage() { return v_; }

    // Member lookup on an object; nullptr for a missing key or a non-object.
    [[nodiscard]] const JsonValue* find(std::string_view key) const;

    // Where the value starts in the parsed text (a byte offset), so that a
    // record reader's refusal can name the place; kNoOffset for values made
    // in code. Not part of the value: equal values may stand anywhere.
    static constexpr std::size_t kNoOffset = static_cast<std::size_t>(-1);
    [[nodiscard]] std::size_t offset() const { return offset_; }
    void set_offset(std::size_t offset) { offset_ = offset; }

    bool operator==(const JsonValue& other) const { return v_ == other.v_; }

private:
    Storage v_;
    std::size_t offset_ = kNoOffset;
};

struct JsonMember {
    std::string key;
    JsonValue value;

    bool operator==(const JsonMember&) const = default;
};

// Compact one-line JSON text of a value, for diagnostics and tests.
[[nodiscard]] std::string to_compact_json(const JsonValue& v);
std::ostream& operator<<(std::ostream& os, const JsonValue& v);

}  // namespace tarvine::models::persist
