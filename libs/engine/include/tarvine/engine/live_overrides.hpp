#pragma once

#include <optional>

#include "tarvine/engine/render_types.hpp"
#include "tarvine/models/generator.hpp"
#include "tarvine/models/ids.hpp"
#include "tarvine/models/layer_styles.hpp"
#include "tarvine/models/look.hpp"

namespace tarvine::engine {

// Values the preview shows for one clip in place of the clip's own while the
// user adjusts a control; none of them is part of the project.
struct TransformOverride {
    models::ClipId clip;
    TransformSample transform;
    bool operator==(const TransformOverride&) const = default;
};

struct LookOverride {
    models::ClipId clip;
    std::optional<models::Filter> filter;  // none draws the clip without a filter
    models::ColorAdjustments adjust;
    bool operator==(const LookOverride&) const = default;
};

struct StylesOverride {
    models::ClipId clip;
    models::LayerStyles styles;
    bool operator==(const StylesOverride&) const = default;
};

struct GeneratorOverride {
    models::ClipId clip;
    models::Generator generator;
    bool operator==(const GeneratorOverride&) const = default;
};

// The read-only view of the overrides handed to the renderer with a render
// call. A clip id is meaningful only when the pointer beside it is set; the
// pointers borrow from the engine for the duration of the call.
struct LiveOverrides {
    std::optional<TransformOverride> transform;

    models::ClipId generator_clip;
    const models::Generator* generator = nullptr;

    models::ClipId look_clip;
    const models::Filter* look_filter = nullptr;           // null: no filter (or no look override)
    const models::ColorAdjustments* look_adjust = nullptr;  // null exactly when no look override

    models::ClipId styles_clip;
    const models::LayerStyles* styles = nullptr;
};

}  // namespace tarvine::engine
