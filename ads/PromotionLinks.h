// Checks on what the promotion server sends before the game acts on it: app ids become store
// links only when they are store package names (what a web address is, the engine's
// engine::net::isWebUrl decides).
#pragma once

#include <string>
#include <string_view>

// Whether `id` is a store package name: two or more segments separated by ".", each a letter
// followed by letters, digits or underscores (ASCII), at most 255 characters in all.
bool isStorePackageName(std::string_view id);

// "market://details?id=" followed by `id`, or empty when `id` is not a store package name (a
// tile with an empty link does nothing).
std::string storeLink(std::string_view id);
