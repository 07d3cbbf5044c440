// The trace file: strings written byte for byte, and a failing file reported.
#include <gtest/gtest.h>
#include <jansson.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <string>

#include "host/Trace.h"

namespace {

namespace fs = std::filesystem;

// The "value" field of the one event written for `value`, read back as JSON.
std::string tracedValue(const std::string& value) {
    fs::path file = fs::temp_directory_path() / ("trace-test-" + std::to_string(::getpid()));
    {
        host::Trace trace;
        EXPECT_TRUE(trace.open(file.string()));
        engine::ValueDict fields;
        fields.set("value", engine::Value(value));
        trace.record("store", fields);
        EXPECT_TRUE(trace.close());
    }
    std::ifstream in(file);
    std::string line;
    std::getline(in, line);
    fs::remove(file);
    json_error_t error;
    json_t* event = json_loads(line.c_str(), JSON_ALLOW_NUL, &error);
    EXPECT_NE(event, nullptr) << line << ": " << error.text;
    json_t* field = json_object_get(event, "value");
    EXPECT_TRUE(json_is_string(field)) << line;
    std::string text =
        field ? std::string(json_string_value(field), json_string_length(field)) : "";
    json_decref(event);
    return text;
}

}  // namespace

TEST(Trace, StringsAreWrittenAsStoredWithWhatIsNotUtf8Escaped) {
    struct Case {
        std::string stored, traced;
    };
    const Case cases[] = {
        {"plain", "plain"},
        {std::string("before\0after", 12), std::string("before\0after", 12)},
        {"caf\xC3\xA9", "caf\xC3\xA9"},        // well-formed UTF-8 stays as it is
        {"\xFFrules\xC3", "\\xFFrules\\xC3"},  // a stray byte, a cut-off sequence
        {"\xED\xA0\x80 \xC0\xAF", "\\xED\\xA0\\x80 \\xC0\\xAF"},  // a surrogate, an overlong '/'
    };
    for (const Case& c : cases)
        EXPECT_EQ(tracedValue(c.stored), c.traced);
}

TEST(Trace, AFileThatCannotBeWrittenIsReported) {
    host::Trace trace;
    ASSERT_TRUE(trace.open("/dev/full"));
    trace.record("scene", {});
    EXPECT_TRUE(trace.failed());
    EXPECT_FALSE(trace.close());
    EXPECT_NE(trace.errorText().find("/dev/full"), std::string::npos) << trace.errorText();
    EXPECT_NE(trace.errorText().find("space"), std::string::npos) << trace.errorText();
}
