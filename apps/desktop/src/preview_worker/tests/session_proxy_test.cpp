#include <gtest/gtest.h>

#include <filesystem>

#include "preview_worker/handlers/session_proxy.hpp"
#include "session_support.hpp"
#include "tarvine/engine/action.hpp"

using namespace tarvine;
using namespace tarvine::desktop::preview_worker;
using namespace tarvine::desktop::preview_worker::testing;
namespace fs = std::filesystem;

namespace {

models::MediaSource item(std::uint64_t id, fs::path path, std::uint32_t width, bool audio, bool image) {
    models::MediaSource m;
    m.id = models::MediaId{id};
    m.path = std::move(path);
    m.width = width;
    m.height = width == 0 ? 0 : width / 2;
    m.frame_rate = {30, 1};
    m.duration = {90, {30, 1}};
    m.has_audio = audio;
    m.is_image = image;
    return m;
}

// Something in the frame cache, so that emptying it shows.
const FrameKey kFilled{1, 1, {}};
void fill_cache(SessionWorker& s) {
    s.w.state().cache.insert(kFilled, std::make_shared<const core::RgbaImage>(core::RgbaImage::make(2, 2)));
}

std::vector<std::string> proxy_calls(const SessionWorker& s) {
    std::vector<std::string> out;
    for (const auto& c : s.w.renderer->calls) {
        if (c.find("proxy") != std::string::npos) out.push_back(c);
    }
    return out;
}

}  // namespace

TEST(ProxyPaths, EqualityFollowsThePlatformsComponents) {
    struct Case {
        const char* a;
        const char* b;
        bool equal;
    };
    const Case cases[] = {
        {"/m/a.mp4", "/m/a.mp4", true},   {"/m//a.mp4", "/m/a.mp4", true}, {"/m/dir/", "/m/dir", true},
        {"/m/A.mp4", "/m/a.mp4", false},  {"/m/./a.mp4", "/m/a.mp4", false}, {"m/a.mp4", "/m/a.mp4", false},
        {"/m/b/../a.mp4", "/m/a.mp4", false},
    };
    for (const auto& c : cases) EXPECT_EQ(proxy::same_media_path(c.a, c.b), c.equal) << c.a << " vs " << c.b;
}

TEST(ProxyReady, BindsOnlyWhileTheItemStillPlaysTheSameFile) {
    LogCapture logs;
    SessionWorker s;
    TableProber prober;
    const fs::path a = prober.add(s.dir.path / "m" / "a.mp4", kBigVideo);
    const fs::path b = prober.add(s.dir.path / "m" / "b.mp4", kBigVideo);
    auto imported = s.w.engine().apply(engine::action::ImportMedia{a});
    ASSERT_TRUE(imported);
    const auto id = std::get<engine::outcome::Imported>(*imported).media;
    const std::string stored = s.w.engine().project().find_media(id)->path.string();

    fill_cache(s);
    s.w.send(command::ProxyReady{id.value + 1000, stored, s.dir.path / "p0.mp4"});
    s.w.run();
    ASSERT_EQ(logs.find("proxy ignored: media left the pool while it generated").size(), 1u);
    EXPECT_EQ(logs.find("proxy ignored: media left the pool while it generated")[0].fields.at("media"),
              models::MediaId{id.value + 1000}.to_string());

    ASSERT_TRUE(s.w.engine().apply(engine::action::RelinkMedia{id, b}));
    s.w.send(command::ProxyReady{id.value, stored, s.dir.path / "p1.mp4"});
    s.w.run();
    EXPECT_EQ(logs.find("proxy ignored: media was relinked while it generated").size(), 1u);
    EXPECT_TRUE(proxy_calls(s).empty());
    EXPECT_TRUE(s.got->strips.empty());

    // Back to the first file, named with a doubled separator.
    ASSERT_TRUE(s.w.engine().apply(engine::action::RelinkMedia{id, a}));
    const std::string doubled = (s.dir.path / "m").string() + "//a.mp4";
    for (const char* proxy : {"p2.mp4", "p3.mp4"}) {
        fill_cache(s);
        s.w.send(command::ProxyReady{id.value, doubled, s.dir.path / proxy});
        s.w.run();
        EXPECT_FALSE(s.w.state().cache.contains(kFilled)) << proxy;
    }
    EXPECT_EQ(proxy_calls(s), (std::vector<std::string>{"bind_proxy " + id.debug_string(), "bind_proxy " + id.debug_string()}));
    ASSERT_EQ(s.got->strips.size(), 2u);
    EXPECT_EQ(std::get<strips::RegisterProxy>(s.got->strips[1]).proxy_path, s.dir.path / "p3.mp4");
    const auto bound = logs.find("preview proxy bound");
    ASSERT_EQ(bound.size(), 2u);
    EXPECT_EQ(bound[1].fields.at("proxy"), (s.dir.path / "p3.mp4").string());
    EXPECT_TRUE(s.got->projections.empty()) << "the project did not change";
}

TEST(ProxyInvalidate, MaintenanceThatAsksForItUnbindsAndRequestsAgainInIdOrder) {
    SessionWorker s;
    auto project = s.w.engine().project();
    for (const auto& m : {item(9, "/m/nine.mp4", 3840, true, false), item(3, "/m/three.mp4", 1920, false, false),
                          item(5, "/m/five.mp4", 640, true, false), item(4, "/m/still.png", 4000, false, true),
                          item(7, "/m/song.m4a", 0, true, false)}) {
        project.media.emplace(m.id, m);
    }
    s.w.engine().replace_project(project);
    fill_cache(s);

    for (const bool answer : {false, true}) {
        auto [reply, snapshot] = core::reply_channel<models::Project>();
        auto [done_tx, done_rx] = core::unbounded_channel<bool>();
        ASSERT_TRUE(done_tx.send(answer));
        s.w.send(command::ProjectSnapshotForMaintenance{std::move(reply), std::move(done_rx), {}});
        s.w.run();
        if (!answer) {
            EXPECT_TRUE(proxy_calls(s).empty());
        }
    }
    EXPECT_EQ(proxy_calls(s), (std::vector<std::string>{"unbind_proxy MediaId(3)", "unbind_proxy MediaId(4)",
                                                        "unbind_proxy MediaId(5)", "unbind_proxy MediaId(7)",
                                                        "unbind_proxy MediaId(9)"}));
    std::vector<std::uint64_t> requested;
    for (const auto& r : s.got->proxies) requested.push_back(r.media_id);
    EXPECT_EQ(requested, (std::vector<std::uint64_t>{3, 5, 9}));
    ASSERT_EQ(s.got->strips.size(), 1u);
    EXPECT_TRUE(std::holds_alternative<strips::ClearProxies>(s.got->strips[0]));
    EXPECT_EQ(s.w.state().cache.counts().entries, 0u);
}
