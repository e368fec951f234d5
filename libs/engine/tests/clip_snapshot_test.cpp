#include <gtest/gtest.h>

#include "support.hpp"
#include "tarvine/engine/clip_snapshot.hpp"
#include "tarvine/engine/link_assignments.hpp"

using namespace tarvine::engine;
using namespace tarvine::engine::test;
using namespace tarvine;
using models::ClipId;
using models::LinkId;

namespace {

struct ClipFixture : ::testing::Test {
    models::Project project = empty_project();
    models::TrackId track = add_track(project, models::TrackKind::Video);
    ClipId a = add_media_clip(project, track, 0, 24);
    ClipId b = add_media_clip(project, track, 24, 24);
    std::optional<std::filesystem::path> binding;
    History history{10};
    EditContext ctx{project, binding, history};

    // Stands in for one model edit of a clip: several properties at once.
    static auto blend(ClipId id, models::BlendMode mode) {
        return [id, mode](models::Project& p) -> std::expected<void, models::ModelError> {
            models::Clip* c = p.clip(id);
            c->blend_mode = mode;
            c->flip_h = !c->flip_h;
            return {};
        };
    }
};

}  // namespace

TEST_F(ClipFixture, SnapshotEditUndoesAndRedoesWholeClips) {
    const models::Project before = project;
    auto undo = action::edit_with_snapshot(ctx, a, blend(a, models::BlendMode::Multiply));
    ASSERT_TRUE(undo.has_value());
    const models::Project after = project;
    EXPECT_EQ(project.clip(a)->blend_mode, models::BlendMode::Multiply);

    auto redo = run_entry(std::move(*undo), ctx);
    ASSERT_TRUE(redo.has_value());
    EXPECT_EQ(project, before);
    auto undo2 = run_entry(std::move(*redo), ctx);
    ASSERT_TRUE(undo2.has_value());
    EXPECT_EQ(project, after);
    ASSERT_TRUE(run_entry(std::move(*undo2), ctx).has_value());
    EXPECT_EQ(project, before);
}

TEST_F(ClipFixture, TwoEditsUndoneInReverse) {
    const models::Project before = project;
    auto first = action::edit_with_snapshot(ctx, a, blend(a, models::BlendMode::Screen));
    const models::Project middle = project;
    auto second = action::edit_with_snapshot(ctx, a, blend(a, models::BlendMode::Overlay));
    ASSERT_TRUE(first && second);
    ASSERT_TRUE(run_entry(std::move(*second), ctx).has_value());
    EXPECT_EQ(project, middle);
    ASSERT_TRUE(run_entry(std::move(*first), ctx).has_value());
    EXPECT_EQ(project, before);
}

TEST_F(ClipFixture, MissingClipOrRefusedEditRecordsNothing) {
    const models::Project before = project;
    auto missing = action::edit_with_snapshot(ctx, ClipId{77}, blend(a, models::BlendMode::Screen));
    ASSERT_FALSE(missing.has_value());
    EXPECT_EQ(missing.error().message(), "unknown clip: ClipId#77");

    auto refused = action::edit_with_snapshot(
        ctx, a, [](models::Project&) -> std::expected<void, models::ModelError> {
            return std::unexpected(models::ModelError::invalid_parameter("intensity = 2 out of range [0, 1]"));
        });
    ASSERT_FALSE(refused.has_value());
    EXPECT_EQ(refused.error().message(), "invalid parameter: intensity = 2 out of range [0, 1]");
    EXPECT_EQ(project, before);
}

TEST_F(ClipFixture, RestoringARemovedClipFailsAndChangesNothing) {
    auto undo = action::edit_with_snapshot(ctx, a, blend(a, models::BlendMode::Screen));
    ASSERT_TRUE(undo.has_value());
    (void)project.timeline.take_clip(a);
    const models::Project before = project;
    auto result = run_entry(std::move(*undo), ctx);
    ASSERT_FALSE(result.has_value());
    EXPECT_EQ(result.error().message(), "unknown clip: ClipId#1");
    EXPECT_EQ(project, before);
}

TEST_F(ClipFixture, LinkAssignmentsReverseThemselves) {
    auto entry = std::make_unique<LinkAssignmentsEntry>(
        std::vector<LinkAssignment>{{a, LinkId{5}}, {b, LinkId{5}}});
    auto unlink = action::apply_link_assignments(std::move(entry), ctx);
    ASSERT_TRUE(unlink.has_value());
    EXPECT_EQ(project.clip(a)->link, LinkId{5});
    EXPECT_EQ(project.clip(b)->link, LinkId{5});
    EXPECT_EQ((*unlink)->assignments(),
              (std::vector<LinkAssignment>{{a, std::nullopt}, {b, std::nullopt}}));

    auto relink = run_entry(std::move(*unlink), ctx);
    ASSERT_TRUE(relink.has_value());
    EXPECT_FALSE(project.clip(a)->link);
    EXPECT_FALSE(project.clip(b)->link);
    ASSERT_TRUE(run_entry(std::move(*relink), ctx).has_value());
    EXPECT_EQ(project.clip(a)->link, LinkId{5});

    // Same values: succeeds and yields the same values.
    auto same = action::apply_link_assignments(
        std::make_unique<LinkAssignmentsEntry>(std::vector<LinkAssignment>{{a, LinkId{5}}}), ctx);
    ASSERT_TRUE(same.has_value());
    EXPECT_EQ((*same)->assignments(), (std::vector<LinkAssignment>{{a, LinkId{5}}}));

    // Empty: changes nothing, yields an empty entry.
    auto empty = action::apply_link_assignments(std::make_unique<LinkAssignmentsEntry>(
                                                    std::vector<LinkAssignment>{}),
                                                ctx);
    ASSERT_TRUE(empty.has_value());
    EXPECT_TRUE((*empty)->assignments().empty());
}

TEST_F(ClipFixture, LinkAssignmentsNamingAMissingClipChangeNothing) {
    const models::Project before = project;
    auto result = action::apply_link_assignments(
        std::make_unique<LinkAssignmentsEntry>(std::vector<LinkAssignment>{
            {a, LinkId{1}}, {ClipId{40}, LinkId{1}}, {ClipId{41}, LinkId{1}}, {b, LinkId{1}}}),
        ctx);
    ASSERT_FALSE(result.has_value());
    EXPECT_EQ(result.error().message(), "unknown clip: ClipId#40");
    EXPECT_EQ(project, before);
}
