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
