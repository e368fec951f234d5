#include "tarvine/models/persist/json_value.hpp"

#include <algorithm>
#include <ostream>

#include "tarvine/models/persist/json_writer.hpp"

namespace tarvine::models::persist {

namespace {
bool key_less(const JsonMember& m, std::string_view key) { return std::string_view(m.key) < key; }
}  // namespace

JsonObject JsonObject::from_members(std::vector<JsonMember> members) {
    JsonObject out;
    // Texts written by our own writer are rarely sorted, but tiny objects are
    // common: a stable sort keeps text order among equal keys so the last one
    // can win.
    const auto by_key = [](const JsonMember& a, const JsonMember& b) { return a.key < b.key; };
    if (!std::is_sorted(members.begin(), members.end(), by_key)) {
        std::stable_sort(members.begin(), members.end(), by_key);
    }
    // Collapse runs of equal keys to their last member.
    std::size_t w = 0;
    for (std::size_t r = 0; r < members.size(); ++r) {
        if (r + 1 < members.size() && members[r + 1].key == members[r].key) {
            continue;
        }
        if (w != r) {
            members[w] = std::move(members[r]);
        }
        ++w;
    }
    members.resize(w);
    out.members_ = std::move(members);
    return out;
}

std::vector<JsonMember>::iterator JsonObject::lower_bound(std::string_view key) {
    return std::lower_bound(members_.begin(), members_.end(), key, key_less);
}

std::vector<JsonMember>::const_iterator JsonObject::lower_bound(std::string_view key) const {
    return std::lower_bound(members_.begin(), members_.end(), key, key_less);
}

const JsonValue* JsonObject::find(std::string_view key) const {
    const auto it = lower_bound(key);
    return it != members_.end() && it->key == key ? &it->value : nullptr;
}

JsonValue* JsonObject::find(std::string_view key) {
    const auto it = lower_bound(key);
    return it != members_.end() && it->key == key ? &it->value : nullptr;
}

void JsonObject::insert_or_assign(std::string key, JsonValue value) {
    const auto it = lower_bound(key);
    if (it != members_.end() && it->key == key) {
        it->value = std::move(value);
        return;
    }
    members_.insert(it, JsonMember{std::move(key), std::move(value)});
}

bool JsonObject::erase(std::string_view key) {
    const auto it = lower_bound(key);
    if (it == members_.end() || it->key != key) {
        return false;
    }
    members_.erase(it);
    return true;
}

bool JsonObject::operator==(const JsonObject& other) const { return members_ == other.members_; }

// Parsed trees hold millions of values; a larger value measurably slows
// parsing large documents (more memory to fault in on every parse).
static_assert(sizeof(JsonValue) <= 40);

JsonValue::JsonValue(JsonObject o) : kind_(Kind::Object) { new (&u_.o) JsonObject(std::move(o)); }

void JsonValue::destroy() noexcept {
    switch (kind_) {
        case Kind::String: u_.s.~basic_string(); break;
        case Kind::Array: u_.a.~vector(); break;
        case Kind::Object: u_.o.~JsonObject(); break;
        default: break;
    }
    kind_ = Kind::Null;
}

void JsonValue::construct_from(const JsonValue& other) {
    switch (other.kind_) {
        case Kind::String: new (&u_.s) std::string(other.u_.s); break;
        case Kind::Array: new (&u_.a) JsonArray(other.u_.a); break;
        case Kind::Object: new (&u_.o) JsonObject(other.u_.o); break;
        default: u_.u = other.u_.u; break;
    }
    kind_ = other.kind_;
}

void JsonValue::construct_from(JsonValue&& other) noexcept {
    switch (other.kind_) {
        case Kind::String: new (&u_.s) std::string(std::move(other.u_.s)); break;
        case Kind::Array: new (&u_.a) JsonArray(std::move(other.u_.a)); break;
        case Kind::Object: new (&u_.o) JsonObject(std::move(other.u_.o)); break;
        default: u_.u = other.u_.u; break;
    }
    kind_ = other.kind_;
}

JsonValue::JsonValue(const JsonValue& other) : offset_(other.offset_) { construct_from(other); }

JsonValue::JsonValue(JsonValue&& other) noexcept : offset_(other.offset_) { construct_from(std::move(other)); }

JsonValue& JsonValue::operator=(const JsonValue& other) {
    if (this != &other) {
        JsonValue copy(other);
        *this = std::move(copy);
    }
    return *this;
}

JsonValue& JsonValue::operator=(JsonValue&& other) noexcept {
    if (this != &other) {
        // The other may live inside this one (v = std::move(v.members()[0])):
        // take it out before letting go of what holds it.
        JsonValue taken(std::move(other));
        destroy();
        construct_from(std::move(taken));
        offset_ = taken.offset_;
    }
    return *this;
}

bool JsonValue::operator==(const JsonValue& other) const {
    if (kind_ != other.kind_) {
        return false;
    }
    switch (kind_) {
        case Kind::Null: return true;
        case Kind::Bool: return u_.b == other.u_.b;
        case Kind::Unsigned: return u_.u == other.u_.u;
        case Kind::Signed: return u_.i == other.u_.i;
        case Kind::Float: return u_.d == other.u_.d;
        case Kind::String: return u_.s == other.u_.s;
        case Kind::Array: return u_.a == other.u_.a;
        case Kind::Object: return u_.o == other.u_.o;
    }
    return false;
}

const JsonValue* JsonValue::find(std::string_view key) const {
    const auto* o = get_if<JsonObject>();
    return o != nullptr ? o->find(key) : nullptr;
}

std::string to_compact_json(const JsonValue& v) {
    std::string out;
    append_compact_json(out, v);
    return out;
}

std::ostream& operator<<(std::ostream& os, const JsonValue& v) { return os << to_compact_json(v); }

}  // namespace tarvine::models::persist
