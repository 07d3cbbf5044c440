// Every screen's busiest frame, as the engine builds it, and the two ways of drawing it: SDL's
// software renderer (the old path, kept as the yardstick) and the engine's pixman canvas.
//
// A screen is brought to its busiest moment by its play script (the popup of a level with its
// stars, the exit dialogs, level 1's machine): of the frame with the most quads, the one covering
// the most pixels, the frames of the script's screenshots and the screen's last frame, the one
// costing most by counted quads and covered pixels is kept (never by timing: every run picks
// the same frame).
// Shared by bench_screens and the test that checks both draw the same pictures.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "engine/base/Ref.h"
#include "engine/io/Texture.h"
#include "engine/render/PixmanCanvas.h"
#include "engine/scene/DrawList.h"

struct SDL_Renderer;
struct SDL_Surface;
struct SDL_Texture;

namespace screens {

constexpr int kWidth = 960, kHeight = 640;

struct ScreenScript {
    const char* name;    // as printed: "level 8"
    const char* script;  // a play script of tests/playthrough
    const char* screen;  // the screen's class; only its frames count
};
// The main menu, the map, the ten levels.
const std::vector<ScreenScript>& screenScripts();

// A frame kept for drawing later: its draw list, fade and the textures it shows.
struct RecordedFrame {
    engine::DrawList list;
    float fadeOverlay = 0;
    std::vector<engine::RefPtr<engine::Texture>> textures;
    std::size_t quads() const { return list.indices().size() / 6; }
};

// Runs the play script `scriptPath` headless on the game's `assets` from a fresh data folder,
// keeping in `frame` the busiest frame drawn while the screen of class `screen` is on screen.
// False (with `error`) when the script cannot be read or one of its expectations fails.
bool recordBusiestFrame(const std::string& scriptPath, const std::string& screen,
                        const std::string& assets, RecordedFrame& frame, std::string& error);
// The 200-sprite scene of the demo, 20 frames in.
void recordDemoCrowd(RecordedFrame& frame);

// SDL's software renderer on an RGBA32 surface, with nearest-sampled copies of the pictures.
class SdlSoftwareDrawer {
public:
    SdlSoftwareDrawer();
    ~SdlSoftwareDrawer();
    SdlSoftwareDrawer(const SdlSoftwareDrawer&) = delete;
    SdlSoftwareDrawer& operator=(const SdlSoftwareDrawer&) = delete;

    // Uploads the frame's pictures (once) and draws it; finished when this returns.
    void draw(const RecordedFrame& frame);
    void read(std::vector<std::uint8_t>& rgba);
    bool ready() const { return renderer_ != nullptr; }

private:
    SDL_Texture* textureFor(engine::Texture* texture);

    SDL_Surface* surface_ = nullptr;
    SDL_Renderer* renderer_ = nullptr;
    std::vector<std::pair<engine::Texture*, SDL_Texture*>> textures_;
};

// The engine's pixman canvas with premultiplied copies of the pictures (made once).
class PixmanDrawer {
public:
    PixmanDrawer();
    void draw(const RecordedFrame& frame);
    void read(std::vector<std::uint8_t>& rgba) { canvas_.readRgba(rgba); }

private:
    engine::PixmanCanvas canvas_;
    std::vector<std::pair<engine::Texture*, std::shared_ptr<const engine::SoftwarePicture>>>
        pictures_;
};

// How far two RGBA frames of the screen's size differ: the pixels whose largest channel difference
// exceeds `tolerance`, the largest difference of all, and those of them that are not edge pixels:
// neither matched by a pixel of the other frame one away (an edge that took the neighbouring
// row or column) nor on an edge of either picture (a neighbour of another colour).
struct FrameDifference {
    std::size_t pixels = 0;
    int largest = 0;
    std::size_t unexplained = 0;
};
FrameDifference compareFrames(const std::vector<std::uint8_t>& a,
                              const std::vector<std::uint8_t>& b, int tolerance);

}  // namespace screens
