// Level 7's item table: for each of the six categories, its panel button, pictures, flight
// target, the bone displays it swaps and the voice on arrival; and where each display lies.
#pragma once

#include <array>

#include "engine/base/Geometry.h"
#include "levels/GamePlaySceneDressUp.h"

// A bone display and the picture folder it takes for an item (folder + n + ".png").
struct DressSwap {
    GamePlaySceneDressUp::Display display;
    const char* folder;
    bool madeVisible;
};

struct DressItem {
    int character;    // GamePlaySceneDressUp::Boy or Girl
    int panelButton;  // "btn" + this on the character's panel
    const char* gridFolder;
    const char* flyer;        // child of the stage that flies
    const char* flyerFolder;  // its picture for item n
    engine::Vec2 target;
    std::array<DressSwap, 5> swaps;
    int swapCount;
    const char* voice;
};

// Rows in the order the pictures are made and tested: boy coat, rose, shoes; girl dress,
// earrings, crown. The row is also the item picker's category.
inline constexpr std::array<DressItem, 6> kDressItems = {{
    {GamePlaySceneDressUp::Boy,
     0,
     "dressUp/boyGrid/smallDress/",
     "selecCoat",
     "dressUp/boy/dresses/coat/",
     {492, 402},
     {{{GamePlaySceneDressUp::Coat, "dressUp/boy/dresses/coat/", true},
       {GamePlaySceneDressUp::RightShoulderSleeve, "dressUp/boy/dresses/RightSleve/", false},
       {GamePlaySceneDressUp::RightArmSleeve, "dressUp/boy/dresses/RightSleve1/", false},
       {GamePlaySceneDressUp::LeftShoulderSleeve, "dressUp/boy/dresses/LeftSleve/", false},
       {GamePlaySceneDressUp::LeftArmSleeve, "dressUp/boy/dresses/LeftSleve1/", false}}},
     5,
     "expressions/1.mp3"},
    {GamePlaySceneDressUp::Boy,
     1,
     "dressUp/boyGrid/smallRose/",
     "selecRose",
     "dressUp/boy/rose/",
     {517, 420},
     {{{GamePlaySceneDressUp::Rose, "dressUp/boy/rose/", true}}},
     1,
     "expressions/2.mp3"},
    {GamePlaySceneDressUp::Boy,
     2,
     "dressUp/boyGrid/smallShoes/",
     "selecShoes",
     "dressUp/boy/shoes/",
     {432, 55},
     {{{GamePlaySceneDressUp::LeftShoe, "dressUp/boy/shoes/", true},
       {GamePlaySceneDressUp::RightShoe, "dressUp/boy/shoes1/", false}}},
     2,
     "expressions/3.mp3"},
    {GamePlaySceneDressUp::Girl,
     0,
     "dressUp/girlGrid/dress/",
     "selecDress",
     "dressUp/selecDress/",
     {413, 258},
     {{{GamePlaySceneDressUp::UpperDress, "dressUp/girl/upperDress/", true},
       {GamePlaySceneDressUp::LowerDress, "dressUp/girl/lowerDress/", true}}},
     2,
     "expressions/4.mp3"},
    {GamePlaySceneDressUp::Girl,
     2,
     "dressUp/girlGrid/earing/",
     "selecEarRings",
     "dressUp/girlGrid/earing/",
     {453, 512},
     {{{GamePlaySceneDressUp::EarRings, "dressUp/girl/earings/", true}}},
     1,
     "expressions/5.mp3"},
    {GamePlaySceneDressUp::Girl,
     1,
     "dressUp/girlGrid/crown/",
     "selecCrown",
     "dressUp/girl/crown/",
     {454, 604},
     {{{GamePlaySceneDressUp::Crown, "dressUp/girl/crown/", true}}},
     1,
     "expressions/6.mp3"},
}};

// The row of the category on `panelButton` of `character`'s panel, or -1.
constexpr int dressItemRow(int character, int panelButton) {
    for (std::size_t row = 0; row < kDressItems.size(); ++row)
        if (kDressItems[row].character == character && kDressItems[row].panelButton == panelButton)
            return static_cast<int>(row);
    return -1;
}

struct DressDisplayPath {
    GamePlaySceneDressUp::Display display;
    int character;
    const char* path;  // below the character's node
};

inline constexpr std::array<DressDisplayPath, GamePlaySceneDressUp::DisplayCount>
    kDressDisplayPaths = {{
        {GamePlaySceneDressUp::Coat, GamePlaySceneDressUp::Boy, "mainBone/dressBone/dress"},
        {GamePlaySceneDressUp::RightShoulderSleeve, GamePlaySceneDressUp::Boy,
         "mainBone/rightShoulderBone/rightShoulderDress"},
        {GamePlaySceneDressUp::LeftShoulderSleeve, GamePlaySceneDressUp::Boy,
         "mainBone/leftShoulderBone/leftShoulderDress"},
        {GamePlaySceneDressUp::RightArmSleeve, GamePlaySceneDressUp::Boy,
         "mainBone/rightShoulderBone/rightArmBone/rightArmDress"},
        {GamePlaySceneDressUp::LeftArmSleeve, GamePlaySceneDressUp::Boy,
         "mainBone/leftShoulderBone/leftArmBone/leftArmDress"},
        {GamePlaySceneDressUp::Rose, GamePlaySceneDressUp::Boy, "mainBone/dressBone/rose"},
        {GamePlaySceneDressUp::LeftShoe, GamePlaySceneDressUp::Boy,
         "mainBone/leftLegBone/leftLeg2Bone/leftFootBone/leftShoe"},
        {GamePlaySceneDressUp::RightShoe, GamePlaySceneDressUp::Boy,
         "mainBone/rightLegBone/rightLeg2Bone/rightFootBone/rightShoe"},
        {GamePlaySceneDressUp::UpperDress, GamePlaySceneDressUp::Girl, "centerBone/dress1"},
        {GamePlaySceneDressUp::LowerDress, GamePlaySceneDressUp::Girl, "centerBone/dress2"},
        {GamePlaySceneDressUp::EarRings, GamePlaySceneDressUp::Girl,
         "mainBone/headBone/earRingBone/earRings"},
        {GamePlaySceneDressUp::Crown, GamePlaySceneDressUp::Girl,
         "mainBone/headBone/crownBone/crown"},
    }};
