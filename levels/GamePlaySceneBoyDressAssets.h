// The scene files, pictures and sounds level 2 names, in one place for the level's sources.
#pragma once

#include <array>

namespace level2 {

inline constexpr const char* kSceneFile = "GamePlaySceneBoyDress.csb";
inline constexpr const char* kPopupFile = "popups2/boyDresspopup1.csb";
inline constexpr const char* kBoyFile = "boySkeleton.csb";
inline constexpr const char* kSprayFile = "sprayMaking.csb";
inline constexpr const char* kCombFile = "comb.csb";
inline constexpr const char* kShaveFile = "shave.csb";
inline constexpr const char* kDressFile = "dress.csb";
inline constexpr const char* kFruitFolder = "makeUp/item0/";

inline constexpr const char* kClick = "selection.mp3";
inline constexpr const char* kWrongTap = "wrong_tap1.mp3";
inline constexpr const char* kCompletion = "sounds/completion.mp3";
inline constexpr const char* kPopupCome = "popup-come.mp3";
inline constexpr const char* kPopupSound = "popupSounds/boy-getting-ready/popup.mp3";
inline constexpr const char* kStartVoice = "boy-getting-ready/speaking/start.mp3";
inline constexpr const char* kSprayVoice = "boy-getting-ready/speaking/duderant.mp3";
inline constexpr const char* kCombVoice = "boy-getting-ready/speaking/combing-time.mp3";
// The comb step ends with a voice line of the groom's own choosing: the call to shave.
inline constexpr const char* kShaveVoice = "boy-getting-ready/speaking/shaving-time.mp3";
inline constexpr const char* kDressVoice = "boy-getting-ready/speaking/dress-change.mp3";
inline constexpr const char* kScrollSound = "boy-getting-ready/dress-up.mp3";
inline constexpr const char* kSpraySound = "boy-getting-ready/spray.mp3";
inline constexpr const char* kCombSound = "boy-getting-ready/comb.mp3";
inline constexpr const char* kFoamSound = "boy-getting-ready/foam-drop-on-brush.mp3";
inline constexpr const char* kRubSound = "boy-getting-ready/brush-rub.mp3";
inline constexpr const char* kSoapDone = "completion.mp3";
inline constexpr const char* kBladeSound = "boy-getting-ready/safety-blade.mp3";
inline constexpr const char* kEatSound = "boy-getting-ready/eat1.mp3";
inline constexpr const char* kTreatment = "treatment_board.mp3";
inline constexpr const char* kFruitExpression = "expressions-sound/expressions (11).mp3";

// The groom's clothes skins, below "boy", and the pictures of each outfit in the same order.
inline constexpr std::array<const char*, 5> kClothesSkins = {
    "mainBone/dressBone/dress",
    "mainBone/rightShoulderBone/rightShoulderDress",
    "mainBone/rightShoulderBone/rightArmBone/rightArmDress",
    "mainBone/leftShoulderBone/leftArmBone/leftArmDress",
    "mainBone/leftShoulderBone/leftShoulderDress",
};
inline constexpr std::array<const char*, 5> kEverydayClothes = {
    "boy/dress.png",        "boy/rightShoulderDress.png", "boy/rightArmDress.png",
    "boy/leftArmDress.png", "boy/leftShoulderDress.png",
};
inline constexpr std::array<const char*, 5> kWeddingClothes = {
    "skltn/face/shirt.png",        "skltn/face/up coat (1).png", "skltn/face/low coat (2).png",
    "skltn/face/low coat (1).png", "skltn/face/up coat (2).png",
};

// Where the soap brush rests in the shaving kit, in the kit's own space.
inline constexpr float kBrushRestX = 513.41f;
inline constexpr float kBrushRestY = 214.25f;

}  // namespace level2
