// Test helper: a throw-away content folder and output folder, with small writers and readers.
#pragma once

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

#include "tools/content-gen/ContentGen.h"

namespace contentgen::test {

// Gives each test a fresh directory under the system temp path and deletes it afterwards. A test
// first writes manifests into the content folder, then calls run, then inspects the output folder.
// Nothing here clears the output between two runs, so a test that needs a clean second run removes
// it itself.
class TempContent : public ::testing::Test {
protected:
    void SetUp() override {
        std::string pattern =
            (std::filesystem::temp_directory_path() / "content-gen-XXXXXX").string();
        // mkdtemp replaces the X characters in place, so pattern must be writable and afterwards
        // holds the real directory name.
        ASSERT_NE(mkdtemp(pattern.data()), nullptr);
        root_ = pattern;
        content_ = root_ / "content";
        out_ = root_ / "out";
        std::filesystem::create_directories(content_);
    }
    void TearDown() override { std::filesystem::remove_all(root_); }

    void write(const std::string& rel, const std::string& text) {
        std::filesystem::path path = content_ / rel;
        std::filesystem::create_directories(path.parent_path());
        // The temporary stream closes at the end of this statement, so the text is on disk before
        // run reads it.
        std::ofstream(path, std::ios::binary) << text;
    }
    void writePictures(const std::string& entries) {
        // Entries are JSON objects separated by commas, without a trailing one.
        write("pictures.json", "{\"pictures\": [" + entries + "]}");
    }
    void writeSounds(const std::string& entries) {
        write("sounds.json", "{\"sounds\": [" + entries + "]}");
    }

    static std::string read(const std::filesystem::path& path) {
        std::ifstream in(path, std::ios::binary);
        std::stringstream text;
        text << in.rdbuf();
        return text.str();
    }

    Report run(std::vector<std::string> fontPaths = {}) {
        Options options{content_, out_, std::move(fontPaths), 2};
        return generateContent(options);
    }

    std::filesystem::path root_, content_, out_;
};

// Every error line joined, for readable failure messages.
inline std::string joined(const std::vector<std::string>& lines) {
    std::string text;
    for (const std::string& line : lines)
        text += line + "\n";
    return text;
}

}  // namespace contentgen::test
