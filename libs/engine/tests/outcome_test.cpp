#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "tarvine/engine/engine_error.hpp"
#include "tarvine/engine/outcome.hpp"

using namespace tarvine::engine;
using namespace tarvine::models;

TEST(Outcome, TextForms) {
    struct Case {
        ApplyOutcome outcome;
        std::string text;
    };
    const std::vector<Case> cases = {
        {outcome::Edited{change::Created{ClipId{7}}}, "Edited(Created(ClipId(7)))"},
        {outcome::Edited{change::CreatedTrack{TrackId{2}}}, "Edited(CreatedTrack(TrackId(2)))"},
        {outcome::Edited{change::Updated{ClipId{3}}}, "Edited(Updated(ClipId(3)))"},
        {outcome::Edited{change::Removed{ClipId{12}}}, "Edited(Removed(ClipId(12)))"},
        {outcome::Edited{change::RemovedTrack{TrackId{5}}}, "Edited(RemovedTrack(TrackId(5)))"},
        {outcome::Edited{change::ShiftedTrack{TrackId{6}}}, "Edited(ShiftedTrack(TrackId(6)))"},
        {outcome::Edited{change::UpdatedTrack{TrackId{8}}}, "Edited(UpdatedTrack(TrackId(8)))"},
        {outcome::Edited{change::CreatedMarker{MarkerId{1}}}, "Edited(CreatedMarker(MarkerId(1)))"},
        {outcome::Edited{change::UpdatedMarker{MarkerId{2}}}, "Edited(UpdatedMarker(MarkerId(2)))"},
        {outcome::Edited{change::RemovedMarker{MarkerId{3}}}, "Edited(RemovedMarker(MarkerId(3)))"},
        {outcome::Edited{change::UpdatedCanvas{}}, "Edited(UpdatedCanvas)"},
        {outcome::Edited{change::UpdatedProject{}}, "Edited(UpdatedProject)"},
        {outcome::Imported{MediaId{4}}, "Imported { media: MediaId(4) }"},
        {outcome::RemovedMedia{MediaId{3}}, "RemovedMedia { media: MediaId(3) }"},
        {outcome::Saved{}, "Saved"},
        {outcome::Opened{}, "Opened"},
        {outcome::Loaded{}, "Loaded"},
        {outcome::Relinked{MediaId{9}}, "Relinked { media: MediaId(9) }"},
        {outcome::Exported{240}, "Exported { frames: 240 }"},
        {outcome::SavedTemplate{}, "SavedTemplate"},
        {outcome::AppliedTemplate{}, "AppliedTemplate"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(debug_string(c.outcome), c.text);
    }
    EXPECT_EQ(debug_string(ProjectChange{change::UpdatedCanvas{}}), "UpdatedCanvas");
}

TEST(EngineErrorText, EachVariantHasItsDisplayText) {
    struct Case {
        EngineError error;
        std::string text;
    };
    const std::vector<Case> cases = {
        {ModelError{model_error::UnknownClip{ClipId{4}}}, "unknown clip: ClipId#4"},
        {engine_error::Time{tarvine::core::TimeError{tarvine::core::TimeError::Overflow{}}},
         "time arithmetic overflow"},
        {RenderError{RenderError::MediaNotInPool{MediaId{7}}},
         "media MediaId(7) is not in the project media pool"},
        {RenderError{RenderError::Compositor{"lost device"}}, "compositor error: lost device"},
        {RenderError{RenderError::ExportCancelled{}}, "export cancelled"},
        {engine_error::Media{tarvine::core::MediaError{tarvine::core::MediaError::Kind::Decode, "bad"}},
         "decode failed: bad"},
        {EngineError::io("No such file or directory"), "No such file or directory"},
        {engine_error::Import{"x"}, "import failed: x"},
        {engine_error::Export{"export is handled by Engine::apply, not dispatch"},
         "export: export is handled by Engine::apply, not dispatch"},
        {engine_error::MediaNotFound{"/a.mp4"}, "media file not found: /a.mp4"},
        {EngineError::unsupported("y"), "unsupported on this build: y"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(c.error.message(), c.text);
    }
}
