// A whole generator run: real files beside the manifests, copies of the rest of the content,
// incremental rebuilds, and the errors of bad manifests.
#include <SDL.h>
#include <SDL_image.h>

#include <algorithm>
#include <map>

#include "TempContent.h"
#include "tools/content-gen/Manifest.h"

namespace contentgen::test {

namespace {

// Exercises the generator through real folders: each ContentRun test writes manifests and files
// into a temporary content folder, calls run() and compares the output folder and the returned
// Report with what it expects. Several tests call run() repeatedly on the same output folder,
// because rebuilding and removal depend on what the previous run left there. One test starts the
// built executable instead, to check its exit code and printed errors, and the last one loads the
// project's own manifests.
constexpr const char* kHome = R"({"file": "home.png", "size": [96, 96], "label": "home"})";
constexpr const char* kClick = R"({"file": "sounds/selection.mp3", "family": "click"})";

// A small real PNG, as an artist would drop into the content folder.
void writeRealPng(const std::filesystem::path& path) {
    // The 3 by 5 size differs from the 96 by 96 in kHome, so the real file and the drawn
    // placeholder can be told apart.
    SDL_Surface* surface = SDL_CreateRGBSurfaceWithFormat(0, 3, 5, 32, SDL_PIXELFORMAT_RGBA32);
    SDL_FillRect(surface, nullptr, 0xff00ff00);
    std::filesystem::create_directories(path.parent_path());
    IMG_SavePNG(surface, path.c_str());
    SDL_FreeSurface(surface);
}

// Keyed by relative path, so comparing two of these maps shows added, removed and rewritten files
// at once.
std::map<std::string, std::filesystem::file_time_type> times(const std::filesystem::path& dir) {
    std::map<std::string, std::filesystem::file_time_type> result;
    for (const auto& entry : std::filesystem::recursive_directory_iterator(dir)) {
        if (entry.is_regular_file())
            result[entry.path().lexically_relative(dir).string()] = entry.last_write_time();
    }
    return result;
}

}  // namespace

using ContentRun = TempContent;

TEST_F(ContentRun, RealFileReplacesItsPlaceholderAndItsRemovalBringsItBack) {
    writePictures(kHome);
    writeRealPng(content_ / "home.png");
    Report report = run();
    ASSERT_TRUE(report.errors.empty()) << joined(report.errors);
    // Compares bytes: the real file has to arrive exactly as it is, not decoded and saved again.
    EXPECT_EQ(read(out_ / "home.png"), read(content_ / "home.png"));

    std::filesystem::remove(content_ / "home.png");
    ASSERT_TRUE(run().errors.empty());
    SDL_Surface* placeholder = IMG_Load((out_ / "home.png").c_str());
    ASSERT_NE(placeholder, nullptr);
    // The width comes from the recipe again; the removed file was 3 pixels wide.
    EXPECT_EQ(placeholder->w, 96);
    SDL_FreeSurface(placeholder);
}

TEST_F(ContentRun, MisnamedRealFileIsAnErrorAndThePlaceholderIsKept) {
    writePictures(kHome);
    writeSounds(kClick);
    // Both files have the right extension but start like another format, so only a look at their
    // contents can tell.
    write("home.png", "GIF89a not really a png");
    write("sounds/selection.mp3", "RIFF....WAVE");
    Report report = run();
    ASSERT_EQ(report.errors.size(), 2u) << joined(report.errors);
    EXPECT_NE(joined(report.errors).find("home.png: not a PNG file"), std::string::npos);
    EXPECT_NE(joined(report.errors).find("selection.mp3: not an MP3 file"), std::string::npos);
    // The output must not be the rejected bytes, even though the run reported an error for them.
    EXPECT_NE(read(out_ / "home.png"), read(content_ / "home.png"));
    EXPECT_NE(read(out_ / "sounds/selection.mp3"), read(content_ / "sounds/selection.mp3"));
}

TEST_F(ContentRun, OtherContentIsCopiedByRelativePathButManifestsAndNotesAreNot) {
    writePictures(kHome);
    write("mainBg.csb", R"({"root": {}})");
    write("particles/explosion.plist", R"({"duration": -1})");
    // The name has a space and parentheses, which must survive the copy. Starting with "ID3" is
    // enough here for the file to pass as an MP3.
    write("levels/eating-sound (1).mp3", "ID3 a real sound");
    write("ASSETS.md", "# notes");
    write("levels/README.md", "# more notes");
    write(".hidden/secret.csb", "{}");
    ASSERT_TRUE(run().errors.empty());

    EXPECT_EQ(read(out_ / "mainBg.csb"), R"({"root": {}})");
    EXPECT_EQ(read(out_ / "particles/explosion.plist"), R"({"duration": -1})");
    EXPECT_EQ(read(out_ / "levels/eating-sound (1).mp3"), "ID3 a real sound");
    for (const char* absent :
         {"pictures.json", "ASSETS.md", "levels/README.md", ".hidden/secret.csb"})
        EXPECT_FALSE(std::filesystem::exists(out_ / absent)) << absent;
}

TEST_F(ContentRun, SecondRunRewritesNothingAndLaterRunsOnlyWhatChanged) {
    writePictures(std::string(kHome) + R"(, {"file": "next.png", "shape": "arrow-right"})");
    writeSounds(kClick);
    write("mainBg.csb", "{}");
    Report first = run();
    ASSERT_TRUE(first.errors.empty()) << joined(first.errors);
    // Two pictures, one sound and one copied file.
    EXPECT_EQ(first.written.size(), 4u);
    auto before = times(out_);

    Report second = run();
    EXPECT_TRUE(second.written.empty());
    EXPECT_EQ(second.unchanged, 4);
    // The timestamps also catch a file rewritten with identical bytes.
    EXPECT_EQ(times(out_), before);

    // One recipe changed, one output deleted by hand, one entry dropped: exactly those move.
    writePictures(R"({"file": "home.png", "size": [96, 96], "label": "home", "color": "#ff0000"})");
    // The click's recipe stays the same, so only the missing output can make the third run write
    // it again.
    std::filesystem::remove(out_ / "sounds/selection.mp3");
    Report third = run();
    ASSERT_TRUE(third.errors.empty()) << joined(third.errors);
    // The comparison is exact and ordered: the copied mainBg.csb must not appear, and home.png has
    // to come first.
    EXPECT_EQ(third.written, (std::vector<std::string>{"home.png", "sounds/selection.mp3"}));
    EXPECT_EQ(third.removed, 1);
    EXPECT_FALSE(std::filesystem::exists(out_ / "next.png"));
    EXPECT_EQ(times(out_)["mainBg.csb"], before["mainBg.csb"]);
}

TEST_F(ContentRun, AFileTheGeneratorDidNotMakeIsNeverRemoved) {
    std::filesystem::create_directories(out_);
    std::ofstream(out_ / "keep.txt") << "mine";
    writePictures(kHome);
    ASSERT_TRUE(run().errors.empty());
    // Writes a manifest with no entries. The placeholder from the first run then has to go, while
    // keep.txt, which was there before any run, has to stay.
    writePictures("");
    ASSERT_TRUE(run().errors.empty());
    EXPECT_FALSE(std::filesystem::exists(out_ / "home.png"));
    EXPECT_TRUE(std::filesystem::exists(out_ / "keep.txt"));
}

// One row of the table below. An empty string for pictures or sounds means that manifest is not
// written for the row.
struct BadManifest {
    const char* name;
    const char* pictures;  // the array's entries, or a whole file when it starts with '!'
    const char* sounds;
    const char* expected;  // part of the error
};

TEST_F(ContentRun, BadManifestsAreListedWithWhereAndWhat) {
    // The expected texts are fragments, so the rest of a message may change freely. In the first
    // row the stray comma is on the second line of the file, hence the ":2:".
    const BadManifest cases[] = {
        {"bad JSON", "!{\"pictures\": [\n  {\"file\": \"a.png\",}\n]}", "", "pictures.json:2:"},
        {"not a list", "!{\"picture\": []}", "", "an array \"pictures\""},
        {"no file", R"({"size": [4, 4]})", "", "entry 1: no \"file\""},
        {"duplicate", R"({"file": "a.png"}, {"file": "a.png"})", "", "\"a.png\" is listed twice"},
        {"bad colour", R"({"file": "a.png", "color": "#12345"})", "", "bad colour \"#12345\""},
        {"bad outline", R"({"file": "a.png", "outline": "red"})", "",
         "bad colour \"red\" in \"outline\""},
        {"unknown shape", R"({"file": "a.png", "shape": "hexagon"})", "",
         "unknown shape \"hexagon\""},
        {"typo field", R"({"file": "a.png", "colour": "#fff"})", "", "unknown field \"colour\""},
        {"bad size", R"({"file": "a.png", "size": [0, 5]})", "", "\"size\" must be"},
        {"bad alpha", R"({"file": "a.png", "alpha": 2})", "", "\"alpha\" must be"},
        {"wrong extension", R"({"file": "a.jpg"})", "", "must end in \".png\""},
        {"escaping path", R"({"file": "../a.png"})", "", "\"..\" part"},
        {"no family", "", R"({"file": "a.mp3"})", "entry 1 (\"a.mp3\"): no \"family\""},
        {"unknown family", "", R"({"file": "a.mp3", "family": "opera"})",
         "unknown family \"opera\""},
        {"bad note", "", R"({"file": "a.mp3", "family": "jingle", "notes": ["C4", "H4"]})",
         "bad note \"H4\""},
        {"notes on a tone", "", R"({"file": "a.mp3", "family": "tone", "notes": ["C4"]})",
         "\"notes\" only applies"},
        {"bad seconds", "", R"({"file": "a.mp3", "family": "tone", "seconds": 0})",
         "\"seconds\" must be"},
    };
    for (const BadManifest& c : cases) {
        // Adds the row's name to a failure message, as all rows share the same checks.
        SCOPED_TRACE(c.name);
        // The rows share one content folder, so the previous row's manifests must go first or
        // their errors would mix with this row's. Removing a file that does not exist is no error
        // here.
        std::filesystem::remove(content_ / "pictures.json");
        std::filesystem::remove(content_ / "sounds.json");
        if (c.pictures[0] == '!')
            write("pictures.json", c.pictures + 1);
        else if (c.pictures[0])
            writePictures(c.pictures);
        if (c.sounds[0])
            writeSounds(c.sounds);
        Report report = run();
        // A failure here ends the whole test, so the rows after it are not tried.
        ASSERT_FALSE(report.errors.empty());
        EXPECT_NE(joined(report.errors).find(c.expected), std::string::npos)
            << joined(report.errors);
    }
}

TEST_F(ContentRun, ABadEntryDoesNotStopTheOthers) {
    // The bad entry comes first, so home.png is only made if the generator carries on after the
    // error.
    writePictures(std::string(R"({"file": "broken.png", "color": "blue"}, )") + kHome);
    Report report = run();
    EXPECT_EQ(report.errors.size(), 1u) << joined(report.errors);
    EXPECT_TRUE(std::filesystem::exists(out_ / "home.png"));
    EXPECT_FALSE(std::filesystem::exists(out_ / "broken.png"));
}

TEST_F(ContentRun, TheToolExitsOneAndPrintsEachError) {
    writePictures(R"({"file": "a.png", "color": "#zzz"}, {"size": [2, 2]})");
    std::filesystem::path log = root_ / "log.txt";
    // The single quotes keep paths with spaces in one piece for the shell. Only stderr goes to the
    // log, which is where the tool prints its errors.
    std::string command = std::string("'") + CONTENT_GEN_EXE + "' --content '" + content_.string() +
                          "' --out '" + out_.string() + "' 2> '" + log.string() + "'";
    int status = std::system(command.c_str());
    // The exit code can only be read if the process ended normally. The 1 also tells reported
    // problems apart from a usage error, which exits with 2.
    ASSERT_TRUE(WIFEXITED(status));
    EXPECT_EQ(WEXITSTATUS(status), 1);
    std::string printed = read(log);
    EXPECT_NE(printed.find("bad colour \"#zzz\""), std::string::npos) << printed;
    // Entries are counted from 1, so this is the second one, reported although the first was bad
    // as well.
    EXPECT_NE(printed.find("entry 2: no \"file\""), std::string::npos) << printed;
}

TEST(ProjectManifests, ReadWithoutErrorsAndEachStaysSortedByFileName) {
    std::vector<std::string> errors;
    // Errors are checked once for the whole folder here; the loop then loads each manifest alone,
    // because the order has to hold within a file and not across files.
    loadManifests(PROJECT_CONTENT_DIR, errors);
    EXPECT_TRUE(errors.empty()) << joined(errors);
    auto sorted = [](const auto& recipes) {
        return std::is_sorted(recipes.begin(), recipes.end(),
                              [](const auto& a, const auto& b) { return a.file < b.file; });
    };
    for (const auto& entry : std::filesystem::directory_iterator(PROJECT_CONTENT_DIR)) {
        std::string name = entry.path().filename().string();
        // Collects errors only because the loaders need a list; the check above has already
        // covered them.
        std::vector<std::string> ignored;
        if (isManifestName(name, kPictureStem)) {
            EXPECT_TRUE(sorted(loadPictureManifest(entry.path(), ignored))) << name;
        }
        if (isManifestName(name, kSoundStem)) {
            EXPECT_TRUE(sorted(loadSoundManifest(entry.path(), ignored))) << name;
        }
    }
}

}  // namespace contentgen::test
