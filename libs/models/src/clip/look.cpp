#include "tarvine/models/look.hpp"

#include <array>

#include "tarvine/models/mask.hpp"

namespace tarvine::models {

namespace {

template <class E, std::size_t N>
std::optional<E> find_name(const std::array<std::string_view, N>& names, std::string_view name) {
    for (std::size_t i = 0; i < N; ++i) {
        if (names[i] == name) {
            return static_cast<E>(i);
        }
    }
    return std::nullopt;
}

constexpr std::array<std::string_view, 6> kMaskKinds = {"linear", "mirror", "circle",
                                                        "rectangle", "heart", "star"};
constexpr std::array<std::string_view, 3> kStabilize = {"recommended", "smooth", "max_smooth"};
constexpr std::array<std::string_view, 4> kAudioRoles = {"music", "sfx", "voiceover",
                                                         "extracted"};

bool is_zero_constant(const Param<float>& p) {
    const float* v = p.constant_value();
    return v != nullptr && *v == 0.0F;
}

}  // namespace

std::string_view file_name(MaskKind k) { return kMaskKinds[static_cast<std::size_t>(k)]; }
std::optional<MaskKind> mask_kind_from_file_name(std::string_view name) {
    return find_name<MaskKind>(kMaskKinds, name);
}

std::string_view file_name(StabilizeLevel l) { return kStabilize[static_cast<std::size_t>(l)]; }
std::optional<StabilizeLevel> stabilize_level_from_file_name(std::string_view name) {
    if (name == "rec") {
        return StabilizeLevel::Recommended;
    }
    return find_name<StabilizeLevel>(kStabilize, name);
}

std::string_view file_name(AudioRole r) { return kAudioRoles[static_cast<std::size_t>(r)]; }
std::optional<AudioRole> audio_role_from_file_name(std::string_view name) {
    return find_name<AudioRole>(kAudioRoles, name);
}

bool ColorAdjustments::is_default() const {
    for (const Param<float>* p :
         {&brightness, &contrast, &saturation, &exposure, &temperature, &tint, &hue, &highlights,
          &shadows, &sharpness, &vignette}) {
        if (!is_zero_constant(*p)) {
            return false;
        }
    }
    return true;
}

}  // namespace tarvine::models
