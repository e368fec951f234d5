#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

#include "tarvine/cloud/decode.hpp"

using namespace tarvine::cloud;

namespace {

struct Case {
    std::string body;
    std::string outcome;  // "ok" or the error's whole text
};

template <class Decode>
std::string outcome_of(Decode&& decode, std::string_view body) {
    const auto r = decode(body);
    return r ? std::string("ok") : r.error().text();
}

template <class Decode>
void check_table(Decode&& decode, const std::vector<Case>& cases) {
    for (const Case& c : cases) {
        EXPECT_EQ(outcome_of(decode, c.body), c.outcome) << "body: " << c.body;
    }
}

template <class T>
T decoded(const DecodeResult<T>& r) {
    EXPECT_TRUE(r.has_value()) << (r ? "" : r.error().text());
    return r ? *r : T{};
}

// A stock reply of one item, with `item_fields` spliced into the item.
std::string stock_reply(const std::string& item_fields, const std::string& tail = R"("page":1,"has_more":false)") {
    return R"({"items":[{"id":"7","provider":"pexels","kind":"photo","thumbnail_url":"t","files":[])" +
           std::string(item_fields.empty() ? "" : ",") + item_fields + "}]," + tail + "}";
}

std::string catalog_reply(const std::string& entry_fields) {
    return R"({"entries":[{"id":"a","kind":"lut","name":"Warm","file_url":"f")" +
           std::string(entry_fields.empty() ? "" : ",") + entry_fields + "}]}";
}

}  // namespace

TEST(DecodeReply, EmptyBodiesFailAsTheEndOfTheText) {
    const auto latest = [](std::string_view b) { return decode_latest_version(b); };
    const auto stock = [](std::string_view b) { return decode_stock_search_response(b); };
    const auto catalog = [](std::string_view b) { return decode_catalog_response(b); };
    const auto value = [](std::string_view b) { return read_json_value(b); };
    for (const std::string& body : {std::string(), std::string("  \n ")}) {
        const std::string want = body.empty() ? "EOF while parsing a value at line 1 column 0"
                                              : "EOF while parsing a value at line 2 column 1";
        EXPECT_EQ(outcome_of(latest, body), want);
        EXPECT_EQ(outcome_of(stock, body), want);
        EXPECT_EQ(outcome_of(catalog, body), want);
        EXPECT_EQ(outcome_of(value, body), want);
    }
    const auto e = decode_latest_version("").error();
    EXPECT_EQ(e, (DecodeError{"EOF while parsing a value", 1, 0}));
}

TEST(DecodeLatestVersion, ObjectAndArrayForms) {
    check_table([](std::string_view b) { return decode_latest_version(b); },
                {
                    {"{}", "missing field `version` at line 1 column 2"},
                    {R"({"version":"1"})", "missing field `download_url` at line 1 column 15"},
                    {R"({"version":"1","download_url":"u","note":5})",
                     "invalid type: integer `5`, expected a string at line 1 column 42"},
                    {R"({"version":"1","download_url":"u"} x)", "trailing characters at line 1 column 36"},
                    {"{\"version\":\"1\",\"download_url\":\"u\"}  \n", "ok"},
                    {R"({"version":"1","download_url":"u"} {})", "trailing characters at line 1 column 36"},
                    {R"({"version":"1","version":"1"})", "duplicate field `version` at line 1 column 24"},
                    {R"({"version":null,"download_url":"u"})",
                     "invalid type: null, expected a string at line 1 column 15"},
                    {R"({"version":"1","download_url":"u")", "EOF while parsing an object at line 1 column 33"},
                    {R"(["1", "u"])", "ok"},
                    {R"(["1", "u", null])", "ok"},
                    {R"(["1"])", "invalid length 1, expected struct LatestVersion with 3 elements at line 1 column 5"},
                    {"[]", "invalid length 0, expected struct LatestVersion with 3 elements at line 1 column 2"},
                    {R"(["1", "u", "n", "x"])", "trailing characters at line 1 column 17"},
                    {R"(["1", "u", "n" "x"])", "trailing characters at line 1 column 16"},
                    {R"(["1", "u",])", "trailing comma at line 1 column 11"},
                    {R"(["1", "u", "n",])", "trailing comma at line 1 column 16"},
                    {"7", "invalid type: integer `7`, expected struct LatestVersion at line 1 column 1"},
                    {R"("x")", "invalid type: string \"x\", expected struct LatestVersion at line 1 column 3"},
                    {"null", "invalid type: null, expected struct LatestVersion at line 1 column 4"},
                });

    const LatestVersion full = decoded(decode_latest_version(R"({"note":"n","download_url":"u","version":"2.1.0"})"));
    EXPECT_EQ(full, (LatestVersion{"2.1.0", "u", "n"}));
    for (const char* body : {R"({"version":"1","download_url":"u","note":null})",
                             R"({"version":"1","download_url":"u"})", R"(["1","u"])", R"(["1","u",null])"}) {
        EXPECT_EQ(decoded(decode_latest_version(body)), (LatestVersion{"1", "u", std::nullopt})) << body;
    }
}

TEST(DecodeStockSearch, FieldRulesAndEnumerations) {
    check_table(
        [](std::string_view b) { return decode_stock_search_response(b); },
        {
            {stock_reply(""), "ok"},
            {stock_reply(R"("width":null)"), "invalid type: null, expected u32 at line 1 column 98"},
            {stock_reply("", R"("page":4294967296,"has_more":false)"),
             "invalid value: integer `4294967296`, expected u32 at line 1 column 105"},
            {stock_reply("", R"("page":4294967295,"has_more":false)"), "ok"},
            {stock_reply("", R"("page":2.0,"has_more":false)"),
             "invalid type: floating point `2.0`, expected u32 at line 1 column 98"},
            {stock_reply("", R"("page":-1,"has_more":false)"),
             "invalid value: integer `-1`, expected u32 at line 1 column 97"},
            {stock_reply("", R"("page":1)"), "missing field `has_more` at line 1 column 97"},
            {stock_reply("", R"("has_more":true)"), "missing field `page` at line 1 column 104"},
            {R"({"has_more":true})", "missing field `items` at line 1 column 17"},
            {R"({"items":null,"page":1,"has_more":true})",
             "invalid type: null, expected a sequence at line 1 column 13"},
            {R"({"items":[],"page":1,"has_more":1})", "invalid type: integer `1`, expected a boolean at line 1 column 33"},
            {R"({"items":[{"id":"7","provider":"pexels","kind":"Video","thumbnail_url":"t","files":[]}],"page":1,"has_more":false})",
             "unknown variant `Video`, expected one of `video`, `photo`, `audio` at line 1 column 54"},
            {R"({"items":[{"id":"7","provider":"pexels","kind":{"video":1},"thumbnail_url":"t","files":[]}],"page":1,"has_more":false})",
             "invalid type: integer `1`, expected unit at line 1 column 57"},
            {R"({"items":[{"id":"7","provider":"pexels","kind":3,"thumbnail_url":"t","files":[]}],"page":1,"has_more":false})",
             "expected value at line 1 column 48"},
            {R"({"items":[{"id":"7","provider":"pexels","kind":{},"thumbnail_url":"t","files":[]}],"page":1,"has_more":false})",
             "expected value at line 1 column 49"},
            {R"({"items":[{"id":"7","provider":"pexels","kind":{"video":null,"x":1},"thumbnail_url":"t","files":[]}],"page":1,"has_more":false})",
             "expected value at line 1 column 61"},
            {R"({"items":[{"id":"7","provider":"pexels","kind":{7:null},"thumbnail_url":"t","files":[]}],"page":1,"has_more":false})",
             "key must be a string at line 1 column 49"},
            {stock_reply(R"("files":[])"), "duplicate field `files` at line 1 column 93"},
            {stock_reply(R"("extra":{"files":[1,2]})"), "ok"},
        });

    // The two object forms of an enumeration, an unknown provider, absent
    // defaults and a file's fields.
    const StockSearchResponse r = decoded(decode_stock_search_response(
        R"({"page":3,"has_more":true,"items":[{"id":"9","provider":"shutterstock","kind":{"video": null},)"
        R"("duration_seconds":12,"thumbnail_url":"","files":[{"url":"v.mp4","width":1920,"size_bytes":18446744073709551615}]}]})"));
    ASSERT_EQ(r.items.size(), 1u);
    const StockItem& item = r.items[0];
    EXPECT_EQ(item.provider, StockProvider::Other);
    EXPECT_EQ(item.kind, StockKind::Video);
    EXPECT_EQ(item.width, 0u);
    EXPECT_EQ(item.duration_seconds, 12.0);
    EXPECT_EQ(item.files, (std::vector<StockFile>{{"v.mp4", "", 1920, 0, "", 18446744073709551615u}}));
    EXPECT_EQ(r.page, 3u);
    EXPECT_TRUE(r.has_more);
}

TEST(DecodeCatalog, DefaultsAndFailuresOfEntries) {
    // An unknown key may nest without limit and occur any number of times.
    const std::string deep = std::string(1000, '[') + std::string(1000, ']');
    check_table([](std::string_view b) { return decode_catalog_response(b); },
                {
                    {catalog_reply(""), "ok"},
                    {catalog_reply(R"("kind":"lut")"), "duplicate field `kind` at line 1 column 70"},
                    {catalog_reply(R"("category":null)"), "invalid type: null, expected a string at line 1 column 79"},
                    {catalog_reply(R"("size_bytes":-1)"), "invalid value: integer `-1`, expected u64 at line 1 column 79"},
                    {catalog_reply(R"("tags":["a",1])"), "invalid type: integer `1`, expected a string at line 1 column 77"},
                    {catalog_reply(R"("slot_count":4294967296)"),
                     "invalid value: integer `4294967296`, expected u32 at line 1 column 87"},
                    {catalog_reply("\"category\":\"\xff\""), "invalid unicode code point at line 1 column 78"},
                    {catalog_reply(R"("x":)" + deep + R"(,"x":)" + deep), "ok"},
                    {catalog_reply(R"("x":[1,])"), "trailing comma at line 1 column 72"},
                    {R"({"entries":[{"id":"a","kind":"lut","name":"n","file_url":"f"},{"id":"b","kind":"sfx","name":"m"}]})",
                     "missing field `file_url` at line 1 column 96"},
                    {R"({"entries":[{"id":"a","name":"n","file_url":"f"}]})", "missing field `kind` at line 1 column 48"},
                    {R"({"entries":{}})", "invalid type: map, expected a sequence at line 1 column 12"},
                    {R"({"entries":[["a","lut","n"]]})",
                     "invalid length 5, expected struct CatalogEntry with 14 elements at line 1 column 27"},
                    {R"({"entries":[["a","lut","n","c",[],"f"]]})", "ok"},
                });

    const CatalogResponse minimal = decoded(decode_catalog_response(catalog_reply("")));
    const CatalogEntry want{.id = "a", .kind = AssetKind::Lut, .name = "Warm", .file_url = "f"};
    EXPECT_EQ(minimal.entries, std::vector<CatalogEntry>{want});

    struct KindCase {
        const char* wire;
        AssetKind kind;
    };
    for (const KindCase& k : {KindCase{"\"template\"", AssetKind::Template}, KindCase{"\"text_preset\"", AssetKind::TextPreset},
                              KindCase{"\"skill\"", AssetKind::Skill}, KindCase{"\"brush\"", AssetKind::Other},
                              KindCase{"\"Lut\"", AssetKind::Other}, KindCase{"{\"sfx\":null}", AssetKind::Sfx}}) {
        const std::string body = std::string(R"({"entries":[{"id":"a","name":"n","file_url":"f","kind":)") + k.wire + "}]}";
        EXPECT_EQ(decoded(decode_catalog_response(body)).entries.at(0).kind, k.kind) << k.wire;
    }

    const CatalogResponse full = decoded(decode_catalog_response(catalog_reply(
        R"("tags":["x","y"],"preview_url":null,"size_bytes":10,"checksum_sha256":"ab","min_schema_version":2,)"
        R"("author":"A","license":"CC0","duration_seconds":3,"slot_count":null,"category":"c")")));
    ASSERT_EQ(full.entries.size(), 1u);
    const CatalogEntry& e = full.entries[0];
    EXPECT_EQ(e.tags, (std::vector<std::string>{"x", "y"}));
    EXPECT_EQ(e.preview_url, std::nullopt);
    EXPECT_EQ(e.size_bytes, 10u);
    EXPECT_EQ(e.min_schema_version, 2u);
    EXPECT_EQ(e.duration_seconds, 3.0);
    EXPECT_EQ(e.slot_count, std::nullopt);
    EXPECT_EQ(e.category, "c");
    EXPECT_EQ(decoded(decode_catalog_response(catalog_reply(R"("duration_seconds":3.5)"))).entries[0].duration_seconds,
              3.5);
}

// How each kind of wrong value is named, as a text field's value.
TEST(DecodeReply, FoundWords) {
    const auto version_as = [](const std::string& v) {
        return outcome_of([](std::string_view b) { return decode_latest_version(b); },
                          R"({"download_url":"u","version":)" + v + "}");
    };
    struct Word {
        std::string value;
        std::string text;
    };
    const std::vector<Word> words = {
        {"true", "invalid type: boolean `true`, expected a string at line 1 column 34"},
        {"false", "invalid type: boolean `false`, expected a string at line 1 column 35"},
        {"-3", "invalid type: integer `-3`, expected a string at line 1 column 32"},
        {"0.1", "invalid type: floating point `0.1`, expected a string at line 1 column 33"},
        {"1e3", "invalid type: floating point `1000.0`, expected a string at line 1 column 33"},
        {"[]", "invalid type: sequence, expected a string at line 1 column 31"},
        {"{}", "invalid type: map, expected a string at line 1 column 31"},
        {"1e400", "number out of range at line 1 column 35"},
    };
    for (const Word& w : words) {
        EXPECT_EQ(version_as(w.value), w.text) << w.value;
    }
    EXPECT_EQ(outcome_of([](std::string_view b) { return decode_stock_search_response(b); },
                         R"({"items":[],"has_more":true,"page":"a\"b"})"),
              R"(invalid type: string "a\"b", expected u32 at line 1 column 41)");
}

TEST(ReadJsonValue, TreeKindsDepthAndTrailingText) {
    check_table([](std::string_view b) { return read_json_value(b); },
                {
                    {std::string(127, '[') + std::string(127, ']'), "ok"},
                    {std::string(128, '[') + std::string(128, ']'), "recursion limit exceeded at line 1 column 128"},
                    {"{\"a\":1} 2", "trailing characters at line 1 column 9"},
                    {"[1e400]", "number out of range at line 1 column 6"},
                });
    const auto e = read_json_value("[1,]").error();
    EXPECT_EQ(e, (DecodeError{"trailing comma", 1, 4}));

    const JsonValue v = decoded(read_json_value(R"({"a":1,"a":2,"n":[-5,5,5.0]})"));
    ASSERT_NE(v.find("a"), nullptr);
    EXPECT_EQ(*v.find("a"), JsonValue(std::uint64_t{2}));
    const JsonArray& n = *v.find("n")->get_if<JsonArray>();
    using K = JsonValue::Kind;
    EXPECT_EQ(n.at(0).kind(), K::Signed);
    EXPECT_EQ(n.at(1).kind(), K::Unsigned);
    EXPECT_EQ(n.at(2).kind(), K::Float);
}

TEST(ProviderLists, MappedInOrderAndRenditionsWithoutUrlDropped) {
    // Hits whose id is not a non-negative integer are left out; the rest
    // keep the reply's order.
    const JsonValue reply = decoded(read_json_value(R"({"hits":[{"id":3},{"id":"x"},{"id":1},{"id":-2},{"id":2}]})"));
    const auto ids = collect_mapped(*reply.find("hits")->get_if<JsonArray>(),
                                    [](const JsonValue& hit) -> std::optional<std::uint64_t> {
                                        const JsonValue* id = hit.find("id");
                                        if (id == nullptr || id->get_if<std::uint64_t>() == nullptr) return std::nullopt;
                                        return *id->get_if<std::uint64_t>();
                                    });
    EXPECT_EQ(ids, (std::vector<std::uint64_t>{3, 1, 2}));

    // A video hit's renditions, by name in the order large, medium, small.
    const JsonValue hit = decoded(read_json_value(R"({"videos":{
        "large":{"url":"","width":3840,"height":2160},
        "medium":{"url":"https://cdn/m.mp4","width":1920,"height":1080,"size":5},
        "small":{"url":"https://cdn/s.mp4","width":960,"height":540},
        "tiny":{"width":640}}})"));
    const JsonValue* videos = hit.find("videos");
    const std::vector<std::string_view> names = {"large", "medium", "tiny", "small"};
    std::vector<StockFile> files =
        collect_mapped(names, [videos](std::string_view name) -> std::optional<StockFile> {
            const JsonValue* r = videos->find(name);
            const std::string* url = r ? r->find("url") ? r->find("url")->get_if<std::string>() : nullptr : nullptr;
            if (url == nullptr) return std::nullopt;
            const auto u32_of = [r](std::string_view k) {
                const JsonValue* v = r->find(k);
                return v && v->get_if<std::uint64_t>() ? static_cast<std::uint32_t>(*v->get_if<std::uint64_t>()) : 0u;
            };
            return StockFile{*url, std::string(name), u32_of("width"), u32_of("height"), "video/mp4", u32_of("size")};
        });
    ASSERT_EQ(files.size(), 3u);  // "tiny" has no url and is not mapped
    retain_files_with_url(files);
    ASSERT_EQ(files.size(), 2u);
    EXPECT_EQ(files[0], (StockFile{"https://cdn/m.mp4", "medium", 1920, 1080, "video/mp4", 5}));
    EXPECT_EQ(files[1].quality, "small");
}
