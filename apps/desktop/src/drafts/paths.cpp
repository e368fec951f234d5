#include "drafts/paths.hpp"

#include <string>

namespace tarvine::desktop::drafts {

namespace {

enum class Kind { Root, CurDir, ParentDir, Normal };

struct Component {
    Kind kind = Kind::Normal;
    std::string_view text;
    std::size_t start = 0;
};

// Walks a path's components from the front without allocating.
class Components {
public:
    explicit Components(std::string_view s) : s_(s) {}

    std::optional<Component> next() {
        if (!started_) {
            started_ = true;
            if (!s_.empty() && s_.front() == '/') {
                absolute_ = true;
                while (pos_ < s_.size() && s_[pos_] == '/') ++pos_;
                return Component{Kind::Root, s_.substr(0, 1), 0};
            }
        }
        for (;;) {
            while (pos_ < s_.size() && s_[pos_] == '/') ++pos_;
            if (pos_ >= s_.size()) return std::nullopt;
            const std::size_t start = pos_;
            while (pos_ < s_.size() && s_[pos_] != '/') ++pos_;
            const std::string_view text = s_.substr(start, pos_ - start);
            const bool first = !seen_any_;
            seen_any_ = true;
            if (text == ".") {
                // Only a leading "." of a relative path is kept.
                if (first && !absolute_) return Component{Kind::CurDir, text, start};
                continue;
            }
            if (text == "..") return Component{Kind::ParentDir, text, start};
            return Component{Kind::Normal, text, start};
        }
    }

private:
    std::string_view s_;
    std::size_t pos_ = 0;
    bool started_ = false;
    bool absolute_ = false;
    bool seen_any_ = false;
};

int compare_component(const Component& a, const Component& b) {
    if (a.kind != b.kind) return a.kind < b.kind ? -1 : 1;
    const int c = a.text.compare(b.text);
    return c < 0 ? -1 : (c > 0 ? 1 : 0);
}

std::optional<Component> last_component(std::string_view s) {
    Components it(s);
    std::optional<Component> last;
    while (auto c = it.next()) last = c;
    return last;
}

}  // namespace

int compare_paths(const std::filesystem::path& a, const std::filesystem::path& b) {
    Components ia(a.native());
    Components ib(b.native());
    for (;;) {
        auto ca = ia.next();
        auto cb = ib.next();
        if (!ca && !cb) return 0;
        if (!ca) return -1;
        if (!cb) return 1;
        if (const int c = compare_component(*ca, *cb); c != 0) return c;
    }
}

bool paths_equal(const std::filesystem::path& a, const std::filesystem::path& b) {
    if (a.native() == b.native()) return true;
    return compare_paths(a, b) == 0;
}

std::optional<std::string_view> file_name(const std::filesystem::path& p) {
    const auto last = last_component(p.native());
    if (!last || last->kind != Kind::Normal) return std::nullopt;
    return last->text;
}

std::optional<std::filesystem::path> parent(const std::filesystem::path& p) {
    const std::string& s = p.native();
    const auto last = last_component(s);
    if (!last || last->kind == Kind::Root) return std::nullopt;
    std::size_t end = last->start;
    while (end > 1 && s[end - 1] == '/') --end;
    return std::filesystem::path(s.substr(0, end));
}

bool parent_equals(const std::filesystem::path& p, const std::filesystem::path& dir) {
    const auto up = parent(p);
    return up && paths_equal(*up, dir);
}

}  // namespace tarvine::desktop::drafts
