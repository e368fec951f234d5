// Long random sequences of timeline, marker, transition and parameter edits,
// valid and invalid, with the model's invariants checked after every step.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <random>
#include <set>

#include "tarvine/models/catalog.hpp"
#include "tarvine/models/project.hpp"
#include "tarvine/models/validators.hpp"

namespace tarvine::models {
namespace {

using core::Rational;
using core::RationalTime;
using core::TimeRange;

constexpr Rational kRate{24, 1};

int class_of(const Timeline& tl, TrackId id) {
    const Track* t = tl.track(id);
    if (t->kind == TrackKind::Audio) return 0;
    if (t->main) return 1;
    return t->kind == TrackKind::Text ? 3 : 2;
}

template <class T>
bool finite_value(const T& v) {
    if constexpr (std::is_same_v<T, float>) {
        return std::isfinite(v);
    } else if constexpr (std::is_same_v<T, Rgba>) {
        return true;
    } else if constexpr (std::is_same_v<T, CropRect>) {
        return std::isfinite(v.x) && std::isfinite(v.y) && std::isfinite(v.w) &&
               std::isfinite(v.h);
    } else {
        return std::isfinite(v.x) && std::isfinite(v.y);
    }
}

template <class T>
bool finite_param(const Param<T>& p) {
    if (const T* c = p.constant_value()) return finite_value(*c);
    for (const auto& k : *p.keyframes()) {
        if (!finite_value(k.value)) return false;
    }
    return !p.keyframes()->empty();
}

void check_invariants(const Project& p) {
    const Timeline& tl = p.timeline;
    // order lists every track once.
    std::set<TrackId> in_order(tl.order.begin(), tl.order.end());
    ASSERT_EQ(in_order.size(), tl.order.size()) << "duplicate id in order";
    ASSERT_EQ(in_order.size(), tl.tracks.size());
    for (const auto& [id, t] : tl.tracks) {
        ASSERT_TRUE(in_order.contains(id));
        ASSERT_EQ(t.id, id);
    }
    // Exactly one main Video track when any Video track exists.
    int videos = 0;
    int mains = 0;
    for (const auto& [id, t] : tl.tracks) {
        videos += t.kind == TrackKind::Video ? 1 : 0;
        if (t.main) {
            ++mains;
            ASSERT_EQ(t.kind, TrackKind::Video);
        }
    }
    ASSERT_EQ(mains, videos > 0 ? 1 : 0);
    // Ordering rule.
    for (std::size_t i = 1; i < tl.order.size(); ++i) {
        ASSERT_LE(class_of(tl, tl.order[i - 1]), class_of(tl, tl.order[i]));
    }
    // clip_index matches the tracks' clips.
    std::size_t clips = 0;
    for (const auto& [tid, t] : tl.tracks) {
        for (const auto& [cid, c] : t.clips) {
            ++clips;
            ASSERT_EQ(c.id, cid);
            const auto it = tl.clip_index.find(cid);
            ASSERT_NE(it, tl.clip_index.end());
            ASSERT_EQ(it->second, tid);
            ASSERT_TRUE(accepts(t.kind, c.content));
            ASSERT_TRUE(finite_param(c.transform.position));
            ASSERT_TRUE(finite_param(c.transform.anchor_point));
            ASSERT_TRUE(finite_param(c.transform.scale));
            ASSERT_TRUE(finite_param(c.transform.rotation));
            ASSERT_TRUE(finite_param(c.transform.opacity));
            ASSERT_TRUE(c.styles.validate());
            if (c.mask) {
                ASSERT_TRUE(validate_mask(*c.mask));
            }
            // No overlap with any other clip of the track.
            for (const auto& [oid, o] : t.clips) {
                if (oid == cid || c.timeline.duration.value < 1 || o.timeline.duration.value < 1) {
                    continue;
                }
                ASSERT_FALSE(c.timeline.start.value < o.timeline.start.value + o.timeline.duration.value &&
                             o.timeline.start.value < c.timeline.start.value + c.timeline.duration.value)
                    << cid << " overlaps " << oid;
            }
        }
        for (const Transition& tr : t.transitions) {
            ASSERT_GE(tr.duration, 1);
        }
    }
    ASSERT_EQ(clips, tl.clip_index.size());
    // Markers sorted by (tick, id) at the timeline rate.
    for (std::size_t i = 0; i < tl.markers.size(); ++i) {
        ASSERT_EQ(tl.markers[i].tick.rate, kRate);
        ASSERT_GE(tl.markers[i].tick.value, 0);
        if (i > 0) {
            const Marker& a = tl.markers[i - 1];
            const Marker& b = tl.markers[i];
            ASSERT_TRUE(a.tick.value < b.tick.value ||
                        (a.tick.value == b.tick.value && a.id < b.id));
        }
    }
}

class RandomEdits {
public:
    explicit RandomEdits(unsigned seed) : rng_(seed), project_(*Project::make("r", kRate)) {}

    void run(int steps) {
        for (int i = 0; i < steps; ++i) {
            const Project before = project_;
            const bool ok = step();
            if (!ok) {
                ASSERT_EQ(project_, before) << "refused edit changed the project at step " << i;
            }
            check_invariants(project_);
            if (testing::Test::HasFatalFailure()) {
                FAIL() << "invariant broken at step " << i << " (" << last_ << ")";
            }
        }
    }

private:
    int pick(int n) { return std::uniform_int_distribution<int>(0, n - 1)(rng_); }
    std::int64_t tick(std::int64_t lo, std::int64_t hi) {
        return std::uniform_int_distribution<std::int64_t>(lo, hi)(rng_);
    }

    // Ids from a small range so that collisions (and refusals) are common.
    TrackId any_track() { return TrackId{static_cast<std::uint64_t>(1 + pick(12))}; }
    ClipId any_clip() { return ClipId{static_cast<std::uint64_t>(1 + pick(60))}; }
    // Mostly a clip that is on the timeline.
    ClipId some_clip() {
        const auto& index = project_.timeline.clip_index;
        if (index.empty() || pick(5) == 0) {
            return any_clip();
        }
        auto it = index.begin();
        std::advance(it, pick(static_cast<int>(index.size())));
        return it->first;
    }
    // A clip with an abutting right neighbour, when there is one.
    ClipId cut_clip() {
        std::vector<ClipId> found;
        for (const auto& [tid, t] : project_.timeline.tracks) {
            for (const auto& [cid, c] : t.clips) {
                for (const auto& [oid, o] : t.clips) {
                    if (oid != cid &&
                        o.timeline.start.value == c.timeline.start.value + c.timeline.duration.value) {
                        found.push_back(cid);
                    }
                }
            }
        }
        if (found.empty() || pick(4) == 0) {
            return some_clip();
        }
        return found[static_cast<std::size_t>(pick(static_cast<int>(found.size())))];
    }
    // The left clip of a transition, when there is one.
    ClipId transition_clip() {
        std::vector<ClipId> found;
        for (const auto& [tid, t] : project_.timeline.tracks) {
            for (const auto& tr : t.transitions) {
                found.push_back(tr.left);
            }
        }
        if (found.empty() || pick(4) == 0) {
            return some_clip();
        }
        return found[static_cast<std::size_t>(pick(static_cast<int>(found.size())))];
    }
    MarkerId any_marker() { return MarkerId{static_cast<std::uint64_t>(1 + pick(20))}; }

    float any_float() {
        switch (pick(6)) {
            case 0: return std::numeric_limits<float>::quiet_NaN();
            case 1: return std::numeric_limits<float>::infinity() * (pick(2) ? 1.0F : -1.0F);
            case 2: return 0.0F;
            default: return std::uniform_real_distribution<float>(-2.0F, 2.0F)(rng_);
        }
    }

    ParamValue any_value() {
        switch (pick(4)) {
            case 0: return any_float();
            case 1: return Vec2{any_float(), any_float()};
            case 2: return Rgba{1, 2, 3, 4};
            default: return CropRect{any_float(), 0, 1, 1};
        }
    }

    ClipSource content_for(TrackKind kind) {
        if (pick(5) == 0) {
            kind = static_cast<TrackKind>(pick(7));  // often the wrong kind
        }
        switch (kind) {
            case TrackKind::Text: return Generator(generator::Text{});
            case TrackKind::Sticker: return Generator(generator::SolidColor{});
            case TrackKind::Effect: return Generator(generator::Effect{});
            case TrackKind::Filter: return Generator(generator::Filter{});
            case TrackKind::Adjustment: return Generator(generator::Adjustment{});
            default: return clip_source::Media{MediaId{1}, {{0, kRate}, {10, kRate}}};
        }
    }

    template <class T>
    bool done(const std::expected<T, ModelError>& r) {
        return r.has_value();
    }

    bool step() {
        Timeline& tl = project_.timeline;
        static constexpr TrackKind kinds[] = {TrackKind::Video,   TrackKind::Audio,
                                              TrackKind::Text,    TrackKind::Sticker,
                                              TrackKind::Effect,  TrackKind::Filter,
                                              TrackKind::Adjustment};
        int op = pick(26);
        if (op >= 17) {
            op = op < 23 ? 5 : 15;  // clips and their parameters are the busiest edits
        }
        switch (op) {
            case 0: {
                last_ = "push_track";
                Track t = Track::make(any_track(), kinds[pick(7)], "t");
                t.main = pick(3) == 0;
                return done(tl.push_track(std::move(t)));
            }
            case 1: {
                last_ = "insert_track_at";
                Track t = Track::make(any_track(), kinds[pick(7)], "t");
                t.main = pick(3) == 0;
                return done(tl.insert_track_at(std::move(t), static_cast<std::size_t>(pick(8))));
            }
            case 2:
                last_ = "move_track";
                return done(tl.move_track(any_track(), static_cast<std::size_t>(pick(8))));
            case 3: {
                last_ = "remove_track";
                if (pick(3) != 0) return false;
                auto t = tl.remove_track(any_track());
                if (t) {
                    removed_.push_back(std::move(*t));
                }
                return t.has_value();
            }
            case 4: {
                last_ = "restore_track";
                if (removed_.empty()) return false;
                const std::size_t i = static_cast<std::size_t>(pick(static_cast<int>(removed_.size())));
                auto r = tl.restore_track(removed_[i], static_cast<std::size_t>(pick(8)));
                if (r) {
                    removed_.erase(removed_.begin() + static_cast<std::ptrdiff_t>(i));
                }
                return r.has_value();
            }
            case 5:
            case 6: {
                last_ = "insert_clip";
                const TrackId tid = any_track();
                const Track* t = tl.track(tid);
                const TrackKind kind = t != nullptr ? t->kind : TrackKind::Video;
                const Rational rate = pick(20) == 0 ? Rational{30, 1} : kRate;
                // Mostly on a grid of abutting slots, so that cuts (and
                // transitions on them) are common.
                const bool grid = pick(4) != 0;
                const std::int64_t start = grid ? 20 * tick(0, 12) : tick(0, 300);
                const std::int64_t length = grid ? 20 : tick(0, 40);
                Clip c = Clip::make(any_clip(), content_for(kind),
                                    {{start, rate}, {length, rate}});
                return done(tl.insert_clip(tid, std::move(c)));
            }
            case 7: {
                last_ = "take_clip";
                return tl.take_clip(some_clip()).has_value();
            }
            case 8: {
                last_ = "add_marker";
                const Rational rates[] = {kRate, {30, 1}, {60, 1}, {0, 1}, {16, 1}};
                Marker m{any_marker(), {tick(-5, 500), rates[pick(5)]}, "m",
                         marker_color_cycle(static_cast<std::size_t>(pick(8)))};
                return done(tl.add_marker(std::move(m)));
            }
            case 9:
                last_ = "set_marker";
                return done(tl.set_marker(any_marker(), {tick(-5, 500), pick(4) ? kRate : Rational{25, 1}},
                                          "s", MarkerColor::Pink));
            case 10:
                last_ = "remove_marker";
                return tl.remove_marker(any_marker()).has_value();
            case 11: {
                last_ = "add_transition";
                const auto defs = transition_defs();
                const std::string id = pick(5) == 0 ? std::string("nope")
                                                    : std::string(defs[static_cast<std::size_t>(pick(static_cast<int>(defs.size())))].id);
                return done(project_.add_transition(cut_clip(), id));
            }
            case 12:
                last_ = "set_transition";
                return done(project_.set_transition(transition_clip(), tick(-3, 50)));
            case 13:
                last_ = "remove_transition";
                return done(project_.remove_transition(transition_clip()));
            case 14: {
                last_ = "shift clip and prune";
                Clip* c = tl.clip(some_clip());
                if (c == nullptr) return false;
                // Simulates an edit that moved a clip, as the engine's edits do,
                // before pruning transitions that no longer sit on a cut.
                const TrackId tid = *tl.track_of_clip(c->id);
                core::TimeRange moved = c->timeline;
                moved.start.value += tick(-2, 2);
                if (moved.start.value < 0) return false;
                auto overlap = tl.track(tid)->overlapping_clip(moved, c->id);
                if (!overlap || *overlap) return false;
                c->timeline = moved;
                tl.prune_invalid_transitions();
                return true;
            }
            case 15: {
                last_ = "transform set_param";
                Clip* c = tl.clip(some_clip());
                if (c == nullptr) return false;
                static const ParamTarget targets[] = {
                    param_target::Position{}, param_target::AnchorPoint{}, param_target::Scale{},
                    param_target::Rotation{}, param_target::Opacity{},     param_target::Crop{}};
                const ParamTarget target = targets[pick(6)];
                return pick(2) ? done(c->transform.set_param(target, any_value()))
                               : done(c->transform.set_param_keyframe(target, tick(0, 40),
                                                                      any_value(), Easing::ease_in()));
            }
            default: {
                last_ = "style and mask params";
                Clip* c = tl.clip(some_clip());
                if (c == nullptr) return false;
                if (pick(4) == 0) {
                    c->styles.glow = LayerGlow{};
                    c->mask = Mask{};
                    return true;
                }
                const auto sp = static_cast<StyleParam>(pick(11));
                const auto lp = static_cast<LookParam>(pick(20));
                switch (pick(3)) {
                    case 0: return done(c->styles.set_param_constant(sp, any_value()));
                    case 1:
                        return done(c->styles.set_param_keyframe(sp, tick(0, 30), any_value(),
                                                                 Easing::linear()));
                    default:
                        return done(Clip::set_mask_param_keyframe(c->mask, lp, tick(0, 30),
                                                                  any_value(), Easing::hold()));
                }
            }
        }
    }

    std::mt19937 rng_;
    Project project_;
    std::vector<Track> removed_;
    std::string last_;
};

TEST(TimelineRandomEdits, InvariantsHoldAndRefusalsChangeNothing) {
    for (unsigned seed : {1U, 2U, 3U}) {
        SCOPED_TRACE(seed);
        RandomEdits r(seed);
        r.run(2000);
        if (HasFatalFailure()) return;
    }
}

}  // namespace
}  // namespace tarvine::models
