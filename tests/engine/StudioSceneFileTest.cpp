// Scene files: building node trees with every property, nested files, the parse cache, and
// missing, malformed and faulty files; finding named nodes.
#include <gtest/gtest.h>

#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <fstream>

#include "engine/io/FileUtils.h"
#include "engine/scene/ParticleSystem.h"
#include "engine/scene/Sprite.h"
#include "engine/studio/Button.h"
#include "engine/studio/NodeSearch.h"
#include "engine/studio/SceneFile.h"
#include "engine/studio/Skeleton.h"
#include "engine/studio/Timeline.h"
#include "tests/engine/StudioTestSupport.h"

using namespace engine;
using studio_test::StudioTest;

namespace {

// Builds node trees and timelines from scene files and checks them together with the content
// errors that the base class collects in `errors`. A tree and its timeline are asked for
// separately, by the same file name, and share one parse of that file. The base class purges that
// cache around each test, so a file is parsed, and its faults reported, afresh in each. Most
// inputs are fixtures; the cache and nesting tests write their own files, because they delete them
// or need a long chain.
class SceneFileTest : public StudioTest {};

TEST_F(SceneFileTest, BuildsEveryNodeTypeWithTheGivenProperties) {
    Node* root = SceneFile::createNode("stage.csb");
    EXPECT_EQ(root->name(), "stage");
    EXPECT_EQ(root->contentSize(), (Size{960, 640}));
    EXPECT_EQ(root->anchorPoint(), (Vec2{0, 0}));

    auto* title = dynamic_cast<Sprite*>(root->childByName("title"));
    ASSERT_NE(title, nullptr);
    EXPECT_EQ(title->pictureName(), "rect.png");
    // rect.png is 20 x 10, so the 10 x 8 here is a part of the picture chosen by the file, and the
    // sprite's size follows that part.
    EXPECT_EQ(title->textureRect(), (Rect{0, 0, 10, 8}));
    EXPECT_EQ(title->contentSize(), (Size{10, 8}));
    EXPECT_EQ(title->anchorPoint(), (Vec2{0.5f, 0.5f}));  // a sprite's own default
    EXPECT_EQ(title->opacity(), 128);
    EXPECT_EQ(title->scaleX(), 2);
    EXPECT_EQ(title->scaleY(), 0.5f);
    EXPECT_EQ(title->rotation(), 30);
    EXPECT_EQ(title->localZOrder(), 3);
    EXPECT_EQ(title->tag(), 7);
    EXPECT_FALSE(title->isVisible());
    EXPECT_EQ(root->children().back(), title);  // z 3 draws above its siblings

    EXPECT_NE(dynamic_cast<ParticleSystem*>(root->childByName("sparkle")), nullptr);
    auto* button = dynamic_cast<Button*>(root->childByName("Button_1"));
    ASSERT_NE(button, nullptr);
    EXPECT_EQ(button->pressedPicture(), "buttonPressed.png");
    EXPECT_EQ(button->contentSize(), (Size{100, 50}));
    EXPECT_NE(dynamic_cast<Bone*>(findChild(root, "girl/mainBone/headBone")), nullptr);
    EXPECT_TRUE(errors.empty());
}

TEST_F(SceneFileTest, NestedFileEntryOverridesOnlyWhatItGives) {
    Node* part1 = SceneFile::createNode("stage.csb")->childByName("part1");
    ASSERT_NE(part1, nullptr);
    EXPECT_EQ(part1->position(), (Vec2{1300, 320}));      // from the entry
    EXPECT_EQ(part1->scale(), 0.5f);                      // from the nested root
    EXPECT_EQ(part1->anchorPoint(), (Vec2{0.5f, 0.5f}));  // from the nested root
    // The nested file's children hang directly on part1: the entry and the nested root are one
    // node, with no wrapper between them.
    ASSERT_NE(part1->childByName("rect"), nullptr);
    EXPECT_EQ(part1->childByName("rect")->position(), (Vec2{10, 20}));
}

TEST_F(SceneFileTest, SecondLoadBuildsFromTheParsedFileWithoutReadingIt) {
    // mkdtemp writes the folder's final name over the X's, so this must be a writable array and
    // not a pointer to a literal.
    char pattern[] = "/tmp/studiocache-XXXXXX";
    std::string path = std::string(mkdtemp(pattern)) + "/once.csb";
    // The temporary stream closes at the end of this statement, so the whole text is on disk
    // before createNode reads it.
    std::ofstream(path) << R"({"root": {"name": "r", "children": [{"name": "only"}]},
                              "clips": {"a": [0, 4]}})";
    ASSERT_NE(SceneFile::createNode(path)->childByName("only"), nullptr);
    // With the file gone, another read would fail and report an error, so whatever loads from here
    // on comes from the cache.
    std::remove(path.c_str());

    Node* again = SceneFile::createNode(path);
    EXPECT_NE(again->childByName("only"), nullptr);
    // The timeline is first asked for after the deletion, so the clips must have been kept along
    // with the node tree.
    EXPECT_TRUE(SceneFile::createTimeline(path)->hasClip("a"));
    EXPECT_TRUE(errors.empty());
}

TEST_F(SceneFileTest, MissingFileIsOneContentErrorAndAnEmptyNode) {
    Node* node = SceneFile::createNode("nowhere.csb");
    ASSERT_NE(node, nullptr);
    EXPECT_EQ(node->childCount(), 0u);
    Timeline* timeline = SceneFile::createTimeline("nowhere.csb");
    EXPECT_FALSE(timeline->hasClip("anim"));
    // Two calls asked for the file but one error came: the failure is reported once, not once per
    // request.
    EXPECT_EQ(errorsOf("scene file"), std::vector<std::string>{"nowhere.csb not found"});
}

TEST_F(SceneFileTest, MalformedJsonIsReportedWithItsLineAndLoadsEmpty) {
    Node* node = SceneFile::createNode("broken.csb");
    EXPECT_EQ(node->childCount(), 0u);
    ASSERT_EQ(errorsOf("scene file").size(), 1u);
    // rfind from position 0 can match at the start alone, so this is a prefix test; the parser's
    // own wording after the line number is left open.
    EXPECT_EQ(errorsOf("scene file")[0].rfind("broken.csb:3: ", 0), 0u)
        << errorsOf("scene file")[0];
}

TEST_F(SceneFileTest, FaultyFieldsAreNamedAndTheRestOfTheFileLoads) {
    Node* root = SceneFile::createNode("faulty.csb");
    // All faults of one file arrive in a single content error, so the loop below looks for each
    // message inside the same text.
    ASSERT_EQ(errorsOf("scene file").size(), 1u);
    const std::string report = errorsOf("scene file")[0];
    for (const char* expected : {
             "kept: property \"postion\" is unknown",
             "kept: property \"opacity\" must be a number from 0 to 255",
             "kept: property \"visible\" must be true or false",
             "plain: property \"picture\" does not apply to a node",
             "odd: unknown type",
             "clip \"backwards\"",
             "\"property\" must be position",
             "key 1: the value must be a number of degrees",
             "key 2: unknown easing",
         })
        EXPECT_NE(report.find(expected), std::string::npos) << expected << "\n in: " << report;

    Node* kept = root->childByName("kept");
    ASSERT_NE(kept, nullptr);
    EXPECT_EQ(kept->tag(), 4);
    // The refused opacity leaves the node fully opaque, while its valid tag is still applied.
    EXPECT_EQ(kept->opacity(), 255);
    // An entry of unknown type still yields a node under its name, so lookups by that name go on
    // working.
    EXPECT_NE(root->childByName("odd"), nullptr);

    Timeline* timeline = SceneFile::createTimeline("faulty.csb");
    EXPECT_TRUE(timeline->hasClip("good"));
    EXPECT_FALSE(timeline->hasClip("backwards"));
    // Started before the goto, so the timeline has a node to write to and the rotation is set at
    // once, without a frame in between.
    root->runAction(timeline);
    timeline->gotoFrameAndPause(10);
    EXPECT_EQ(kept->rotation(), 45);  // the usable keys of the track remain
}

TEST_F(SceneFileTest, FileThatIncludesItselfStopsWithAContentError) {
    Node* root = SceneFile::createNode("selfish.csb");
    ASSERT_NE(root->childByName("again"), nullptr);
    // The refused entry still leaves a node with its name, but nothing is built below it.
    EXPECT_EQ(root->childByName("again")->childCount(), 0u);
    ASSERT_EQ(errorsOf("scene file").size(), 1u);
    EXPECT_NE(errorsOf("scene file")[0].find("cannot include itself"), std::string::npos);
}

TEST_F(SceneFileTest, AChainNestedTooDeepStopsAtTheLimitWithOneContentError) {
    // Thousands of files nested in one another once overflowed the stack; 100 show the limit.
    namespace fs = std::filesystem;
    // The process id keeps test processes that run at the same time out of each other's folder.
    fs::path folder = fs::temp_directory_path() / ("scene-chain-" + std::to_string(::getpid()));
    fs::create_directories(folder);
    constexpr int kFiles = 100;
    for (int i = 0; i < kFiles; ++i) {
        std::ofstream out(folder / ("chain" + std::to_string(i) + ".csb"));
        out << "{\"root\": {\"name\": \"n" << i << "\"";
        // File i includes file i + 1, and the last one includes nothing, so the chain is finite
        // and the depth limit alone can cut it short.
        if (i + 1 < kFiles)
            out << ", \"children\": [{\"name\": \"next\", \"type\": \"file\", \"file\": \"chain"
                << i + 1 << ".csb\"}]";
        out << "}}";
    }
    // The entries name files without a folder, so the root must point here; TearDown puts the old
    // root back.
    FileUtils::instance().setAssetRoot(folder.string());
    Node* node = SceneFile::createNode("chain0.csb");
    // Starts at 1 for the root of chain0. Each nested root calls itself "n1", "n2" and so on, but
    // is found as "next", because the name in the including entry wins.
    int depth = 1;
    while ((node = node->childByName("next")))
        ++depth;
    // Removed ahead of the checks, so that a failing ASSERT, which leaves the test at once, cannot
    // leave the folder behind.
    fs::remove_all(folder);
    EXPECT_EQ(depth, 65);  // 64 files, and an empty node where the 65th would go
    ASSERT_EQ(errorsOf("scene file").size(), 1u);
    EXPECT_NE(errorsOf("scene file")[0].find("more than 64 deep"), std::string::npos)
        << errorsOf("scene file")[0];
}

TEST_F(SceneFileTest, FindsNamedNodesByPathAndBreadthFirst) {
    Node* root = SceneFile::createNode("stage.csb");
    Node* lenz = findChild(root, "girl/mainBone/headBone/lenzBone/lenz");
    ASSERT_NE(lenz, nullptr);
    EXPECT_EQ(findNodeByName(root, "lenz"), lenz);
    // An empty path has no steps to take, so it answers the start node itself.
    EXPECT_EQ(findChild(root, ""), root);
    EXPECT_EQ(findChildAs<Sprite>(root, "part1/rect"),
              root->childByName("part1")->childByName("rect"));
    EXPECT_TRUE(errors.empty());

    // Breadth-first: a shallow node wins over a deeper one of the same name.
    Node* shallow = Node::create();
    shallow->setName("lenz");
    root->addChild(shallow);
    // The new node is a direct child of the root, while the other "lenz" lies five levels down.
    EXPECT_EQ(findNodeByName(root, "lenz"), shallow);

    EXPECT_EQ(findChild(root, "girl/mainBone/noseBone/nose"), nullptr);
    EXPECT_EQ(findNodeByName(root, "nose"), nullptr);
    // "girl" exists but is no Sprite; a wrong type gives null and an error, just as a missing node
    // does.
    EXPECT_EQ(findChildAs<Sprite>(root, "girl"), nullptr);
    EXPECT_EQ(findChild(root, "ghost", IfMissing::Quiet), nullptr);
    std::vector<std::string> missing = errorsOf("child");
    // One error each for the path, the search by name and the wrong type; the Quiet lookup adds
    // none.
    ASSERT_EQ(missing.size(), 3u);
    // The path error names the first step that fails and the node it was sought in, not the "nose"
    // at the path's end.
    EXPECT_NE(missing[0].find("no child \"noseBone\" in \"mainBone\""), std::string::npos)
        << missing[0];
}

}  // namespace
