// File lookup: search paths in order, names with and without their search folder, absolute
// paths, missing files, reading text, and the writable folder.
#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>

#include "engine/io/FileUtils.h"

using namespace engine;
namespace fs = std::filesystem;

namespace {

// Each test gets a folder of its own as the asset root. FileUtils is one shared instance, so its
// former root and search paths are saved before the test and put back afterwards; otherwise later
// tests in the process would look files up in a deleted folder.
class FileUtilsTest : public testing::Test {
protected:
    void SetUp() override {
        // The process id keeps parallel runs apart and the test name keeps tests apart within one
        // run. A folder left by an earlier process with the same id is removed first.
        root_ = fs::temp_directory_path() /
                ("files-test-" + std::to_string(::getpid()) + "-" +
                 testing::UnitTest::GetInstance()->current_test_info()->name());
        fs::remove_all(root_);
        FileUtils& files = FileUtils::instance();
        savedRoot_ = files.assetRoot();
        savedSearch_ = files.searchPaths();
        files.setAssetRoot(root_.string());
        files.setSearchPaths({});
    }

    void TearDown() override {
        FileUtils& files = FileUtils::instance();
        files.setAssetRoot(savedRoot_);
        files.setSearchPaths(savedSearch_);
        fs::remove_all(root_);
    }

    // Creates `relative` under the asset root holding `text`; answers its full path.
    std::string put(const std::string& relative, const std::string& text) {
        fs::path path = root_ / relative;
        fs::create_directories(path.parent_path());
        // The stream is a temporary, so the file is flushed and closed at the end of this
        // statement, before the caller can look for it.
        std::ofstream(path, std::ios::binary) << text;
        return path.string();
    }

    static FileUtils& files() { return FileUtils::instance(); }

    fs::path root_;
    std::string savedRoot_;
    std::vector<std::string> savedSearch_;
};

}  // namespace

TEST_F(FileUtilsTest, SearchPathsAreTriedInTheOrderTheyWereAdded) {
    // Each copy holds the name of its place, so the text read back tells which one was found.
    put("a/both.txt", "a");
    put("b/both.txt", "b");
    std::string onlyB = put("b/only-b.txt", "b");
    std::string atRoot = put("both.txt", "root");
    files().addSearchPath("a");
    files().addSearchPath("b");
    EXPECT_EQ(files().searchPaths(), (std::vector<std::string>{"a", "b"}));
    // The root itself comes before every search path.
    EXPECT_EQ(files().fullPathForFilename("both.txt"), atRoot);
    // With the root copy gone, "a" must win over "b".
    fs::remove(atRoot);
    EXPECT_EQ(files().readText("both.txt"), "a");
    EXPECT_EQ(files().fullPathForFilename("only-b.txt"), onlyB);
}

TEST_F(FileUtilsTest, ANameResolvesWithOrWithoutItsSearchFolder) {
    std::string sound = put("sounds/x.mp3", "mp3");
    files().addSearchPath("sounds");
    EXPECT_EQ(files().fullPathForFilename("sounds/x.mp3"), sound);
    EXPECT_EQ(files().fullPathForFilename("x.mp3"), sound);
    EXPECT_TRUE(files().isFileExist("x.mp3"));
}

TEST_F(FileUtilsTest, AbsolutePathsAreTakenAsTheyAre) {
    std::string absolute = put("elsewhere/pic.png", "png");
    // The new root is never created, so only the absolute name itself can lead to the file.
    files().setAssetRoot((root_ / "unrelated").string());
    EXPECT_EQ(files().fullPathForFilename(absolute), absolute);
    EXPECT_EQ(files().fullPathForFilename((root_ / "elsewhere/missing.png").string()), "");
}

TEST_F(FileUtilsTest, MissingFilesAndFoldersAnswerEmpty) {
    put("sounds/x.mp3", "mp3");
    files().addSearchPath("sounds");
    // "sounds" exists but is a folder, and an empty name joined to the root would give the root
    // folder; neither counts as a file.
    for (const char* name : {"nothing.mp3", "sounds", "", "sounds/nothing.mp3"}) {
        EXPECT_EQ(files().fullPathForFilename(name), "") << name;
        EXPECT_FALSE(files().isFileExist(name)) << name;
        EXPECT_FALSE(files().readText(name).has_value()) << name;
    }
}

TEST_F(FileUtilsTest, ReadTextKeepsEveryByte) {
    // The length is given because the text holds a zero byte, where a plain C string would end: 8
    // + 2 + 4 + 1 + 7 + 1 = 23 bytes.
    const std::string bytes("line one\r\nnul \0 inside\n", 23);
    put("data.bin", bytes);
    EXPECT_EQ(files().readText("data.bin"), bytes);
}

TEST_F(FileUtilsTest, WritablePathIsCreatedAndEndsWithASlash) {
    // One path comes without a closing slash and one with it; both must end in a single slash.
    for (const std::string& given : {(root_ / "w" / "deep").string(), (root_ / "v/").string()}) {
        files().setWritablePath(given);
        std::string folder = files().writablePath();
        EXPECT_TRUE(fs::is_directory(folder)) << folder;
        // Stops the test here on an empty answer, since back() on an empty string is undefined.
        ASSERT_FALSE(folder.empty());
        EXPECT_EQ(folder.back(), '/');
        EXPECT_EQ(folder.find("//"), std::string::npos) << folder;
    }
    files().setWritablePath("");  // back to the default folder; asking for it would create it
}
