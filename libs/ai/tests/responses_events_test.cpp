#include "tarvine/ai/providers/responses_events.hpp"

#include <string>
#include <variant>

#include <gtest/gtest.h>

namespace tarvine::ai {
namespace {

namespace ev = responses_event;

struct Case {
    std::string payload;
    std::variant<ResponsesEvent, std::string> want;  // the event, or the message (a trailing "@" = a position follows)
};

std::string nested(int arrays) {
    return R"({"type":"response.output_item.added","output_index":0,"item":)" + std::string(arrays, '[') +
           std::string(arrays, ']') + "}";
}

TEST(ResponsesEvents, PayloadsAndRefusals) {
    const Json r1 = Json{{"type", "reasoning"}, {"encrypted_content", "x"}};
    const Case cases[] = {
        // kinds, extra members, "type" anywhere
        {R"({"type":"response.output_text.delta","delta":"hi","a":1,"b":[2],"c":{"d":null},"e":"f","g":true})",
         ev::OutputTextDelta{"hi"}},
        {R"({"delta":"","item_id":"x","type":"response.reasoning_summary_text.delta"})",
         ev::ReasoningSummaryTextDelta{""}},
        {R"({"type":"response.output_item.added","output_index":0,"item":{"type":"reasoning","encrypted_content":"x"}})",
         ev::OutputItemAdded{0, r1}},
        {R"({"type":"response.output_item.done","output_index":18446744073709551615,"item":null})",
         ev::OutputItemDone{18446744073709551615ull, Json(nullptr)}},
        {R"({"output_index":3,"delta":"{\"a","type":"response.function_call_arguments.delta"})",
         ev::FunctionCallArgumentsDelta{3, "{\"a"}},
        {R"({"type":"response.function_call_arguments.done","output_index":1,"arguments":"{}"})",
         ev::FunctionCallArgumentsDone{1, "{}"}},
        {R"({"type":"response.completed","response":{}})", ev::Completed{}},
        {R"({"type":"response.incomplete","response":{"output":[1,"a"],"error":null,"incomplete_details":{"reason":"max_tokens"}}})",
         ev::Incomplete{ResponseEnvelope{{Json(1), Json("a")}, std::nullopt, IncompleteDetails{"max_tokens"}}}},
        {R"({"type":"response.failed","response":{"error":{},"incomplete_details":null,"id":"r"}})",
         ev::Failed{ResponseEnvelope{{}, ResponseApiError{""}, std::nullopt}}},
        {R"({"type":"error","message":"overloaded","code":"x"})", ev::Error{"overloaded"}},
        {R"({"type":"Response.Completed","response":null})", ev::Other{}},
        {R"({"type":"response.created","response":{"x":[1,{"y":2}]}})", ev::Other{}},
        {R"({"type":"response.in_progress"})", ev::Other{}},
        {"{\"type\":\"error\",\"message\":\"m\"}  \n\t ", ev::Error{"m"}},
        {nested(127 - 1), ev::OutputItemAdded{0, Json::parse(std::string(126, '[') + std::string(126, ']'))}},
        // refusals with a position
        {R"({"delta":"x"})", "missing field `type`@"},
        {R"({"type":"error","message":"a","type":"error"})", "duplicate field `type`@"},
        {R"({"type":3})", "invalid type: integer `3`, expected variant identifier@"},
        {"null", "invalid type: null, expected internally tagged enum ResponsesEvent@"},
        {"[\"error\",\"m\"]x", "trailing characters@"},
        {R"({"type":"error","message":"m"}x)", "trailing characters@"},
        {nested(127), "recursion limit exceeded@"},
        // refusals in a kind's fields, without a position
        {R"({"type":"error"})", "missing field `message`"},
        {R"({"type":"response.output_item.added"})", "missing field `output_index`"},
        {R"({"type":"response.output_item.added","output_index":1})", "missing field `item`"},
        {R"({"type":"response.output_item.done","output_index":-1,"item":1})",
         "invalid value: integer `-1`, expected u64"},
        {R"({"type":"response.output_item.done","output_index":1.0,"item":1})",
         "invalid type: floating point `1.0`, expected u64"},
        {R"({"type":"response.output_item.done","output_index":null,"item":1})", "invalid type: null, expected u64"},
        {R"({"type":"response.output_text.delta","delta":null})", "invalid type: null, expected a string"},
        {R"({"type":"response.output_text.delta","delta":"a","delta":"b"})", "duplicate field `delta`"},
        {R"({"type":"response.completed","response":null})", "invalid type: null, expected struct ResponseEnvelope"},
        {R"({"type":"response.completed"})", "missing field `response`"},
        {R"({"type":"response.completed","response":{"output":null}})", "invalid type: null, expected a sequence"},
        {R"({"type":"response.failed","response":{"error":"x"}})",
         "invalid type: string \"x\", expected struct ResponseApiError"},
        {R"({"type":"response.incomplete","response":{"incomplete_details":{"reason":null}}})",
         "invalid type: null, expected a string"},
        {R"({"type":"response.failed","response":{"error":{"message":"a","message":"b"}}})",
         "duplicate field `message`"},
        // a repeated member is judged by its own first value
        {R"({"type":"response.completed","response":{"output":null},"response":{}})",
         "invalid type: null, expected a sequence"},
    };
    for (const auto& c : cases) {
        auto got = parse_responses_event(c.payload);
        if (const auto* event = std::get_if<ResponsesEvent>(&c.want)) {
            ASSERT_TRUE(got.has_value()) << c.payload << "\n" << got.error();
            EXPECT_TRUE(*got == *event) << c.payload;
            continue;
        }
        std::string want = std::get<std::string>(c.want);
        ASSERT_FALSE(got.has_value()) << c.payload;
        if (want.ends_with('@')) {
            want.pop_back();
            EXPECT_TRUE(got.error().starts_with(want + " at line 1 column ")) << c.payload << "\n" << got.error();
        } else {
            EXPECT_EQ(got.error(), want) << c.payload;
        }
    }
    // malformed text carries the reader's own message
    EXPECT_EQ(parse_responses_event("{\"type\":").error(), parse_json("{\"type\":").error().message);
}

}  // namespace
}  // namespace tarvine::ai
