#include "opener/opener.hpp"

#include <QtCore/QProcess>
#include <QtCore/QString>
#include <QtCore/QStringList>
#include <QtCore/QUrl>

#include "tarvine/fs/utf8.hpp"
#include <QtDBus/QDBusConnection>
#include <QtDBus/QDBusMessage>

#include <cstdint>
#include <optional>
#include <system_error>

namespace tarvine::desktop::opener {

namespace {

constexpr int kShowItemsTimeoutMs = 2000;

// The next Unicode scalar value of UTF-8 text, or none for a byte that does
// not start a well-formed sequence (that byte alone is then skipped).
std::optional<char32_t> next_char(std::string_view s, std::size_t& i) {
    const auto b = [&](std::size_t k) { return static_cast<unsigned char>(s[k]); };
    const unsigned char c = b(i);
    std::size_t n = 0;
    char32_t cp = 0;
    if (c < 0x80) {
        ++i;
        return c;
    } else if (c >= 0xC2 && c <= 0xDF) {
        n = 1;
        cp = c & 0x1F;
    } else if (c >= 0xE0 && c <= 0xEF) {
        n = 2;
        cp = c & 0x0F;
    } else if (c >= 0xF0 && c <= 0xF4) {
        n = 3;
        cp = c & 0x07;
    } else {
        ++i;
        return std::nullopt;
    }
    for (std::size_t k = 1; k <= n; ++k) {
        if (i + k >= s.size() || (b(i + k) & 0xC0) != 0x80) {
            ++i;
            return std::nullopt;
        }
        cp = (cp << 6) | (b(i + k) & 0x3F);
    }
    // Overlong forms, surrogates and values past U+10FFFF are not UTF-8.
    const char32_t min = n == 1 ? 0x80 : n == 2 ? 0x800 : 0x10000;
    if (cp < min || (cp >= 0xD800 && cp <= 0xDFFF) || cp > 0x10FFFF) {
        ++i;
        return std::nullopt;
    }
    i += n + 1;
    return cp;
}

// The space characters an address may not hold after its scheme.
bool is_space(char32_t c) {
    return c == 0x20 || c == 0xA0 || c == 0x1680 || (c >= 0x2000 && c <= 0x200A) || c == 0x2028 ||
           c == 0x2029 || c == 0x202F || c == 0x205F || c == 0x3000;
}


bool is_control(char32_t c) { return c < 32 || (c >= 127 && c <= 159); }

struct Char {
    std::size_t start;
    std::size_t end;
    std::optional<char32_t> value;  // none for a byte that is not UTF-8
};

std::vector<Char> chars_of(std::string_view s) {
    std::vector<Char> out;
    for (std::size_t i = 0; i < s.size();) {
        const std::size_t start = i;
        const auto c = next_char(s, i);
        out.push_back({start, i, c});
    }
    return out;
}

bool ascii_iequals(std::string_view a, std::string_view b) {
    if (a.size() != b.size()) return false;
    for (std::size_t i = 0; i < a.size(); ++i) {
        const auto lower = [](char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c; };
        if (lower(a[i]) != lower(b[i])) return false;
    }
    return true;
}

QString q(const std::string& s) { return QString::fromUtf8(s.data(), static_cast<qsizetype>(s.size())); }

bool dbus_show_items(const std::string& uri) {
    QDBusConnection bus = QDBusConnection::sessionBus();
    if (!bus.isConnected()) return false;
    QDBusMessage call = QDBusMessage::createMethodCall(
        QStringLiteral("org.freedesktop.FileManager1"), QStringLiteral("/org/freedesktop/FileManager1"),
        QStringLiteral("org.freedesktop.FileManager1"), QStringLiteral("ShowItems"));
    call << QStringList{q(uri)} << QString();
    const QDBusMessage reply = bus.call(call, QDBus::Block, kShowItemsTimeoutMs);
    return reply.type() == QDBusMessage::ReplyMessage;
}

std::string file_uri(const std::filesystem::path& path) {
    return QUrl::fromLocalFile(q(path.string())).toString(QUrl::FullyEncoded).toStdString();
}

}  // namespace

const Ports& system_ports() {
    static const Ports ports{launch, dbus_show_items};
    return ports;
}

std::expected<void, std::string> validate_path(const std::filesystem::path& path) {
    if (!path.native().starts_with('/')) {
        return std::unexpected(std::string("external path must be absolute"));
    }
    std::error_code ec;
    const auto status = std::filesystem::status(path, ec);
    if (ec || !std::filesystem::exists(status)) {
        return std::unexpected(std::string("external path does not exist"));
    }
    return {};
}

std::expected<void, std::string> reveal_path(const std::filesystem::path& path, const Ports& ports) {
    if (auto ok = validate_path(path); !ok) return ok;
    if (ports.show_items(file_uri(path))) return {};
    // Without a file manager on the bus the folder opens without a selection.
    std::filesystem::path parent = path.parent_path();
    if (parent.empty()) parent = "/";
    return ports.launch(std::string(kOpenerProgram), {parent.string()});
}

std::expected<ExternalTarget, std::string> parse_external_target(std::string_view text) {
    const std::vector<Char> all = chars_of(text);
    std::size_t first = 0;
    std::size_t last = all.size();
    while (first < last && all[first].value && fs::utf8::is_white_space(*all[first].value)) ++first;
    while (last > first && all[last - 1].value && fs::utf8::is_white_space(*all[last - 1].value)) --last;
    if (first == last) return std::unexpected(std::string("external target must not be empty"));
    if (last - first > kMaxTargetChars) return std::unexpected(std::string("external target is too long"));
    for (std::size_t k = first; k < last; ++k) {
        if (!all[k].value || is_control(*all[k].value)) {
            return std::unexpected(std::string("external target contains control characters"));
        }
    }
    const std::string_view trimmed = text.substr(all[first].start, all[last - 1].end - all[first].start);

    const std::size_t separator = trimmed.find("://");
    if (separator == std::string_view::npos) {
        const std::filesystem::path path{std::string(trimmed)};
        if (auto ok = validate_path(path); !ok) return std::unexpected(ok.error());
        return Path{path};
    }
    const std::string_view scheme = trimmed.substr(0, separator);
    if (!ascii_iequals(scheme, "http") && !ascii_iequals(scheme, "https")) {
        return std::unexpected(std::string("external URLs must use http or https"));
    }
    const std::string_view rest = trimmed.substr(separator + 3);
    if (rest.empty()) return std::unexpected(std::string("external URL is malformed"));
    for (const Char& c : chars_of(rest)) {
        if (is_space(*c.value)) return std::unexpected(std::string("external URL is malformed"));
    }
    return Url{std::string(trimmed)};
}

std::expected<void, std::string> open_external(const ExternalTarget& target, const Ports& ports) {
    if (const Url* url = std::get_if<Url>(&target)) {
        return ports.launch(std::string(kOpenerProgram), {url->text});
    }
    const Path& path = std::get<Path>(target);
    if (auto ok = validate_path(path.path); !ok) return ok;
    return ports.launch(std::string(kOpenerProgram), {path.path.string()});
}

std::expected<void, std::string> launch(const std::string& program, const std::vector<std::string>& arguments) {
    QStringList args;
    args.reserve(static_cast<qsizetype>(arguments.size()));
    for (const std::string& a : arguments) args.push_back(q(a));
    QProcess process;
    process.setProgram(q(program));
    process.setArguments(args);
    // Detached: Qt starts it through an intermediate child that it reaps at
    // once, so nothing is left to wait for and no shell sees the arguments.
    if (!process.startDetached()) {
        return std::unexpected("could not launch the system opener: " + process.errorString().toStdString());
    }
    return {};
}

}  // namespace tarvine::desktop::opener
