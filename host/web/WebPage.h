// What the game asks of the web page it runs in: keeping the settings store in the browser's
// storage, opening links, offering saved photos, the page's back gesture, and the frame loop.
#pragma once

#include <string>

#include "host/PageAddresses.h"

namespace engine {
class Renderer;
class Window;
}  // namespace engine

namespace host {

class DesktopJavaPart;

namespace web {

// The folder that lives in the browser's IndexedDB; the page mounts and loads it before main().
inline constexpr const char* kDataFolder = "/data";
// Where the page packs the generated assets.
inline constexpr const char* kAssetFolder = "/assets";

// The promotion server and the privacy page the page's first script chose (deployment.json, or
// the address of a page served from a loopback address), checked as the desktop checks its
// options; each refused address is one line on the console.
CheckedPageAddresses pageAddresses();
// Saves the data folder to the browser's storage after every store write, so a stored key
// survives a reload. Writes during a save are saved by one more save after it.
void persistStoreWrites();
// Opens web pages in a new tab; store links are only logged.
void openLinksInPage();
// Runs the window's frame loop from the browser's animation frames, the game time following the
// page's clock in whole steps, offering each photo the Java stand-in saves as a download in the
// page's gallery. Takes over the page's touch, resize and visibility events from SDL. Never
// returns.
void runPageLoop(engine::Window& window, engine::Renderer& renderer, DesktopJavaPart& javaPart);
// The banner height the page reports for the game, in the canvas's pixels: a phone banner's
// height for the page's height.
int bannerPixels();
// Tells the page that the game is up (its loading message goes) or how a play script ended.
void reportReady();
// Prints each scene change on the console ("page: T s  scene NAME") and keeps the name in the page.
void reportSceneChanges();
void reportScriptResult(int status, const std::string& failure);

}  // namespace web
}  // namespace host
