#include <gtest/gtest.h>

#include <string>

#include "tarvine/models/persist/document_header.hpp"
#include "tarvine/models/persist/json_parser.hpp"

using namespace tarvine::models;
using namespace tarvine::models::persist;

namespace {

JsonValue json(std::string_view text) {
    auto r = parse_json(text);
    EXPECT_TRUE(r.has_value()) << text;
    return r ? *r : JsonValue{};
}

std::string schema_or_error(const ReadResult<ProjectSchema>& r) {
    return r ? r->debug_string() : r.error().message;
}

constexpr const char* kRepr = "data did not match any form of a schema header (an object or a version number)";

}  // namespace

TEST(DocumentHeader, ProjectHeaderForms) {
    struct Case {
        const char* json;
        std::string result;
    };
    const Case cases[] = {
        {"2", R"(ProjectSchema { version: 2, kind: "tarvine.project", extensions: [] })"},
        {R"({"version": 2, "kind": "tarvine.project"})",
         R"(ProjectSchema { version: 2, kind: "tarvine.project", extensions: [] })"},
        {R"([2, "tarvine.project"])", R"(ProjectSchema { version: 2, kind: "tarvine.project", extensions: [] })"},
        {R"([2, "k", ["e"]])", R"(ProjectSchema { version: 2, kind: "k", extensions: ["e"] })"},
        {R"({"version": 2, "kind": "x", "note": [1, {}]})", R"(ProjectSchema { version: 2, kind: "x", extensions: [] })"},
        {R"({"version": 1, "kind": "", "extensions": ["a", "b"]})",
         R"(ProjectSchema { version: 1, kind: "", extensions: ["a", "b"] })"},
        {"2.0", kRepr},
        {R"("2")", kRepr},
        {"-1", kRepr},
        {"4294967296", kRepr},
        {R"({"version": 2})", kRepr},
        {R"({"kind": "tarvine.project"})", kRepr},
        {R"({"version": 2, "kind": "tarvine.project", "extensions": ["a", 1]})", kRepr},
        {R"([2, "tarvine.project", [], 0])", kRepr},
        {"null", kRepr},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(schema_or_error(read_schema_value(json(c.json))), c.result) << c.json;
    }
}

TEST(DocumentHeader, TemplateHeaderReportsItsOwnMessages) {
    struct Case {
        const char* json;
        const char* message;
    };
    const Case cases[] = {
        {R"({"version": 2})", "missing field `kind`"},
        {"{}", "missing field `version`"},
        {"2", "invalid type: integer `2`, expected a project schema object"},
        {R"([2, "tarvine.template", [], 0])", "invalid length 4, expected fewer elements in array"},
        {"[]", "invalid length 0, expected an array of 3 project schema fields"},
        {"[2]", "invalid length 1, expected an array of 3 project schema fields"},
        {R"({"version": -1, "kind": "k"})", "invalid value: integer `-1`, expected u32"},
        {R"({"version": 2, "kind": 5})", "invalid type: integer `5`, expected a string"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(schema_or_error(read_schema_record(json(c.json))), c.message) << c.json;
    }
}

TEST(DocumentHeader, OpeningRoadUpToTheRecords) {
    const std::string unsupported_prefix = "unsupported project schema (found ";
    const std::string expected_current =
        R"(, expected ProjectSchema { version: 2, kind: "tarvine.project", extensions: [] }))";
    struct Case {
        const char* text;
        std::string result;  // the schema's debug form, or the error's message
    };
    const Case cases[] = {
        {R"({"project": {"name": "a"}, "version": 1})",
         R"(ProjectSchema { version: 1, kind: "tarvine.project", extensions: [] })"},
        {R"({"project": {"schema": {"version": 0, "kind": "tarvine.project"}}, "version": 2})",
         R"(ProjectSchema { version: 2, kind: "tarvine.project", extensions: [] })"},
        {R"({"project": {"schema_version": 1}, "version": 2})",
         R"(ProjectSchema { version: 1, kind: "tarvine.project", extensions: [] })"},
        {R"({"project": {"schema": {"version": 1, "kind": "tarvine.project"}}, "version": 2})",
         R"(ProjectSchema { version: 1, kind: "tarvine.project", extensions: [] })"},
        {R"({"project": {}, "version": "2"})", "invalid project file: missing schema"},
        {R"({"project": {}, "version": -1})", "invalid project file: missing schema"},
        {R"({"project": {}, "version": 2.5})", "invalid project file: missing schema"},
        {R"({"project": {}, "version": 4294967296})", std::string("invalid project file: invalid schema: ") + kRepr},
        {R"({"project": 5, "version": 1})", "invalid project file: missing schema"},
        {"[]", "invalid project file: missing schema"},
        {R"("schema")", "invalid project file: missing schema"},
        {R"({"project": {}, "version": 1, "schema": 2})",
         R"(ProjectSchema { version: 2, kind: "tarvine.project", extensions: [] })"},
        {R"({"schema": 2, "schema_version": 7})",
         R"(ProjectSchema { version: 2, kind: "tarvine.project", extensions: [] })"},
        {R"({"schema_version": 1})", R"(ProjectSchema { version: 1, kind: "tarvine.project", extensions: [] })"},
        {R"({"schema": {"version": 2, "kind": ""}})",
         R"(ProjectSchema { version: 2, kind: "tarvine.project", extensions: [] })"},
        {R"({"schema": {"version": 2, "kind": "tarvine.project", "extensions": ["x"]}})",
         R"(ProjectSchema { version: 2, kind: "tarvine.project", extensions: ["x"] })"},
        {R"({"schema": {"version": 2, "kind": "tarvine.project"}})",
         R"(ProjectSchema { version: 2, kind: "tarvine.project", extensions: [] })"},
        {R"({"schema": "2"})", std::string("invalid project file: invalid schema: ") + kRepr + " at line 1 column 12"},
        {R"({"schema": 0})", unsupported_prefix +
                                 R"(ProjectSchema { version: 0, kind: "tarvine.project", extensions: [] })" +
                                 expected_current},
        {R"({"schema": 3})", unsupported_prefix +
                                 R"(ProjectSchema { version: 3, kind: "tarvine.project", extensions: [] })" +
                                 expected_current},
        {R"({"schema": {"version": 2, "kind": "tarvine.template"}})",
         unsupported_prefix + R"(ProjectSchema { version: 2, kind: "tarvine.template", extensions: [] })" +
             expected_current},
        {R"({"schema": {"version": 2, "kind": "Tarvine.project\u0007"}})",
         unsupported_prefix + R"(ProjectSchema { version: 2, kind: "Tarvine.project\u{7}", extensions: [] })" +
             expected_current},
        {R"({"schema": 2} {})", "invalid project file: trailing characters at line 1 column 15"},
        {"{} x", "invalid project file: trailing characters at line 1 column 4"},
        {"", "invalid project file: EOF while parsing a value at line 1 column 0"},
    };
    for (const Case& c : cases) {
        const auto doc = open_project_document(c.text);
        EXPECT_EQ(doc ? doc->schema.debug_string() : doc.error().message(), c.result) << c.text;
    }
}

TEST(DocumentHeader, LegacyRootIsTakenApart) {
    auto doc = open_project_document(R"({"project": {"name": "a", "id": 3}, "version": 1, "extra": true})");
    ASSERT_TRUE(doc.has_value());
    EXPECT_EQ(doc->root, json(R"({"id": 3, "name": "a", "schema": 1})"));

    // A root that is not legacy is not touched.
    JsonValue root = json(R"({"project": {}, "version": 1, "schema_version": 2})");
    const JsonValue before = root;
    unwrap_legacy_document(root);
    EXPECT_EQ(root, before);
}

TEST(DocumentHeader, WrittenFormAndVersionOneSavesAsVersionTwo) {
    JsonWriter w;
    w.begin_object();
    w.key("schema");
    write_schema(w, ProjectSchema::current());
    w.field_u64("id", 1);
    w.end_object();
    EXPECT_EQ(*std::move(w).finish(),
              "{\n"
              "  \"schema\": {\n"
              "    \"version\": 2,\n"
              "    \"kind\": \"tarvine.project\"\n"
              "  },\n"
              "  \"id\": 1\n"
              "}\n");

    const auto doc = open_project_document(
        R"({"project": {"schema": {"version": 1, "kind": "", "extensions": ["x"]}}, "version": 1})");
    ASSERT_TRUE(doc.has_value());
    EXPECT_EQ(doc->schema.version, 1U);
    JsonWriter saved;
    write_schema(saved, saved_schema(doc->schema));
    EXPECT_EQ(*std::move(saved).finish(),
              "{\n"
              "  \"version\": 2,\n"
              "  \"kind\": \"tarvine.project\",\n"
              "  \"extensions\": [\n"
              "    \"x\"\n"
              "  ]\n"
              "}\n");
    // And the written header reads back as the current schema with its extension.
    const auto back = open_project_document(R"({"schema": {"version": 2, "kind": "tarvine.project", "extensions": ["x"]}})");
    EXPECT_EQ(back->schema, saved_schema(doc->schema));
}

TEST(DocumentHeader, IoAndReadErrorsBecomeInvalidProjectFile) {
    EXPECT_EQ(to_model_error(IoError{IoErrorKind::NotFound, "No such file or directory"}).message(),
              "invalid project file: No such file or directory");
    EXPECT_EQ(ModelError::invalid_project_file("").message(), "invalid project file: ");
}
