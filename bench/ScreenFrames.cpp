// Bringing each screen to its busiest frame through its play script, and drawing frames both ways.
#include "bench/ScreenFrames.h"

#include <SDL.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>

#include "bench/DemoScene.h"
#include "engine/audio/AudioEngine.h"
#include "engine/base/ContentError.h"
#include "engine/core/Director.h"
#include "engine/io/FileUtils.h"
#include "engine/io/KeyValueStore.h"
#include "engine/io/TextureCache.h"
#include "engine/render/Renderer.h"
#include "engine/render/SubmitFrame.h"
#include "host/GameSession.h"
#include "host/PlayScript.h"
#include "host/ScriptRunner.h"
#include "host/Trace.h"

namespace fs = std::filesystem;
using namespace engine;

namespace screens {

// Plays a script through the game offscreen, keeps candidate frames of one screen as draw lists,
// and picks the one that SDL's software renderer takes longest to draw. Either drawer can replay
// the kept frame, and compareFrames measures how far two RGBA results lie apart. Recording drives
// the engine's shared singletons, so recordings must run one after another, and each resets the
// director first. A recorded frame holds references to its textures, while the drawers find their
// copies by bare texture address, so those textures must stay alive as long as a drawer that has
// drawn them is in use.
const std::vector<ScreenScript>& screenScripts() {
    // The third column is compared as text with host::screenClassName, so renaming a screen class
    // means changing it here too; otherwise none of its frames would count.
    static const std::vector<ScreenScript> scripts = {
        {"main menu", "exitMainMenu.play", "MainMenu"},
        {"map", "mapExitDialog.play", "GamePlaySceneSelection"},
        {"level 1", "level1.play", "GamePlaySceneFirst"},
        {"level 2", "level2Groom.play", "GamePlaySceneBoyDress"},
        {"level 3", "level3Ring.play", "GamePlaySceneRing"},
        {"level 4", "level4.play", "GamePlaySceneSandalForgot"},
        {"level 5", "level5.play", "GamePlaySceneShoeMaking"},
        {"level 6", "level6MakeUp.play", "GamePlaySceneMakeUp"},
        {"level 7", "level7DressUp.play", "GamePlaySceneDressUp"},
        {"level 8", "level8.play", "GamePlaySceneWedding"},
        {"level 9", "level9.play", "GamePlayScenePlanting"},
        {"level 10", "level10.play", "GamePlaySceneTravelling"},
    };
    return scripts;
}

namespace {

// Copies the draw list, because the observer is handed a list that belongs to the renderer's
// current frame. The batches hold only bare texture pointers, so the frame also takes one
// reference per distinct texture; without it a purge of the texture cache could leave the batches
// pointing at freed pictures.
void keep(const DrawList& list, float fadeOverlay, RecordedFrame& frame) {
    frame.list = list;
    frame.fadeOverlay = fadeOverlay;
    frame.textures.clear();
    for (const DrawBatch& batch : list.batches()) {
        if (!batch.texture)
            continue;
        bool held = std::any_of(frame.textures.begin(), frame.textures.end(),
                                [&](const RefPtr<Texture>& t) { return t.get() == batch.texture; });
        if (!held)
            frame.textures.emplace_back(batch.texture);
    }
}

// What a frame costs to draw, roughly: the screen pixels under the boxes of its quads.
double coveredPixels(const DrawList& list) {
    const std::vector<DrawVertex>& v = list.vertices();
    double total = 0;
    // Four vertices make one quad. Its bounding box is cut to the screen and added in full, so
    // overlapping quads count each time and a rotated quad counts its whole box. A quad from x
    // -100 to 200 and y 600 to 700 gives 200 x 40 = 8000 pixels; one wholly outside gives 0.
    for (std::size_t i = 0; i + 3 < v.size(); i += 4) {
        float x0 = std::min({v[i].x, v[i + 1].x, v[i + 2].x, v[i + 3].x});
        float x1 = std::max({v[i].x, v[i + 1].x, v[i + 2].x, v[i + 3].x});
        float y0 = std::min({v[i].y, v[i + 1].y, v[i + 2].y, v[i + 3].y});
        float y1 = std::max({v[i].y, v[i + 1].y, v[i + 2].y, v[i + 3].y});
        double w = std::clamp<double>(x1, 0, kWidth) - std::clamp<double>(x0, 0, kWidth);
        double h = std::clamp<double>(y1, 0, kHeight) - std::clamp<double>(y0, 0, kHeight);
        total += std::max(0.0, w) * std::max(0.0, h);
    }
    return total;
}

// The interstitial's loading panel covers the screen on the way in and out; it is not the
// screen's own frame.
bool showsAdLoading(const DrawList& list) {
    for (const DrawBatch& batch : list.batches())
        if (batch.texture && batch.texture->name().find("Adloading/") != std::string::npos)
            return true;
    return false;
}

// Draws each candidate on one shared SDL drawer and returns a copy of the slowest. Frames without
// quads are passed over, and if none has any, the result is an empty frame. On equal times the
// earlier candidate stays, since only a strictly longer time replaces it.
RecordedFrame costliestForSdl(const std::vector<RecordedFrame>& candidates) {
    SdlSoftwareDrawer sdl;
    const RecordedFrame* costliest = nullptr;
    double most = -1;
    for (const RecordedFrame& candidate : candidates) {
        if (candidate.quads() == 0)
            continue;
        sdl.draw(candidate);  // uploads its pictures
        // The fastest of three draws stands for the frame, because interruptions by other work can
        // only lengthen a measurement. The draw before them is left out, as it may include making
        // the textures.
        double fastest = 1e9;
        for (int i = 0; i < 3; ++i) {
            auto t0 = std::chrono::steady_clock::now();
            sdl.draw(candidate);
            fastest = std::min(
                fastest,
                std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count());
        }
        if (fastest > most) {
            most = fastest;
            costliest = &candidate;
        }
    }
    return costliest ? *costliest : RecordedFrame{};
}

}  // namespace

// Prepares a clean engine, runs the script with an observer on the renderer, then undoes the
// set-up. The result reports whether the script passed; the frame is filled in even when an
// expectation fails, with the reason in `error`.
bool recordBusiestFrame(const std::string& scriptPath, const std::string& screen,
                        const std::string& assets, RecordedFrame& frame, std::string& error) {
    std::ifstream in(scriptPath);
    std::stringstream text;
    text << in.rdbuf();
    host::ParsedScript script = host::parsePlayScript(text.str());
    // The stream is tested after reading, so a file that could not be opened ends here as well as
    // one that does not parse, before any engine state has been touched.
    if (!in || !script.ok()) {
        error = "cannot read the play script " + scriptPath;
        return false;
    }
    // Process id and script name keep benchmarks and tests running side by side out of each
    // other's folders. Leftovers are removed first, so the run starts without stored settings. The
    // error_code overloads keep file system errors from throwing.
    fs::path data = fs::temp_directory_path() / ("screen-frames-" + std::to_string(getpid()) + "-" +
                                                 fs::path(scriptPath).stem().string());
    std::error_code ec;
    fs::remove_all(data, ec);
    fs::create_directories(data, ec);

    Director& director = Director::instance();
    director.reset();
    director.setAnimationInterval(1.0 / 30);
    director.displayView()->setFrameSize({kWidth, kHeight});
    AudioEngine::instance().reset();
    // Pictures cached by an earlier recording are dropped before the asset root changes, so this
    // run loads its own.
    TextureCache::instance().removeAllTextures();
    FileUtils& files = FileUtils::instance();
    files.setAssetRoot(assets);
    files.setWritablePath(data.string() + "/");
    KeyValueStore::instance().open((data / "settings.sqlite").string());
    resetContentErrorCount();

    frame = RecordedFrame{};
    bool ok = false;
    {
        std::unique_ptr<Renderer> renderer = Renderer::createOffscreen({kWidth, kHeight});
        if (renderer) {
            // The director gets a bare pointer while the renderer belongs to this block, which is
            // why the pointer is cleared again before the block ends.
            director.setFrameDrawer(renderer.get());
            // The candidates: the frame with the most quads, the one covering the most pixels,
            // the frame of each screenshot (a level's popup) and the screen's last; the
            // costliest for SDL wins.
            std::vector<RecordedFrame> candidates;
            RecordedFrame crowded, covering, latest;
            std::size_t mostQuads = 0;
            // Starting below zero lets even a first frame that covers nothing be kept, since its
            // coverage of 0 is at least -1.
            double mostCovered = -1;
            renderer->setFrameObserver([&](const DrawList& list, float fade) {
                // Frames of other screens and of the loading panel are dropped here, so all three
                // kept frames, and the screenshot candidates taken from `latest`, show only the
                // wanted screen.
                if (host::screenClassName(director.sceneOnScreen()) != screen ||
                    showsAdLoading(list))
                    return;
                // The later of equal frames: the popup's stars come after its panel.
                if (list.indices().size() >= mostQuads) {
                    mostQuads = list.indices().size();
                    keep(list, fade, crowded);
                }
                double covered = coveredPixels(list);
                if (covered >= mostCovered) {
                    mostCovered = covered;
                    keep(list, fade, covering);
                }
                keep(list, fade, latest);
            });
            host::GameSession game;
            host::ScriptRunner runner(game, renderer.get());
            runner.screenshotFolder = data.string();
            runner.onScreenshot = [&](const std::string&) {
                // Takes the last frame that passed the observer's filter, which may be older than
                // the screenshot if another screen is showing by then. Before the first such frame
                // there is nothing to add.
                if (latest.quads() > 0)
                    candidates.push_back(latest);
            };
            host::ScriptResult result = runner.run(script);
            candidates.push_back(crowded);
            candidates.push_back(covering);
            candidates.push_back(latest);  // its last: a popup the script taps away
            frame = costliestForSdl(candidates);
            ok = result.status == 0;
            if (!ok)
                error = scriptPath + ": " + result.failure;
            // Outstanding captures are finished first, then the director lets go of its scene and
            // of the drawer, all while the renderer still exists.
            renderer->waitForCaptures();
            director.reset();
            director.setFrameDrawer(nullptr);
        } else {
            error = "cannot make the offscreen frame";
        }
    }
    AudioEngine::instance().reset();
    // The store is closed before its folder is deleted, because the database file lies inside it.
    KeyValueStore::instance().close();
    fs::remove_all(data, ec);
    return ok;
}

// Runs the demo with its default seed, so each recording has the same sprites and paths. Fixed
// steps of 1/30 s, not the clock, move the actions on.
void recordDemoCrowd(RecordedFrame& frame) {
    Director& director = Director::instance();
    director.reset();
    director.displayView()->setFrameSize({demo::kDemoWidth, demo::kDemoHeight});
    director.displayView()->setDesignResolution({demo::kDemoWidth, demo::kDemoHeight},
                                                ResolutionPolicy::ExactFit);
    std::unique_ptr<Renderer> renderer = Renderer::createOffscreen({kWidth, kHeight});
    director.setFrameDrawer(renderer.get());
    director.runWithScene(demo::createDemoScene(200));
    for (int i = 0; i < 20; ++i)
        director.mainLoop(1.0 / 30);  // let the actions spread the crowd a little
    // The observer is attached after the 20 warm-up frames, so only the next frame is copied into
    // `frame`.
    renderer->setFrameObserver([&](const DrawList& list, float fade) { keep(list, fade, frame); });
    director.mainLoop(1.0 / 30);
    director.reset();
    director.setFrameDrawer(nullptr);
}

// If the surface or the renderer cannot be made, `renderer_` stays null: ready() answers false and
// draw() does nothing.
SdlSoftwareDrawer::SdlSoftwareDrawer() {
    surface_ = SDL_CreateRGBSurfaceWithFormat(0, kWidth, kHeight, 32, SDL_PIXELFORMAT_RGBA32);
    if (surface_)
        renderer_ = SDL_CreateSoftwareRenderer(surface_);
}

namespace {
// A picture drawn by the game's renderer (a screenshot in the script) keeps only its
// premultiplied copy; SDL's software renderer wants straight alpha, so it gets the copy made
// straight again (exact where a pixel is opaque or clear, within a step elsewhere).
SDL_Surface* straightCopy(const SoftwarePicture* picture) {
    if (!picture)
        return nullptr;
    SDL_Surface* surface = SDL_CreateRGBSurfaceWithFormat(0, picture->width, picture->height, 32,
                                                          SDL_PIXELFORMAT_RGBA32);
    if (!surface)
        return nullptr;
    // Rows are addressed through the pitch, as an SDL surface may pad them, while the source rows
    // are packed. Source pixels are 32-bit words with alpha in the top byte, then red, green and
    // blue; the output is written byte by byte in RGBA order.
    for (int y = 0; y < picture->height; ++y) {
        auto* out = static_cast<std::uint8_t*>(surface->pixels) + y * surface->pitch;
        const std::uint32_t* in = &picture->pixels[static_cast<std::size_t>(y) * picture->width];
        for (int x = 0; x < picture->width; ++x, out += 4) {
            std::uint32_t p = in[x], a = p >> 24;
            // Divides the colour by alpha, with a / 2 added to round to the nearest step. Alpha
            // 128 with a stored 64 gives (64 * 255 + 64) / 128 = 128. Alpha 0 gives 0 instead of
            // dividing by zero, and the limit of 255 catches a colour larger than its alpha.
            auto straight = [a](std::uint32_t c) {
                return static_cast<std::uint8_t>(
                    a ? std::min<std::uint32_t>(255, (c * 255 + a / 2) / a) : 0);
            };
            out[0] = straight((p >> 16) & 255);
            out[1] = straight((p >> 8) & 255);
            out[2] = straight(p & 255);
            out[3] = static_cast<std::uint8_t>(a);
        }
    }
    return surface;
}
}  // namespace

// The order matters: textures belong to the renderer, and the renderer draws into the surface, so
// each goes before what it depends on.
SdlSoftwareDrawer::~SdlSoftwareDrawer() {
    for (auto& [from, copy] : textures_)
        SDL_DestroyTexture(copy);
    if (renderer_)
        SDL_DestroyRenderer(renderer_);
    if (surface_)
        SDL_FreeSurface(surface_);
}

// Finds the copy by texture address or makes it on first use. A texture that still has its SDL
// surface is uploaded from it; otherwise the premultiplied picture is converted first, and that
// temporary surface is freed after the upload.
SDL_Texture* SdlSoftwareDrawer::textureFor(Texture* texture) {
    for (auto& [from, copy] : textures_)
        if (from == texture)
            return copy;
    SDL_Texture* copy = nullptr;
    if (texture->surface()) {
        copy = SDL_CreateTextureFromSurface(renderer_, texture->surface());
    } else if (SDL_Surface* straight = straightCopy(SoftwarePicture::of(*texture).get())) {
        copy = SDL_CreateTextureFromSurface(renderer_, straight);
        SDL_FreeSurface(straight);
    }
    if (copy) {
        SDL_SetTextureBlendMode(copy, SDL_BLENDMODE_BLEND);
        SDL_SetTextureScaleMode(copy, SDL_ScaleModeNearest);
    }
    // A failed upload is remembered as null too, so it is not tried again at every draw.
    textures_.emplace_back(texture, copy);
    return copy;
}

void SdlSoftwareDrawer::draw(const RecordedFrame& frame) {
    if (!renderer_)
        return;
    detail::submitFrame(renderer_, frame.list, frame.fadeOverlay,
                        [this](Texture* texture) { return textureFor(texture); });
    // SDL queues render commands; the flush carries them out now, so that a timing around draw()
    // includes the work itself.
    SDL_RenderFlush(renderer_);
}

void SdlSoftwareDrawer::read(std::vector<std::uint8_t>& rgba) {
    // Sized and zeroed first, so without a renderer the caller still gets a full frame, all zero.
    rgba.assign(static_cast<std::size_t>(kWidth) * kHeight * 4, 0);
    if (renderer_)
        SDL_RenderReadPixels(renderer_, nullptr, SDL_PIXELFORMAT_RGBA32, rgba.data(), kWidth * 4);
}

PixmanDrawer::PixmanDrawer() {
    canvas_.useOwnPixels(kWidth, kHeight);
}

// Looks each texture up by address and makes its software picture on first use. The bare pointer
// handed to the canvas stays valid when the list grows, because the shared pointer in the list
// owns the picture, which does not move.
void PixmanDrawer::draw(const RecordedFrame& frame) {
    canvas_.drawFrame(frame.list, frame.fadeOverlay, [this](Texture* texture) {
        for (auto& [from, picture] : pictures_)
            if (from == texture)
                return picture.get();
        pictures_.emplace_back(texture, SoftwarePicture::of(*texture));
        return pictures_.back().second.get();
    });
}

namespace {
// The largest difference of the four channels, alpha included, not their sum: (10, 20, 30, 255)
// against (12, 15, 30, 255) gives 5.
int channelDistance(const std::uint8_t* p, const std::uint8_t* q) {
    int most = 0;
    for (int c = 0; c < 4; ++c)
        most = std::max(most, std::abs(int(p[c]) - int(q[c])));
    return most;
}

// Whether the pixel (x, y) of `a` is within `tolerance` of a pixel of `b` at most one away.
bool nearSomeNeighbour(const std::vector<std::uint8_t>& a, const std::vector<std::uint8_t>& b,
                       int x, int y, int tolerance) {
    const std::uint8_t* p = &a[(static_cast<std::size_t>(y) * kWidth + x) * 4];
    // The range is cut at the frame's borders, so a corner pixel is tested against 4 pixels and an
    // inner one against 9, its own position included.
    for (int ny = std::max(0, y - 1); ny <= std::min(kHeight - 1, y + 1); ++ny)
        for (int nx = std::max(0, x - 1); nx <= std::min(kWidth - 1, x + 1); ++nx)
            if (channelDistance(p, &b[(static_cast<std::size_t>(ny) * kWidth + nx) * 4]) <=
                tolerance)
                return true;
    return false;
}

// Whether the pixel (x, y) of `a` lies on an edge of its picture: a neighbour differs from it by
// more than `tolerance`.
bool onEdge(const std::vector<std::uint8_t>& a, int x, int y, int tolerance) {
    const std::uint8_t* p = &a[(static_cast<std::size_t>(y) * kWidth + x) * 4];
    for (int ny = std::max(0, y - 1); ny <= std::min(kHeight - 1, y + 1); ++ny)
        for (int nx = std::max(0, x - 1); nx <= std::min(kWidth - 1, x + 1); ++nx)
            if (channelDistance(p, &a[(static_cast<std::size_t>(ny) * kWidth + nx) * 4]) >
                tolerance)
                return true;
    return false;
}
}  // namespace

// Counts the pixels that differ by more than `tolerance`, and apart from them those that no edge
// accounts for. Flat areas of 100 and 110 with tolerance 4 differ by 10, match no neighbour and
// lie on no edge, so each pixel counts as unexplained.
FrameDifference compareFrames(const std::vector<std::uint8_t>& a,
                              const std::vector<std::uint8_t>& b, int tolerance) {
    FrameDifference d;
    std::size_t size = static_cast<std::size_t>(kWidth) * kHeight * 4;
    // Buffers of any other size cannot be compared pixel by pixel, so the whole frame is reported
    // as different, with the greatest possible distance.
    if (a.size() != size || b.size() != size) {
        d.pixels = d.unexplained = static_cast<std::size_t>(kWidth) * kHeight;
        d.largest = 255;
        return d;
    }
    for (int y = 0; y < kHeight; ++y)
        for (int x = 0; x < kWidth; ++x) {
            std::size_t i = (static_cast<std::size_t>(y) * kWidth + x) * 4;
            int most = channelDistance(&a[i], &b[i]);
            // Taken before the tolerance test, so `largest` also shows differences small enough to
            // be accepted.
            d.largest = std::max(d.largest, most);
            if (most <= tolerance)
                continue;
            ++d.pixels;
            // The match must hold both ways. When a black and white border moves by one column,
            // each picture's pixel is found beside its place in the other; a dot present in only
            // one picture fails in one direction.
            bool shifted = nearSomeNeighbour(a, b, x, y, tolerance) &&
                           nearSomeNeighbour(b, a, x, y, tolerance);
            if (!shifted && !onEdge(a, x, y, tolerance) && !onEdge(b, x, y, tolerance))
                ++d.unexplained;
        }
    return d;
}

}  // namespace screens
