// Skeleton bones: found by name at any depth, and their skins swapped by picture file name.
#include <gtest/gtest.h>

#include "engine/scene/Sprite.h"
#include "engine/studio/NodeSearch.h"
#include "engine/studio/SceneFile.h"
#include "engine/studio/Skeleton.h"
#include "tests/engine/StudioTestSupport.h"

using namespace engine;
using studio_test::StudioTest;

namespace {

// Takes the "girl" skeleton out of stage.csb and checks how bones are found and how their skins
// change. findBone searches by name and type below a node, and the bone it answers owns a list of
// skins of which showSkin leaves one visible.
class SkeletonTest : public StudioTest {
protected:
    void SetUp() override {
        StudioTest::SetUp();
        girl = findChild(SceneFile::createNode("stage.csb"), "girl");
        scene->addChild(girl);
    }
    Node* girl = nullptr;
};

TEST_F(SkeletonTest, FindsBonesAtAnyDepthAndOnlyBones) {
    Bone* lenzBone = findBone(girl, "lenzBone");
    ASSERT_NE(lenzBone, nullptr);
    EXPECT_EQ(lenzBone->parent()->name(), "headBone");

    // A plain node of a bone's name is not a bone.
    Node* impostor = Node::create();
    impostor->setName("headBone");
    girl->addChild(impostor);
    // The impostor is a direct child of girl and so lies nearer than the real bone; a search by
    // name alone, nearest first, would stop at it.
    EXPECT_EQ(findBone(girl, "headBone"), findChild(girl, "mainBone/headBone"));
    EXPECT_TRUE(errors.empty());

    EXPECT_EQ(findBone(girl, "tailBone"), nullptr);
    EXPECT_EQ(errorsOf("bone"), std::vector<std::string>{"no bone \"tailBone\" below \"girl\""});
}

TEST_F(SkeletonTest, ShowSkinPicksTheSkinWithThatPictureElseRepaintsTheFirst) {
    Bone* center = findBone(girl, "centerBone");
    ASSERT_EQ(center->skins().size(), 2u);
    Sprite* dress1 = center->skins()[0];
    Sprite* dress2 = center->skins()[1];
    // The first skin is the one shown before any call.
    EXPECT_EQ(center->shownSkin(), dress1);

    center->showSkin("dressB.png");
    EXPECT_EQ(center->shownSkin(), dress2);
    EXPECT_FALSE(dress1->isVisible());

    // No skin has this picture, so the first one is repainted, takes the picture's 7 x 7 size and
    // is shown again; the second keeps its own picture.
    center->showSkin("eye2.png");
    EXPECT_EQ(center->shownSkin(), dress1);
    EXPECT_EQ(dress1->pictureName(), "eye2.png");
    EXPECT_EQ(dress1->contentSize(), (Size{7, 7}));
    EXPECT_FALSE(dress2->isVisible());
    EXPECT_EQ(dress2->pictureName(), "dressB.png");

    // A bone without skins gets one.
    Bone* main = findBone(girl, "mainBone");
    main->showSkin("dressA.png");
    ASSERT_EQ(main->skins().size(), 1u);
    EXPECT_EQ(main->shownSkin()->pictureName(), "dressA.png");
    EXPECT_TRUE(errors.empty());
}

}  // namespace
