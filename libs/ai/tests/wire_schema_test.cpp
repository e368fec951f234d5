#include "tarvine/ai/wire/schema.hpp"

#include <array>
#include <cstdint>
#include <limits>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include <gtest/gtest.h>

#include "tarvine/ai/json.hpp"
#include "tarvine/ai/wire/wire_type.hpp"

namespace tarvine::ai::wire {
namespace {

Json json(std::string_view text) {
    auto v = parse_json(text);
    EXPECT_TRUE(v.has_value()) << text;
    return v ? *v : Json();
}

TEST(WireSchema, MakeNullable) {
    struct Case {
        std::string_view in;
        std::string_view out;
    };
    const Case cases[] = {
        {"true", "true"},
        {"false", R"({"type": "null"})"},
        {R"({"type": "number", "format": "double"})", R"({"type": ["number", "null"], "format": "double"})"},
        {R"({"type": ["array", "string"]})", R"({"type": ["array", "string", "null"]})"},
        {R"({"type": ["string", "null"]})", R"({"type": ["string", "null"]})"},
        {R"({"type": "null"})", R"({"type": "null"})"},
        // an anyOf that already admits null stays as it is, whether by name or by list
        {R"({"anyOf": [{"type": "integer"}, {"type": "null"}]})",
         R"({"anyOf": [{"type": "integer"}, {"type": "null"}]})"},
        {R"({"anyOf": [{"type": ["integer", "null"]}]})", R"({"anyOf": [{"type": ["integer", "null"]}]})"},
        // composite and referring schemas are wrapped
        {R"({"anyOf": [{"type": "integer"}]})",
         R"({"anyOf": [{"anyOf": [{"type": "integer"}]}, {"type": "null"}]})"},
        {R"({"oneOf": [{"const": 1}], "description": "d"})",
         R"({"anyOf": [{"oneOf": [{"const": 1}], "description": "d"}, {"type": "null"}]})"},
        {R"({"$ref": "#"})", R"({"anyOf": [{"$ref": "#"}, {"type": "null"}]})"},
        {R"({"if": {}, "type": "string"})", R"({"anyOf": [{"if": {}, "type": "string"}, {"type": "null"}]})"},
        {R"({"allOf": []})", R"({"anyOf": [{"allOf": []}, {"type": "null"}]})"},
        // names
        {R"({"type": "string", "const": "auto"})", R"({"type": ["string", "null"], "enum": ["auto", null]})"},
        {R"({"const": null})", "{}"},
        {R"({"type": "string", "enum": ["a", "b"]})", R"({"type": ["string", "null"], "enum": ["a", "b", null]})"},
        {R"({"enum": ["a", null]})", R"({"enum": ["a", null]})"},
        {"{}", "{}"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(make_nullable(json(c.in)), json(c.out)) << c.in;
    }
}

TEST(WireSchema, LengthBoundsFollowTheFragmentsType) {
    struct Case {
        std::string_view in;
        std::string_view out;
    };
    const Case cases[] = {
        {R"({"type": "string"})", R"({"type": "string", "minLength": 2, "maxLength": 64})"},
        {R"({"type": ["string", "null"]})", R"({"type": ["string", "null"], "minLength": 2, "maxLength": 64})"},
        {R"({"type": "array"})", R"({"type": "array", "minItems": 2, "maxItems": 64})"},
        {R"({"type": ["array", "null"]})", R"({"type": ["array", "null"], "minItems": 2, "maxItems": 64})"},
        {R"({"type": "number"})", R"({"type": "number"})"},
        {R"({"anyOf": [{"type": "string"}]})", R"({"anyOf": [{"type": "string"}]})"},
    };
    for (const Case& c : cases) {
        Json fragment = json(c.in);
        apply_length_bounds(fragment, LengthBounds{2, 64});
        EXPECT_EQ(fragment, json(c.out)) << c.in;
    }
}

// Test-only types: records that contain themselves, a strict record, and
// enumerations of every form.

struct Node {
    std::uint64_t id = 0;
    std::vector<Node> children;
    static const RecordDecl& declaration();
};
constexpr FieldDecl kNodeFields[] = {field<&Node::id>("id"), field<&Node::children>("children")};
const RecordDecl& Node::declaration() {
    static constexpr RecordDecl d{"Node", "A tree.", kNodeFields};
    return d;
}

// Another type that gives itself the same name.
struct OtherNode {
    std::optional<std::vector<OtherNode>> next;
    static const RecordDecl& declaration();
};
constexpr FieldDecl kOtherNodeFields[] = {field<&OtherNode::next>("next")};
const RecordDecl& OtherNode::declaration() {
    static constexpr RecordDecl d{"Node", "", kOtherNodeFields};
    return d;
}

struct Forest {
    Node first;
    OtherNode second;
    Node third;
    static const RecordDecl& declaration();
};
constexpr FieldDecl kForestFields[] = {field<&Forest::first>("first"), field<&Forest::second>("second"),
                                       field<&Forest::third>("third", "The third.")};
const RecordDecl& Forest::declaration() {
    static constexpr RecordDecl d{"Forest", "", kForestFields};
    return d;
}

TEST(WireSchema, ATypeInsideItselfBecomesAReference) {
    const Json tree = build_parameters_schema<Node>();
    EXPECT_EQ(tree["properties"]["children"], json(R"({"type": "array", "items": {"$ref": "#"}})"));
    EXPECT_FALSE(tree.contains("$defs"));

    const Json forest = build_parameters_schema<Forest>();
    const Json node = json(R"({"type": "object", "description": "A tree.", "required": ["id", "children"],
        "properties": {"id": {"type": "integer", "format": "uint64", "minimum": 0},
                       "children": {"type": "array", "items": {"$ref": "#/$defs/Node"}}}})");
    const Json other = json(R"({"type": "object",
        "properties": {"next": {"type": ["array", "null"], "items": {"$ref": "#/$defs/Node2"}}}})");
    EXPECT_EQ(forest["properties"]["first"], node);
    EXPECT_EQ(forest["properties"]["second"], other);
    // Written out again in full where used again; the field's description replaces the type's.
    Json third = node;
    third["description"] = "The third.";
    EXPECT_EQ(forest["properties"]["third"], third);
    EXPECT_EQ(forest["$defs"], (Json{{"Node", node}, {"Node2", other}}));
    // Keys come out in byte order: "$defs" and "$schema" first.
    const std::string text = write_compact(forest);
    EXPECT_EQ(text.rfind(R"({"$defs":{"Node":)", 0), 0U) << text;

    // Decoding follows the same declaration, as deep as the value goes.
    auto decoded = decode_record<Node>(json(R"({"id": 1, "children": [[2, []], {"id": 3, "children": [[4, []]]}]})"));
    ASSERT_TRUE(decoded.has_value()) << decoded.error().message;
    ASSERT_EQ(decoded->children.size(), 2U);
    EXPECT_EQ(decoded->children[1].children[0].id, 4U);
    EXPECT_EQ(decode_record<Node>(json(R"({"id": 1, "children": [{"id": 2, "children": [{"id": -2}]}]})"))
                  .error()
                  .message,
              "invalid value: integer `-2`, expected u64");
}

enum class Size : std::uint8_t { Small, Large };
constexpr VariantDecl kSizes[] = {{.name = "small"}, {.name = "large", .description = "Big."}};
constexpr EnumDecl kSizeDecl{.name = "Size", .description = "", .variants = kSizes};
const EnumDecl& enum_declaration(Size) { return kSizeDecl; }

struct Strict {
    std::uint64_t clip = 0;
    std::optional<Size> size;
    std::optional<float> gain;
    static const RecordDecl& declaration();
};
constexpr FieldDecl kStrictFields[] = {field<&Strict::clip>("clip"), field<&Strict::size>("size").may_be_null(),
                                       field<&Strict::gain>("gain")};
const RecordDecl& Strict::declaration() {
    static constexpr RecordDecl d{"Strict", "Refuses strangers.", kStrictFields, true};
    return d;
}

TEST(WireSchema, StrictRecordsAndHeldPlaces) {
    const Json schema = build_parameters_schema<Strict>();
    EXPECT_EQ(schema["additionalProperties"], false);
    EXPECT_EQ(schema["required"], json(R"(["clip"])"));
    EXPECT_EQ(schema["properties"]["gain"], json(R"({"type": ["number", "null"], "format": "float"})"));
    // A mixed enumeration keeps its own description-less form inside the wrapper.
    EXPECT_EQ(schema["properties"]["size"],
              json(R"({"anyOf": [{"oneOf": [{"type": "string", "enum": ["small"]},
                                            {"type": "string", "const": "large", "description": "Big."}]},
                                 {"type": "null"}]})"));

    struct Case {
        std::string_view args;
        std::string error;
    };
    const Case cases[] = {
        {R"({"aaa": 1, "clip": "x"})", "unknown field `aaa`, expected one of `clip`, `size`, `gain`"},
        {R"({"clip": "x", "zzz": 1})", "invalid type: string \"x\", expected u64"},
        {R"({"clip": 1})", ""},
        {R"({"clip": 1, "gain": 1e300})", ""},
        {"[1, null]", ""},
        // a place that may hold null must still be there
        {"[1]", "invalid length 1, expected struct Strict with 3 elements"},
        {R"([1, "huge"])", "unknown variant `huge`, expected `small` or `large`"},
        {"[1, null, true]", "invalid type: boolean `true`, expected f32"},
    };
    for (const Case& c : cases) {
        auto r = decode_record<Strict>(json(c.args));
        EXPECT_EQ(r ? std::string() : r.error().message, c.error) << c.args;
    }
    EXPECT_EQ(decode_record<Strict>(json(R"({"clip": 1, "gain": 1e300})"))->gain,
              std::numeric_limits<float>::infinity());
    EXPECT_EQ(decode_record<Strict>(json(R"({"clip": 1, "gain": 0.1})"))->gain, 0.1f);
}

// Enumerations whose variants carry fields.
struct Bezier {
    std::array<float, 4> points{};
    static const RecordDecl& declaration();
};
constexpr FieldDecl kBezierFields[] = {field<&Bezier::points>("points")};
constexpr RecordDecl kBezierDecl{"Bezier", "", kBezierFields};
const RecordDecl& Bezier::declaration() { return kBezierDecl; }

struct Label {
    std::string content;
};
constexpr FieldDecl kLabelFields[] = {field<&Label::content>("content", "The words.")};
constexpr RecordDecl kLabelDecl{"Label", "", kLabelFields};

constexpr VariantDecl kEasings[] = {
    {.name = "linear"}, {.name = "hold", .description = "Jump."}, {.name = "bezier", .fields = &kBezierDecl}};
constexpr EnumDecl kEasing{.name = "Easing", .description = "How.", .variants = kEasings};

constexpr VariantDecl kMakers[] = {{.name = "text", .description = "Words.", .fields = &kLabelDecl},
                                   {.name = "blank"}};
constexpr EnumDecl kMaker{.name = "Maker", .description = "", .variants = kMakers, .form = EnumForm::Tagged,
                          .tag = "type"};

constexpr VariantDecl kScales[] = {
    {.name = "Uniform", .description = "One factor.", .content_schema = &detail::schema_of<double>},
    {.name = "Axes", .content_schema = &detail::schema_of<std::array<double, 2>>}};
constexpr EnumDecl kScale{.name = "Scale", .description = "Size.", .variants = kScales, .form = EnumForm::Untagged};

TEST(WireSchema, EnumerationForms) {
    SchemaGenerator g;
    EXPECT_EQ(g.enum_subschema(kEasing), json(R"({"description": "How.", "oneOf": [
        {"type": "string", "enum": ["linear"]},
        {"type": "string", "const": "hold", "description": "Jump."},
        {"type": "object", "additionalProperties": false, "required": ["bezier"],
         "properties": {"bezier": {"type": "object", "required": ["points"], "properties": {"points":
             {"type": "array", "minItems": 4, "maxItems": 4, "items": {"type": "number", "format": "float"}}}}}}]})"));
    EXPECT_EQ(g.enum_subschema(kMaker), json(R"({"oneOf": [
        {"type": "object", "description": "Words.", "required": ["type", "content"],
         "properties": {"type": {"type": "string", "const": "text"},
                        "content": {"type": "string", "description": "The words."}}},
        {"type": "object", "required": ["type"], "properties": {"type": {"type": "string", "const": "blank"}}}]})"));
    EXPECT_EQ(g.enum_subschema(kScale), json(R"({"description": "Size.", "anyOf": [
        {"type": "number", "format": "double", "description": "One factor."},
        {"type": "array", "minItems": 2, "maxItems": 2, "items": {"type": "number", "format": "double"}}]})"));

    // A variant with fields: read from its object content only.
    Bezier b;
    EXPECT_EQ(read_struct_variant(Bezier::declaration(), nullptr, &b).error().message,
              "invalid type: unit variant, expected struct variant");
    const Json points = json("[0, 1, 0.5, 1]");
    EXPECT_EQ(read_struct_variant(Bezier::declaration(), &points, &b).error().message,
              "invalid type: sequence, expected struct variant");
    const Json bezier = json(R"({"bezier": {"points": [0, 1, 0.5, 1], "extra": 1}})");
    auto named = decode_named_variant(kEasing, bezier);
    ASSERT_TRUE(named.has_value());
    EXPECT_EQ(named->index, 2U);
    ASSERT_TRUE(read_struct_variant(Bezier::declaration(), named->content, &b).has_value());
    EXPECT_EQ(b.points[2], 0.5f);
}

TEST(WireSchema, NumbersAreDescribedAsTheyWereWritten) {
    struct Case {
        std::string_view text;
        std::string found;
    };
    const Case cases[] = {
        {"3.0", "floating point `3.0`"},
        {"1e2", "floating point `100.0`"},
        {"-1.5", "floating point `-1.5`"},
        {"1e39", "floating point `1e39`"},
        {"1.5e-7", "floating point `1.5e-7`"},
        {"-0.0", "floating point `-0.0`"},
        {"18446744073709551615", "integer `18446744073709551615`"},
        {"-9223372036854775808", "integer `-9223372036854775808`"},
        {R"("a\"b\\c\n\u0001")", R"(string "a\"b\\c\n\u{1}")"},
        {"[]", "sequence"},
        {"{}", "map"},
        {"false", "boolean `false`"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(found_text(json(c.text)), c.found) << c.text;
    }
    EXPECT_EQ(u32_from_json(json("4294967295")).value(), 4294967295U);
    EXPECT_EQ(u32_from_json(json("4294967296")).error().message, "invalid value: integer `4294967296`, expected u32");
    EXPECT_EQ(f64_from_json(json("2")).value(), 2.0);
    EXPECT_EQ(f64_from_json(json("\"2\"")).error().message, "invalid type: string \"2\", expected f64");
}

}  // namespace
}  // namespace tarvine::ai::wire
