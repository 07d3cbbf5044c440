// The start values of the stored keys.
#include "app/StoredKeys.h"

#include "engine/io/KeyValueStore.h"

// Fills the key-value store with the values a launch starts from, in two steps that share one
// batch of held writes. The launch values open the hold before their first write, the promotion
// values join it, and the commit that ends the second step sends both to the file. A run that
// never reaches the second step has to call the commit itself.
std::string storedKey::sceneFlag(int index) {
    return "scene_" + std::to_string(index);
}

void writeLaunchStartValues() {
    engine::KeyValueStore& store = engine::KeyValueStore::instance();
    store.holdWrites();
    store.setBool(storedKey::scaleY, false);
    store.setInt(storedKey::adData, 0);
    store.setInt(storedKey::totalCoins, 20);
    store.setInt(storedKey::currentLevel, 0);
    store.setBool(storedKey::soundState, true);
    store.setBool(storedKey::effectState, true);
    store.setBool(storedKey::touchState, true);
    store.setBool(storedKey::bannerAllowed, false);
    for (int i = 0; i < storedKey::sceneFlagCount; ++i)
        store.setBool(storedKey::sceneFlag(i), i == 0);
    // The same 2, 5 and 1 as the three fallback constants in the header; change them together, or
    // absent rules would act differently from untouched ones.
    store.setInt(storedKey::useCase, 2);
    store.setInt(storedKey::load, 5);
    store.setInt(storedKey::show, 1);
}

void writePromotionStartValues() {
    engine::KeyValueStore& store = engine::KeyValueStore::instance();
    for (const char* key :
         {storedKey::rulesMetaResponce, storedKey::rulesExitMetaResponce, storedKey::exitImagePath,
          storedKey::adImagePath, storedKey::newImagePath})
        store.setString(key, kNothingDownloaded);
    store.setBool(storedKey::laodingImages, true);
    store.setBool(storedKey::downloadAdImageComplete, false);
    store.setBool(storedKey::downloadExitImageComplete, false);
    store.setBool(storedKey::downloadThumbImageComplete, false);
    commitLaunchStartValues();
}

void commitLaunchStartValues() {
    engine::KeyValueStore::instance().commitHeldWrites();
}
