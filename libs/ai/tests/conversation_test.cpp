#include "tarvine/ai/agent/conversation.hpp"

#include <string>

#include <gtest/gtest.h>

namespace tarvine::ai {
namespace {

TEST(ProviderError, DisplayTexts) {
    struct Case {
        ProviderError error;
        std::string text;
    };
    const Case cases[] = {
        {provider_error::NotConfigured{"no model"}, "AI is not configured: no model"},
        {provider_error::Transport{"http://h/v1: Couldn't connect to server"},
         "could not reach the AI provider: http://h/v1: Couldn't connect to server"},
        {provider_error::HttpStatus{429, "{\"error\": \"slow down\"}\n"},
         "the AI provider returned HTTP 429: {\"error\": \"slow down\"}\n"},
        {provider_error::HttpStatus{503, ""}, "the AI provider returned HTTP 503: "},
        {provider_error::InvalidResponse{"missing choices"}, "unexpected response from the AI provider: missing choices"},
        {provider_error::Cancelled{}, "cancelled"},
    };
    for (const auto& c : cases) EXPECT_EQ(c.error.message(), c.text);
}

TEST(Conversation, ImagesAreSharedAndBecomeDataUrls) {
    ImageAttachment image{"image/png", "frame at 1.00s", make_image_bytes({0x89, 'P', 'N', 'G'})};
    const ConversationMessage user = message::User{"look", {image}};
    const AgentEvent event = agent_event::Image{image};
    // One buffer held by the message, the event and the original.
    EXPECT_EQ(image.data.use_count(), 3);
    EXPECT_EQ(image.byte_length(), 4u);
    EXPECT_EQ(std::get<message::User>(user).images[0], std::get<agent_event::Image>(event).image);
    EXPECT_EQ(image_data_url(image), "data:image/png;base64,iVBORw==");
}

TEST(Conversation, EditCallsHandOutTheirRecordOnlyAsItsOwnType) {
    struct SplitClip {
        std::uint64_t clip = 0;
        double at = 0;
    };
    const EditCall call("split_clip", SplitClip{7, 1.5});
    EXPECT_EQ(call.tool(), "split_clip");
    ASSERT_NE(call.record_as<SplitClip>(), nullptr);
    EXPECT_EQ(call.record_as<SplitClip>()->clip, 7u);
    EXPECT_EQ(call.record_as<int>(), nullptr);
    const AgentEvent event = agent_event::EditApplied{call, "split clip 7 at 1.50s"};
    EXPECT_EQ(std::get<agent_event::EditApplied>(event).call.record_as<SplitClip>()->at, 1.5);
}

}  // namespace
}  // namespace tarvine::ai
