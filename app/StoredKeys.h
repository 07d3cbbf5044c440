// The keys the game keeps in the key-value store, and the start values written at every launch.
//
// Most keys are reset at launch: the start scene writes the launch values, the splash the
// promotion values. Only "isOnLoading", "isOnMain" and "isAdShowing" carry over from the last run.
#pragma once

#include <string>

namespace storedKey {

// Settings and scene flags.
inline constexpr const char* soundState = "soundState";
inline constexpr const char* effectState = "effectState";
inline constexpr const char* touchState = "touchState";
inline constexpr const char* bannerAllowed = "bannerAllowed";
inline constexpr const char* scaleY = "scaleY";
inline constexpr const char* adData = "adData";
inline constexpr const char* isOnLoading = "isOnLoading";
inline constexpr const char* isOnMain = "isOnMain";
inline constexpr const char* isAdShowing = "isAdShowing";

// Interstitial rules, overwritten from the promotion server's rules text.
inline constexpr const char* useCase = "useCase";
inline constexpr const char* load = "load";
inline constexpr const char* show = "show";

// Promotion downloads.
inline constexpr const char* rulesMetaResponce = "rulesMetaResponce";
inline constexpr const char* rulesExitMetaResponce = "rulesExitMetaResponce";
inline constexpr const char* exitImagePath = "exitImagePath";
inline constexpr const char* adImagePath = "adImagePath";
inline constexpr const char* newImagePath = "newImagePath";
inline constexpr const char* laodingImages = "laodingImages";
inline constexpr const char* downloadAdImageComplete = "downloadAdImageComplete";
inline constexpr const char* downloadExitImageComplete = "downloadExitImageComplete";
inline constexpr const char* downloadThumbImageComplete = "downloadThumbImageComplete";

// Progress keys: written at launch, read by nothing.
inline constexpr const char* totalCoins = "totalCoins";
inline constexpr const char* currentLevel = "currentLevel";
inline constexpr int sceneFlagCount = 10;
// "scene_0" to "scene_9".
std::string sceneFlag(int index);

}  // namespace storedKey

// What the promotion keys hold while nothing has been downloaded.
inline constexpr const char* kNothingDownloaded = "NULL";

// What the loading screen assumes when the interstitial rules are absent.
inline constexpr int kUseCaseFallback = 2;
inline constexpr int kLoadSecondsFallback = 5;
inline constexpr int kShowSecondsFallback = 1;

// Writes the start values the start scene writes at every launch, in its order: no banner room,
// the progress keys, music, effects and touch on, no banner allowed, the interstitial rules.
// They are readable at once, but held for the file until the promotion start values follow
// (or commitLaunchStartValues), so that a launch waits for the disk once, not once a key.
void writeLaunchStartValues();

// Writes the start values the splash writes before it starts the promotion downloads: "NULL"
// paths and texts, downloads under way, no picture complete. Then commits them together with
// the launch start values, before the splash hands on to any screen that reads them.
void writePromotionStartValues();

// Commits the launch start values now, for a run that ends before the splash.
void commitLaunchStartValues();
