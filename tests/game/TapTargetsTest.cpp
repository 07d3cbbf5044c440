// The content check compares the buttons of each screen as "tap-targets.json" lists them; these
// tests hold that list to the screens themselves, so a button moved in the code but not in the
// list (or drawn from another picture) fails here instead of slipping past the overlap check.
#include <jansson.h>

#include <string>
#include <vector>

#include "app/LevelRegistry.h"
#include "engine/io/Texture.h"
#include "engine/io/TextureCache.h"
#include "engine/scene/Menu.h"
#include "engine/scene/Sprite.h"
#include "frontend/GamePlaySceneSelection.h"
#include "game/FrameTestSupport.h"

namespace {

struct ListedButton {
    std::string name;
    std::string picture;
    engine::Vec2 position;
};

// The picture targets (those the code places) of screen `screen` in the built asset folder's list.
std::vector<ListedButton> listedButtons(const std::string& screen) {
    std::vector<ListedButton> buttons;
    std::string path = std::string(GAME_TEST_ASSETS_DIR) + "/tap-targets.json";
    json_error_t error;
    json_t* top = json_load_file(path.c_str(), 0, &error);
    std::size_t i, j;
    json_t* entry;
    json_t* target;
    json_array_foreach(json_object_get(top, "screens"), i, entry) {
        if (screen != json_string_value(json_object_get(entry, "screen")))
            continue;
        json_array_foreach(json_object_get(entry, "targets"), j, target) {
            const char* picture = json_string_value(json_object_get(target, "picture"));
            json_t* position = json_object_get(target, "position");
            if (!picture || json_object_get(target, "file"))
                continue;
            buttons.push_back(
                {json_string_value(json_object_get(target, "name")),
                 picture,
                 {static_cast<float>(json_number_value(json_array_get(position, 0))),
                  static_cast<float>(json_number_value(json_array_get(position, 1)))}});
        }
    }
    json_decref(top);
    return buttons;
}

// The box a finger sees: `node`'s bounding box on the screen.
engine::Rect screenBox(const engine::Node* node) {
    return node->parent()->nodeToWorldTransform().apply(node->boundingBox());
}

}  // namespace

class TapTargetList : public LevelWorld {
protected:
    // Each listed button of `screen` stands where the list says, at its picture's size.
    void expectListed(const std::string& screen,
                      const std::function<engine::Node*(const std::string&)>& nodeNamed) {
        std::vector<ListedButton> buttons = listedButtons(screen);
        EXPECT_FALSE(buttons.empty()) << screen << " is not in the list";
        for (const ListedButton& button : buttons) {
            SCOPED_TRACE(screen + " " + button.name);
            engine::Node* node = nodeNamed(button.name);
            ASSERT_NE(node, nullptr);
            engine::Texture* picture = engine::TextureCache::instance().addImage(button.picture);
            ASSERT_NE(picture, nullptr);
            engine::Rect box = screenBox(node);
            EXPECT_NEAR(box.midX(), button.position.x, 0.01f);
            EXPECT_NEAR(box.midY(), button.position.y, 0.01f);
            EXPECT_NEAR(box.size.width, picture->size().width, 0.01f);
            EXPECT_NEAR(box.size.height, picture->size().height, 0.01f);
        }
    }
};

TEST_F(TapTargetList, EveryLevelsFrameButtonsAreListedWhereTheLevelPutsThem) {
    for (int number = 1; number <= 10; ++number) {
        const LevelEntry* entry = findLevel(number);
        ASSERT_NE(entry, nullptr);
        LevelScene* level = nullptr;
        if (number == 1) {
            level = start<LevelScene>(entry->createScene());
        } else {
            engine::Director::instance().replaceScene(entry->createScene());
            frames(1);
            level = layerOf<LevelScene>(engine::Director::instance().runningScene());
        }
        ASSERT_NE(level, nullptr) << entry->className;
        // Levels with a photo button scale it up only once it may be used.
        if (level->captureButton)
            level->captureButton->setScale(1);
        expectListed(entry->className, [level](const std::string& name) -> engine::Node* {
            if (name == "home")
                return level->homeButton;
            if (name == "next")
                return level->nextButton;
            if (name == "photo")
                return level->captureButton;
            if (name == "sound")
                return level->soundItem;
            return nullptr;
        });
    }
}

TEST_F(TapTargetList, TheMapsButtonsAreListedWhereTheMapPutsThem) {
    auto* map = start<GamePlaySceneSelection>(GamePlaySceneSelection::createScene());
    ASSERT_NE(map, nullptr);
    expectListed("GamePlaySceneSelection", [map](const std::string& name) -> engine::Node* {
        return name == "home"    ? static_cast<engine::Node*>(map->homeItem)
               : name == "sound" ? map->soundItem
                                 : nullptr;
    });
}
