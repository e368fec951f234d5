#include "tarvine/models/template_bundle.hpp"

#include <archive.h>
#include <archive_entry.h>
#include <fmt/format.h>

#include <array>
#include <utility>

#include "tarvine/fs/staging_dir.hpp"
#include "tarvine/models/template_file.hpp"

namespace tarvine::models::templates {

namespace {

constexpr std::string_view kManifestName = "bundle.json";
constexpr std::string_view kTemplateName = "template.tarvinet";
constexpr std::string_view kMediaName = "media";
constexpr std::size_t kCopyBlock = 64 * 1024;

ModelError refused_path(std::string_view path) {
    return ModelError::invalid_project_file(fmt::format("bundle refused: unsafe entry path {}", path));
}

ModelError archive_failure(archive* a) {
    const char* text = archive_error_string(a);
    return ModelError::invalid_project_file(
        fmt::format("cannot read bundle: {}", text != nullptr ? text : "unknown archive error"));
}

// A tar reader over the bundle file. Only the tar format is enabled: a
// bundle is never compressed, and nothing else is worth the attack surface.
class ArchiveReader {
public:
    static std::expected<ArchiveReader, ModelError> open(const std::filesystem::path& path) {
        ArchiveReader r;
        r.a_ = archive_read_new();
        if (r.a_ == nullptr) {
            return std::unexpected(ModelError::invalid_project_file("cannot read bundle: out of memory"));
        }
        archive_read_support_format_tar(r.a_);
        if (archive_read_open_filename(r.a_, path.c_str(), 64 * 1024) != ARCHIVE_OK) {
            return std::unexpected(archive_failure(r.a_));
        }
        return r;
    }

    ArchiveReader(ArchiveReader&& o) noexcept : a_(std::exchange(o.a_, nullptr)) {}
    ArchiveReader& operator=(ArchiveReader&&) = delete;
    ~ArchiveReader() {
        if (a_ != nullptr) {
            archive_read_free(a_);
        }
    }

    // The next member, or null at the end of the archive.
    std::expected<archive_entry*, ModelError> next() {
        archive_entry* e = nullptr;
        const int rc = archive_read_next_header(a_, &e);
        if (rc == ARCHIVE_EOF) {
            return nullptr;
        }
        if (rc != ARCHIVE_OK && rc != ARCHIVE_WARN) {
            return std::unexpected(archive_failure(a_));
        }
        return e;
    }

    // Reads the current member's data block by block; `sink` takes each
    // block and may refuse it.
    template <class Sink>
    std::expected<void, ModelError> read_data(Sink&& sink) {
        std::array<char, kCopyBlock> buf;
        for (;;) {
            const la_ssize_t n = archive_read_data(a_, buf.data(), buf.size());
            if (n < 0) {
                return std::unexpected(archive_failure(a_));
            }
            if (n == 0) {
                return {};
            }
            if (auto r = sink(std::string_view(buf.data(), static_cast<std::size_t>(n))); !r) {
                return r;
            }
        }
    }

private:
    ArchiveReader() = default;
    archive* a_ = nullptr;
};

bool is_manifest(const std::optional<std::vector<std::string_view>>& components) {
    return components && components->size() == 1 && (*components)[0] == kManifestName;
}

// Checks a member and accounts for it; gives the accepted components.
struct MemberCheck {
    const BundleLimits& limits;
    std::uint64_t entries = 0;
    std::uint64_t declared_bytes = 0;

    std::expected<std::vector<std::string_view>, ModelError> check(archive_entry* e) {
        if (++entries > limits.max_entries) {
            return std::unexpected(ModelError::invalid_project_file(
                fmt::format("bundle refused: more than {} entries", limits.max_entries)));
        }
        const char* raw = archive_entry_pathname(e);
        const std::string_view path = raw != nullptr ? raw : "";
        auto components = accepted_entry_path(path);
        if (!components) {
            return std::unexpected(refused_path(path));
        }
        // A hard link is stored with a regular file's type, so it is
        // recognised by its target before the type is looked at.
        if (archive_entry_hardlink(e) != nullptr) {
            return std::unexpected(refused_path(path));
        }
        const auto type = archive_entry_filetype(e);
        if (type != AE_IFDIR && type != AE_IFREG) {
            return std::unexpected(refused_path(path));
        }
        if (type == AE_IFREG && archive_entry_size_is_set(e) != 0) {
            const la_int64_t size = archive_entry_size(e);
            if (size < 0) {
                return std::unexpected(refused_path(path));
            }
            declared_bytes += static_cast<std::uint64_t>(size);
            if (declared_bytes > limits.max_unpacked_bytes) {
                return std::unexpected(too_large());
            }
        }
        return std::move(*components);
    }

    ModelError too_large() const {
        return ModelError::invalid_project_file(fmt::format(
            "bundle refused: unpacked size exceeds the limit of {} bytes", limits.max_unpacked_bytes));
    }
};

std::expected<std::string, ModelError> read_manifest_bytes(ArchiveReader& reader, archive_entry* e,
                                                           const BundleLimits& limits) {
    const auto too_big = [&] {
        return ModelError::invalid_project_file(fmt::format(
            "bundle refused: bundle.json is larger than {} bytes", limits.max_manifest_bytes));
    };
    if (archive_entry_size_is_set(e) != 0 &&
        static_cast<std::uint64_t>(archive_entry_size(e)) > limits.max_manifest_bytes) {
        return std::unexpected(too_big());
    }
    std::string bytes;
    auto r = reader.read_data([&](std::string_view block) -> std::expected<void, ModelError> {
        if (bytes.size() + block.size() > limits.max_manifest_bytes) {
            return std::unexpected(too_big());
        }
        bytes.append(block);
        return {};
    });
    if (!r) {
        return std::unexpected(r.error());
    }
    return bytes;
}

// The first pass: the manifest, and every member checked before anything
// touches the disk. A member problem is reported only after the manifest
// has passed its gates.
struct Scan {
    std::optional<std::string> manifest;
    std::optional<ModelError> problem;
};

std::expected<Scan, ModelError> scan_bundle(const std::filesystem::path& bundle,
                                            const BundleLimits& limits, bool whole) {
    auto reader = ArchiveReader::open(bundle);
    if (!reader) {
        return std::unexpected(reader.error());
    }
    Scan scan;
    MemberCheck check{limits};
    for (;;) {
        auto e = reader->next();
        if (!e) {
            if (!scan.manifest) {
                return std::unexpected(e.error());
            }
            scan.problem = e.error();
            return scan;
        }
        if (*e == nullptr) {
            return scan;
        }
        if (whole && !scan.problem) {
            if (auto c = check.check(*e); !c) {
                scan.problem = c.error();
            }
        }
        if (!scan.manifest) {
            const char* raw = archive_entry_pathname(*e);
            if (raw != nullptr && is_manifest(accepted_entry_path(raw))) {
                auto bytes = read_manifest_bytes(*reader, *e, limits);
                if (!bytes) {
                    return std::unexpected(bytes.error());
                }
                scan.manifest = std::move(*bytes);
                if (!whole) {
                    return scan;
                }
            }
        }
        if (scan.manifest && scan.problem) {
            return scan;
        }
    }
}

std::expected<BundleManifest, ModelError> manifest_from(const Scan& scan) {
    if (!scan.manifest) {
        return std::unexpected(
            ModelError::invalid_project_file("not a template bundle: no bundle.json"));
    }
    auto m = parse_bundle_manifest(*scan.manifest);
    if (!m) {
        return std::unexpected(ModelError::invalid_project_file("bad bundle manifest: " + m.error()));
    }
    return std::move(*m);
}

std::expected<void, ModelError> write_block(int fd, std::string_view data, std::string_view path) {
    if (auto r = fs::write_all(fs::system_file_system(), fd, std::as_bytes(std::span(data.data(), data.size())));
        !r) {
        return std::unexpected(ModelError::invalid_project_file(fmt::format("cannot write {}: {}", path, r.error().message)));
    }
    return {};
}

// The second pass: every member checked again (the file may have changed
// since the first) and unpacked into the staging tree.
std::expected<void, ModelError> unpack_members(const std::filesystem::path& bundle,
                                               fs::StagingDir& tree, const BundleLimits& limits) {
    auto reader = ArchiveReader::open(bundle);
    if (!reader) {
        return std::unexpected(reader.error());
    }
    MemberCheck check{limits};
    std::uint64_t written = 0;
    for (;;) {
        auto e = reader->next();
        if (!e) {
            return std::unexpected(e.error());
        }
        if (*e == nullptr) {
            return {};
        }
        auto components = check.check(*e);
        if (!components) {
            return std::unexpected(components.error());
        }
        const std::string_view path = archive_entry_pathname(*e);
        if (archive_entry_filetype(*e) == AE_IFDIR) {
            if (auto r = tree.make_directory(*components); !r) {
                return std::unexpected(ModelError::invalid_project_file(r.error().message));
            }
            continue;
        }
        auto file = tree.create_file(*components);
        if (!file) {
            return std::unexpected(ModelError::invalid_project_file(file.error().message));
        }
        // The declared sizes were checked, but the bytes are counted too:
        // the cap holds whatever the headers claim.
        auto copied = reader->read_data([&](std::string_view block) -> std::expected<void, ModelError> {
            written += block.size();
            if (written > limits.max_unpacked_bytes) {
                return std::unexpected(check.too_large());
            }
            return write_block(file->get(), block, path);
        });
        if (!copied) {
            return std::unexpected(copied.error());
        }
    }
}

}  // namespace

std::optional<std::vector<std::string_view>> accepted_entry_path(std::string_view path) {
    if (path.empty() || path.front() == '/') {
        return std::nullopt;
    }
    std::vector<std::string_view> components;
    bool first = true;
    while (!path.empty()) {
        const std::size_t slash = path.find('/');
        const std::string_view c = path.substr(0, slash);
        path = slash == std::string_view::npos ? std::string_view{} : path.substr(slash + 1);
        if (c.empty()) {
            continue;
        }
        // An inner "." names the folder it stands in; a leading one is kept
        // as a component of its own, which no accepted path has.
        if (c == "." && !first) {
            continue;
        }
        first = false;
        components.push_back(c);
    }
    if (components.empty()) {
        return std::nullopt;
    }
    if (components.size() == 1 && (components[0] == kManifestName || components[0] == kTemplateName)) {
        return components;
    }
    if (components[0] != kMediaName) {
        return std::nullopt;
    }
    for (std::size_t i = 1; i < components.size(); ++i) {
        if (components[i].front() == '.') {
            return std::nullopt;
        }
    }
    return components;
}

std::optional<std::filesystem::path> bundle_media_path(const std::filesystem::path& path) {
    if (path.is_absolute() || path.has_root_path()) {
        return std::nullopt;
    }
    const std::filesystem::path norm = path.lexically_normal();
    auto it = norm.begin();
    if (it == norm.end() || *it != kMediaName) {
        return std::nullopt;
    }
    std::size_t below = 0;
    for (++it; it != norm.end(); ++it) {
        if (*it == ".." || it->empty()) {
            return std::nullopt;
        }
        ++below;
    }
    if (below == 0) {
        return std::nullopt;
    }
    return norm;
}

std::expected<BundleManifest, ModelError> read_bundle_manifest(const std::filesystem::path& bundle,
                                                               const BundleLimits& limits) {
    auto scan = scan_bundle(bundle, limits, false);
    if (!scan) {
        return std::unexpected(scan.error());
    }
    return manifest_from(*scan);
}

std::expected<std::filesystem::path, ModelError> unpack_bundle(const std::filesystem::path& bundle,
                                                               const std::filesystem::path& destination,
                                                               const BundleFinish& finish,
                                                               const BundleLimits& limits) {
    auto scan = scan_bundle(bundle, limits, true);
    if (!scan) {
        return std::unexpected(scan.error());
    }
    auto manifest = manifest_from(*scan);
    if (!manifest) {
        return std::unexpected(manifest.error());
    }
    if (manifest->format_version > kBundleFormatVersion) {
        return std::unexpected(ModelError::invalid_project_file(
            fmt::format("bundle format v{} is newer than this build supports (v{})",
                        manifest->format_version, kBundleFormatVersion)));
    }
    if (manifest->min_schema_version > kBundleSchemaVersion) {
        return std::unexpected(ModelError::invalid_project_file(
            fmt::format("template requires a newer Tarvine (schema v{}, this build supports v{})",
                        manifest->min_schema_version, kBundleSchemaVersion)));
    }
    if (scan->problem) {
        return std::unexpected(*scan->problem);
    }

    std::error_code ec;
    std::filesystem::path dest = std::filesystem::absolute(destination, ec).lexically_normal();
    if (ec) {
        return std::unexpected(ModelError::invalid_project_file(
            fmt::format("cannot resolve {}: {}", destination.string(), ec.message())));
    }
    if (!dest.has_filename()) {
        dest = dest.parent_path();
    }
    if (!dest.has_filename() || dest.filename() == "." || dest.filename() == ".." ||
        dest == dest.root_path()) {
        return std::unexpected(ModelError::invalid_project_file(
            fmt::format("bundle destination {} has no folder name", destination.string())));
    }

    auto tree = fs::StagingDir::create(dest, "bundle destination");
    if (!tree) {
        return std::unexpected(ModelError::invalid_project_file(tree.error().message));
    }
    if (auto r = unpack_members(bundle, *tree, limits); !r) {
        return std::unexpected(r.error());
    }
    if (finish) {
        if (auto r = finish(tree->path(), dest); !r) {
            return std::unexpected(r.error());
        }
    }
    if (auto r = tree->publish(); !r) {
        return std::unexpected(ModelError::invalid_project_file(r.error().message));
    }
    return dest;
}

std::expected<Template, ModelError> import_bundle(const std::filesystem::path& bundle,
                                                 const std::filesystem::path& destination,
                                                 const BundleLimits& limits) {
    std::optional<Template> installed;
    auto finish = [&](const std::filesystem::path& staging,
                      const std::filesystem::path& dest) -> std::expected<void, ModelError> {
        const std::filesystem::path document = staging / kTemplateName;
        auto t = from_json(document);
        if (!t) {
            return std::unexpected(t.error());
        }
        for (auto& [id, media] : t->project.media) {
            if (media.path.is_absolute()) {
                continue;
            }
            // A relative path is the bundle's own file; it may not climb out
            // of the media folder to name something else of the user's.
            auto inside = bundle_media_path(media.path);
            if (!inside) {
                return std::unexpected(ModelError::invalid_project_file(fmt::format(
                    "bundle refused: media path {} leaves the bundle's media folder", media.path.string())));
            }
            media.path = dest / *inside;
        }
        if (auto w = to_json(*t, document); !w) {
            return std::unexpected(ModelError::invalid_project_file(w.error().message));
        }
        installed = std::move(*t);
        return {};
    };
    auto r = unpack_bundle(bundle, destination, finish, limits);
    if (!r) {
        return std::unexpected(r.error());
    }
    return std::move(*installed);
}

}  // namespace tarvine::models::templates
