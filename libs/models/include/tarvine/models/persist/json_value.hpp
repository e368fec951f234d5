#pragma once

#include <cstddef>
#include <cstdint>
#include <iosfwd>
#include <string>
#include <string_view>
#include <utility>
#include <new>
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

    JsonValue() {}
    JsonValue(std::nullptr_t) {}                                           // NOLINT
    JsonValue(bool b) : kind_(Kind::Bool) { u_.b = b; }                    // NOLINT
    JsonValue(std::uint64_t u) : kind_(Kind::Unsigned) { u_.u = u; }       // NOLINT
    JsonValue(std::int64_t i) : kind_(Kind::Signed) { u_.i = i; }          // NOLINT
    JsonValue(double d) : kind_(Kind::Float) { u_.d = d; }                 // NOLINT
    JsonValue(std::string s) : kind_(Kind::String) { new (&u_.s) std::string(std::move(s)); }  // NOLINT
    JsonValue(const char* s) : JsonValue(std::string(s)) {}                // NOLINT
    JsonValue(JsonArray a) : kind_(Kind::Array) { new (&u_.a) JsonArray(std::move(a)); }       // NOLINT
    JsonValue(JsonObject o);                                               // NOLINT

    JsonValue(const JsonValue& other);
    JsonValue(JsonValue&& other) noexcept;
    JsonValue& operator=(const JsonValue& other);
    JsonValue& operator=(JsonValue&& other) noexcept;
    ~JsonValue() { destroy(); }

    [[nodiscard]] Kind kind() const { return kind_; }
    [[nodiscard]] bool is_null() const { return kind() == Kind::Null; }
    [[nodiscard]] bool is_number() const {
        const Kind k = kind();
        return k == Kind::Unsigned || k == Kind::Signed || k == Kind::Float;
    }

    // The held value when it is a T (one of bool, std::uint64_t,
    // std::int64_t, double, std::string, JsonArray, JsonObject), else nullptr.
    template <class T>
    [[nodiscard]] const T* get_if() const {
        return const_cast<JsonValue*>(this)->get_if<T>();
    }
    template <class T>
    [[nodiscard]] T* get_if();

    // Member lookup on an object; nullptr for a missing key or a non-object.
    [[nodiscard]] const JsonValue* find(std::string_view key) const;

    // Where the value starts in the parsed text (a byte offset), so that a
    // record reader's refusal can name the place; kNoOffset for values made
    // in code. Not part of the value: equal values may stand anywhere.
    static constexpr std::size_t kNoOffset = static_cast<std::size_t>(-1);
    [[nodiscard]] std::size_t offset() const { return offset_ == kNoOffset32 ? kNoOffset : offset_; }
    // Offsets past 4 GiB are not kept (no document comes near).
    void set_offset(std::size_t offset) {
        offset_ = offset < kNoOffset32 ? static_cast<std::uint32_t>(offset) : kNoOffset32;
    }

    bool operator==(const JsonValue& other) const;

private:
    static constexpr std::uint32_t kNoOffset32 = static_cast<std::uint32_t>(-1);

    void destroy() noexcept;
    void construct_from(const JsonValue& other);
    void construct_from(JsonValue&& other) noexcept;

    // A hand-made tagged union rather than std::variant: the offset then
    // fits in the padding beside the tag, and a parsed document (millions of
    // values) stays at 40 bytes a value instead of 48.
    union Payload {
        Payload() : u(0) {}
        ~Payload() {}
        bool b;
        std::uint64_t u;
        std::int64_t i;
        double d;
        std::string s;
        JsonArray a;
        JsonObject o;
    } u_;
    Kind kind_ = Kind::Null;
    std::uint32_t offset_ = kNoOffset32;
};

template <> inline bool* JsonValue::get_if<bool>() { return kind_ == Kind::Bool ? &u_.b : nullptr; }
template <> inline std::uint64_t* JsonValue::get_if<std::uint64_t>() {
    return kind_ == Kind::Unsigned ? &u_.u : nullptr;
}
template <> inline std::int64_t* JsonValue::get_if<std::int64_t>() {
    return kind_ == Kind::Signed ? &u_.i : nullptr;
}
template <> inline double* JsonValue::get_if<double>() { return kind_ == Kind::Float ? &u_.d : nullptr; }
template <> inline std::string* JsonValue::get_if<std::string>() {
    return kind_ == Kind::String ? &u_.s : nullptr;
}
template <> inline JsonArray* JsonValue::get_if<JsonArray>() { return kind_ == Kind::Array ? &u_.a : nullptr; }
template <> inline JsonObject* JsonValue::get_if<JsonObject>() {
    return kind_ == Kind::Object ? &u_.o : nullptr;
}

struct JsonMember {
    std::string key;
    JsonValue value;

    bool operator==(const JsonMember&) const = default;
};

// Compact one-line JSON text of a value, for diagnostics and tests.
[[nodiscard]] std::string to_compact_json(const JsonValue& v);
std::ostream& operator<<(std::ostream& os, const JsonValue& v);

}  // namespace tarvine::models::persist
