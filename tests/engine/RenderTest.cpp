// Drawing read back from the offscreen renderer: draw order, transforms, opacity, texture
// rectangles and the fade; screen capture to PNG; the window's translation of SDL input.
#include <gtest/gtest.h>

#include <SDL.h>
#include <SDL_image.h>
#include <unistd.h>

#include <cstring>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "engine/core/Director.h"
#include "engine/event/EventDispatcher.h"
#include "engine/event/EventListener.h"
#include "engine/io/FileUtils.h"
#include "engine/io/Texture.h"
#include "engine/io/TextureCache.h"
#include "engine/render/Renderer.h"
#include "engine/render/Window.h"
#include "engine/scene/Scene.h"
#include "engine/scene/Sprite.h"

using namespace engine;
namespace fs = std::filesystem;

namespace {

constexpr double kFrame = 1.0 / 30;
// Window pixels; the design area is half of it on each axis, so the root transform scales by 2.
constexpr int kWidth = 200, kHeight = 160;
constexpr Size kDesign{100, 80};

constexpr Color3 kRed{255, 0, 0}, kGreen{0, 255, 0}, kBlue{0, 0, 255}, kWhite{255, 255, 255};

// Signed, so that readAt can answer -1 for a point outside the picture.
struct Pixel {
    int r = 0, g = 0, b = 0;
};

// A texture of `w` x `h` pixels, each quadrant (top left, top right, bottom left, bottom right
// in picture rows) filled with its own colour.
Texture* quadrantTexture(int w, int h, const Color3 (&quadrants)[4]) {
    SDL_Surface* surface = SDL_CreateRGBSurfaceWithFormat(0, w, h, 32, SDL_PIXELFORMAT_RGBA32);
    for (int i = 0; i < 4; ++i) {
        // Quadrants are w/2 x h/2, so both sides must be even: at w = 5 column 4 would get no
        // colour. For i = 3 of a 32 x 32 picture the part starts at (16, 16).
        SDL_Rect part{(i % 2) * w / 2, (i / 2) * h / 2, w / 2, h / 2};
        const Color3& c = quadrants[i];
        SDL_FillRect(surface, &part, SDL_MapRGBA(surface->format, c.r, c.g, c.b, 255));
    }
    return Texture::createWithSurface(surface, "quadrants");
}

// White leaves the tint as it is: a sprite of this texture shows the very colour given to
// setColor.
Texture* whiteTexture(int side) {
    return quadrantTexture(side, side, {kWhite, kWhite, kWhite, kWhite});
}

class RenderTest : public ::testing::Test {
protected:
    // The director is shared by the whole test program, so the sizes set here are replaced again
    // in TearDown. One frame runs before the test body, so a test starts with the scene past its
    // first frame.
    void SetUp() override {
        director.displayView()->setFrameSize({kWidth, kHeight});
        director.displayView()->setDesignResolution(kDesign, ResolutionPolicy::ExactFit);
        renderer = Renderer::createOffscreen({kWidth, kHeight});
        ASSERT_NE(renderer, nullptr);
        scene = Scene::create();
        director.runWithScene(scene);
        director.mainLoop(kFrame);
    }
    // The renderer is destroyed before the director is reset; then the display view, which
    // outlives the test, is set to 960 x 640.
    void TearDown() override {
        renderer.reset();
        director.reset();
        director.displayView()->setFrameSize({960, 640});
        director.displayView()->setDesignResolution({960, 640}, ResolutionPolicy::ExactFit);
    }

    // A square of `side` design points (from a white texture of that many pixels) centred at
    // `at`, tinted `color`.
    Sprite* square(Node* parent, Vec2 at, int side, Color3 color, int localZ = 0) {
        // One texture pixel is one design point, so a side of 10 covers 20 x 20 window pixels.
        Sprite* sprite = Sprite::createWithTexture(whiteTexture(side));
        sprite->setPosition(at);
        sprite->setColor(color);
        parent->addChild(sprite, localZ);
        return sprite;
    }

    // Draws the director's frame and reads the pixel under the design point `p`.
    Pixel drawnAt(Vec2 p) {
        // renderNow is given no time step, so a fade stands where the last mainLoop left it.
        renderer->renderNow(director);
        return readAt(p);
    }
    // Reads what was drawn last, without drawing. Design y points up and picture rows go down:
    // (25, 20) becomes column 50 and row 160 - 40 = 120. A point with y = 0 falls on row 160, just
    // outside, and gives -1.
    Pixel readAt(Vec2 p) {
        std::vector<std::uint8_t> rgba;
        int w = 0, h = 0;
        EXPECT_TRUE(renderer->readPixels(rgba, w, h));
        int x = static_cast<int>(p.x * kWidth / kDesign.width);
        int y = static_cast<int>(kHeight - p.y * kHeight / kDesign.height);
        if (rgba.empty() || x < 0 || y < 0 || x >= w || y >= h)
            return {-1, -1, -1};
        const std::uint8_t* px = &rgba[(static_cast<std::size_t>(y) * w + x) * 4];
        return {px[0], px[1], px[2]};
    }

    Director& director = Director::instance();
    std::unique_ptr<Renderer> renderer;
    Scene* scene = nullptr;
};

// The checks are non-fatal: a wrong colour is reported with `what`, and the cases after it still
// run.
void expectColor(Pixel p, Color3 c, const std::string& what, int tolerance = 2) {
    EXPECT_NEAR(p.r, c.r, tolerance) << what;
    EXPECT_NEAR(p.g, c.g, tolerance) << what;
    EXPECT_NEAR(p.b, c.b, tolerance) << what;
}

}  // namespace

TEST_F(RenderTest, DrawOrderIsGlobalZThenLocalZThenInsertion) {
    // Each spot holds two overlapping squares set up to test one rule.
    square(scene, {10, 60}, 10, kRed);
    square(scene, {10, 60}, 10, kGreen);  // same z, added later: on top

    square(scene, {30, 60}, 10, kRed, 2);
    square(scene, {30, 60}, 10, kGreen, 1);  // added later but lower local z: underneath

    // Global z is compared across the whole tree: the red sprite wins although its branch sits at
    // local z -5 and the green one at 5.
    Node* low = Node::create();  // a branch drawn early ...
    scene->addChild(low, -5);
    square(low, {50, 60}, 10, kRed)->setGlobalZOrder(1);  // ... but its sprite has global z 1
    square(scene, {50, 60}, 10, kGreen, 5);

    // By local z the red sprite, at 0, would cover the green one at -3; its global z of -1
    // outranks that.
    square(scene, {70, 60}, 10, kRed)->setGlobalZOrder(-1);  // below everything at z 0
    square(scene, {70, 60}, 10, kGreen, -3);

    // Parent and child have the same size and overlap at the sampled point, so its colour tells
    // which of the two was drawn last.
    Sprite* parent = square(scene, {90, 60}, 10, kBlue);
    square(parent, {5, 5}, 10, kRed, -1);  // a child behind its parent

    Sprite* other = square(scene, {90, 20}, 10, kBlue);
    square(other, {5, 5}, 10, kGreen, 0);  // a child in front of its parent

    // One frame serves all six spots, so they are read with readAt; drawnAt would draw again for
    // each.
    renderer->renderNow(director);
    const struct {
        Vec2 at;
        Color3 expected;
        const char* rule;
    } cases[] = {
        {{10, 60}, kGreen, "later sibling over earlier"},
        {{30, 60}, kRed, "higher local z over later insertion"},
        {{50, 60}, kRed, "global z over local z"},
        {{70, 60}, kGreen, "negative global z under everything"},
        {{90, 60}, kBlue, "negative local z child under its parent"},
        {{90, 20}, kGreen, "child over its parent"},
    };
    for (const auto& c : cases)
        expectColor(readAt(c.at), c.expected, c.rule);
}

TEST_F(RenderTest, RotatedChildInsideStretchedParentComesOutSkewed) {
    // A 20-point square turned 45 degrees is a diamond; the parent's 2:1 stretch makes it twice
    // as wide as tall, reaching 28.3 points left and right and 14.1 up and down.
    Node* parent = Node::create();
    // The child is turned in its own space first and then stretched by the parent. A renderer that
    // kept just a size and an angle for it would draw a 40 x 20 box turned by 45 degrees.
    parent->setPosition(50, 40);
    parent->setScale(2, 1);
    scene->addChild(parent);
    square(parent, {0, 0}, 20, kWhite)->setRotation(45);

    renderer->renderNow(director);
    // With dx and dy from the centre, a point is inside when |dx| / 28.3 + |dy| / 14.1 is below 1.
    // (74, 40) gives 24 / 28.3 = 0.85, inside; (60, 50) gives 0.35 + 0.71 = 1.06, just outside,
    // and so does (80, 40).
    const struct {
        Vec2 at;
        bool inside;
    } cases[] = {
        {{50, 40}, true},  {{74, 40}, true},  {{26, 40}, true},  {{50, 52}, true},
        {{50, 28}, true},  {{60, 50}, false},  // inside a 40 x 20 box turned 45, not here
        {{70, 48}, false}, {{50, 56}, false}, {{80, 40}, false},
    };
    for (const auto& c : cases) {
        Pixel p = readAt(c.at);
        EXPECT_EQ(p.r > 128, c.inside) << c.at.x << "," << c.at.y << " red " << p.r;
    }
}

TEST_F(RenderTest, OpacityMultipliesDownTheTreeAndBlendsOverBlack) {
    // Expected red is parent * child / 255, as white is drawn over black: 128 * 128 / 255 = 64. In
    // the last case a clear parent hides an opaque child.
    const struct {
        std::uint8_t parent, child;
        int expected;
    } cases[] = {{255, 128, 128}, {128, 255, 128}, {128, 128, 64}, {0, 255, 0}};
    // Squares of 10 points every 20 leave gaps between them, so each sample belongs to one case.
    float x = 10;
    for (const auto& c : cases) {
        Node* parent = Node::create();
        parent->setOpacity(c.parent);
        scene->addChild(parent);
        square(parent, {x, 40}, 10, kWhite)->setOpacity(c.child);
        x += 20;
    }
    renderer->renderNow(director);
    x = 10;
    for (const auto& c : cases) {
        Pixel p = readAt({x, 40});
        EXPECT_NEAR(p.r, c.expected, 3) << int(c.parent) << " x " << int(c.child);
        x += 20;
    }
}

TEST_F(RenderTest, TextureRectangleShowsOnlyThatPartOfThePicture) {
    // Each rectangle below is exactly one quadrant, so a texel taken from a neighbour shows as
    // another colour. Rectangles count y downwards, while sprite positions count it upwards.
    Texture* picture = quadrantTexture(32, 32, {kRed, kGreen, kBlue, kWhite});
    const struct {
        Rect rect;  // texture pixels, origin top left
        Color3 expected;
    } cases[] = {{{0, 0, 16, 16}, kRed},
                 {{16, 0, 16, 16}, kGreen},
                 {{0, 16, 16, 16}, kBlue},
                 {{16, 16, 16, 16}, kWhite}};
    // 16-point sprites 22 apart leave 6 points between them: the first spans 7 to 23, the next 29
    // to 45.
    float x = 15;
    for (const auto& c : cases) {
        Sprite* sprite = Sprite::createWithTexture(picture);
        sprite->setTextureRect(c.rect);
        sprite->setPosition(x, 40);
        scene->addChild(sprite);
        x += 22;
    }
    renderer->renderNow(director);
    x = 15;
    // The sprite reaches 8 points from its middle and the samples go to 7, two window pixels
    // inside the edges, where a shifted rectangle would show first.
    for (const auto& c : cases) {
        // The middle and just inside each corner of the 16-point sprite.
        for (Vec2 d : {Vec2{0, 0}, Vec2{-7, -7}, Vec2{7, -7}, Vec2{-7, 7}, Vec2{7, 7}})
            expectColor(readAt(Vec2{x, 40} + d), c.expected,
                        "rect at " + std::to_string(c.rect.origin.x) + "," +
                            std::to_string(c.rect.origin.y));
        x += 22;
    }
}

// Once drawn in software a picture is held once: its premultiplied copy, kept by the texture in
// place of the decoded surface and shared by every canvas that draws it afterwards.
TEST_F(RenderTest, TheSoftwareCopyReplacesTheDecodedSurfaceForEveryCanvas) {
    Sprite* sprite = square(scene, {50, 40}, 20, kBlue);
    Texture* texture = sprite->texture();
    // Checked before the first drawing, so that the null found afterwards is known to come from
    // drawing.
    ASSERT_NE(texture->surface(), nullptr);
    expectColor(drawnAt({50, 40}), kBlue, "first drawing");
    EXPECT_EQ(texture->surface(), nullptr);
    std::shared_ptr<const SoftwarePicture> picture = renderer->pictureFor(texture);
    ASSERT_NE(picture, nullptr);
    EXPECT_EQ(picture->width, 20);

    renderer = Renderer::createOffscreen({kWidth, kHeight});
    ASSERT_NE(renderer, nullptr);
    // Comparing the shared pointers asks for the very same picture, not an equal copy, and the new
    // renderer is asked before it has drawn anything.
    EXPECT_EQ(renderer->pictureFor(texture), picture);
    expectColor(drawnAt({50, 40}), kBlue, "drawn by another renderer");
}

TEST_F(RenderTest, FadeOverlayDarkensHalfwayAndIsBlackAtTheTurn) {
    // Both scenes are the same white, so darkening can come from the overlay but not from which
    // scene is up.
    square(scene, {50, 40}, 100, kWhite);
    Scene* next = Scene::create();
    square(next, {50, 40}, 100, kWhite);
    director.replaceScene(next, 0.8f);
    // Darkening takes the first half of the 0.8 s. The starting frame adds no time; the next two
    // bring 0.2 s, so the overlay is 0.2 / 0.4 = 0.5 and white comes out as 255 * 0.5 = 127.5.
    director.mainLoop(0.1);  // the fade starts
    director.mainLoop(0.1);
    director.mainLoop(0.1);  // a quarter through: the overlay at half
    // The overlay value is asserted before the pixel is read, which keeps a wrong timing apart
    // from a wrong drawing.
    ASSERT_NEAR(director.fadeOverlay(), 0.5f, 1e-3);
    EXPECT_NEAR(drawnAt({50, 40}).r, 127, 3);
    director.mainLoop(0.1);
    director.mainLoop(0.1);  // half way: fully black
    ASSERT_NEAR(director.fadeOverlay(), 1.0f, 1e-3);
    expectColor(drawnAt({50, 40}), {0, 0, 0}, "mid-fade", 1);
}

TEST_F(RenderTest, OffscreenFramesDrawNothingUntilACaptureIsAsked) {
    square(scene, {50, 40}, 10, kWhite);
    // From here the director calls the renderer in its frames, and with no capture pending the
    // draw list must stay empty. The tolerance of 0 below also tells real black from readAt's -1.
    director.setFrameDrawer(renderer.get());
    director.mainLoop(kFrame);
    EXPECT_TRUE(renderer->drawList().vertices().empty());
    expectColor(readAt({50, 40}), {0, 0, 0}, "nothing drawn", 0);
}

class ScreenCaptureTest : public RenderTest {
protected:
    void SetUp() override {
        // The base has to run first: it creates the renderer that is handed to the director below.
        RenderTest::SetUp();
        folder = fs::temp_directory_path() / ("render-test-" + std::to_string(getpid()));
        fs::create_directories(folder);
        director.setFrameDrawer(renderer.get());
    }
    void TearDown() override {
        // The renderer goes before the folder its captures are written to.
        RenderTest::TearDown();
        fs::remove_all(folder);
    }
    fs::path folder;
};

TEST_F(ScreenCaptureTest, WritesThePngAndCallsBackOnTheMainThreadInAFrame) {
    square(scene, {25, 20}, 10, kGreen);
    // The relative name is resolved at the call: the writable path is changed again right after
    // it, and the answer must still name this folder.
    FileUtils::instance().setWritablePath(folder.string());
    struct Answer {
        int calls = 0;
        bool succeeded = false, onMainThread = false;
        std::string path;
    } answer;
    // The callback holds `answer` by reference and runs in a later frame, so `answer` has to
    // outlive the second mainLoop below.
    captureScreen("shot.png", [&](bool ok, const std::string& path) {
        ++answer.calls;
        answer.succeeded = ok;
        answer.path = path;
        answer.onMainThread = director.isMainThread();
    });
    FileUtils::instance().setWritablePath("");

    // An earlier picture of this file in the cache would hide the new one.
    TextureCache::instance().addTexture((folder / "shot.png").string(), whiteTexture(4));

    // The order counts: this frame hands over the picture, waitForCaptures blocks until the worker
    // is done with it, and the next frame runs the callback. Without the wait the second frame
    // could come before the file is finished.
    director.mainLoop(kFrame);  // the frame is handed to the worker
    renderer->waitForCaptures();
    EXPECT_EQ(answer.calls, 0) << "the callback waits for the director's frame";
    director.mainLoop(kFrame);
    ASSERT_EQ(answer.calls, 1);
    EXPECT_TRUE(answer.succeeded);
    EXPECT_TRUE(answer.onMainThread);
    EXPECT_EQ(fs::path(answer.path), folder / "shot.png");
    // The 4 x 4 texture put in under this name must be gone from the cache once the capture is
    // answered.
    EXPECT_EQ(TextureCache::instance().textureForName(answer.path), nullptr);

    SDL_Surface* loaded = IMG_Load(answer.path.c_str());
    ASSERT_NE(loaded, nullptr) << IMG_GetError();
    EXPECT_EQ(loaded->w, kWidth);
    EXPECT_EQ(loaded->h, kHeight);
    Uint8 r = 0, g = 0, b = 0;
    auto pixelAt = [&](int x, int y) {
        SDL_LockSurface(loaded);
        auto* row = static_cast<Uint8*>(loaded->pixels) + y * loaded->pitch;
        Uint32 value = 0;
        // The loaded picture may have 3 or 4 bytes a pixel, so just that many are copied into a
        // zeroed value; a plain 32-bit read of a 3-byte pixel would take in a byte beyond it.
        std::memcpy(&value, row + x * loaded->format->BytesPerPixel, loaded->format->BytesPerPixel);
        SDL_UnlockSurface(loaded);
        SDL_GetRGB(value, loaded->format, &r, &g, &b);
    };
    pixelAt(50, kHeight - 40);  // design (25, 20)
    EXPECT_EQ(r, 0);
    EXPECT_EQ(g, 255);
    pixelAt(150, 20);  // background
    EXPECT_EQ(g, 0);
    SDL_FreeSurface(loaded);

    for (const auto& entry : fs::directory_iterator(folder))
        EXPECT_EQ(entry.path().filename(), "shot.png") << "temporary file left behind";
}

TEST_F(ScreenCaptureTest, CaptureTakenJustBeforeTheBackgroundIsAnsweredAfterTheForeground) {
    square(scene, {25, 20}, 10, kGreen);
    std::string path = (folder / "before-background.png").string();
    int calls = 0;
    bool succeeded = false;
    renderer->captureScreen(path, [&](bool ok, const std::string&) {
        ++calls;
        succeeded = ok;
    });
    director.mainLoop(kFrame);  // the frame is handed to the worker
    director.enterBackground();
    renderer->waitForCaptures();
    // 600 frames of 1/30 s are 20 s of game time, enough to show that the answer is held back and
    // not merely late.
    for (int i = 0; i < 600; ++i)
        director.mainLoop(kFrame);
    EXPECT_EQ(calls, 0) << "nothing reaches the game in the background";
    EXPECT_TRUE(fs::exists(path)) << "the writing itself goes on";
    director.enterForeground();
    // One frame in the foreground delivers the answer, and just once however many frames went by
    // meanwhile.
    director.mainLoop(kFrame);
    EXPECT_EQ(calls, 1);
    EXPECT_TRUE(succeeded);
}

TEST_F(ScreenCaptureTest, CapturedFrameKeepsItsPicturesWhenTheSceneDropsThem) {
    Sprite* sprite = square(scene, {50, 40}, 20, kBlue);
    std::string path = (folder / "dropped.png").string();
    bool succeeded = false;
    renderer->captureScreen(path, [&](bool ok, const std::string&) { succeeded = ok; });
    director.mainLoop(kFrame);
    // Nothing has waited for the worker yet, so the sprite and its texture may go while the
    // capture is still in progress; the capture needs its own hold on the pixels.
    sprite->removeFromParent();  // its texture has no other owner
    director.mainLoop(kFrame);   // ... and the pool lets go of it
    renderer->waitForCaptures();
    director.mainLoop(kFrame);
    ASSERT_TRUE(succeeded);
    SDL_Surface* loaded = IMG_Load(path.c_str());
    ASSERT_NE(loaded, nullptr);
    // Converted to RGBA32 so that byte 2 is blue whatever format the loader chose. The pixel read
    // is (100, 80), which is design (50, 40).
    SDL_Surface* rgba = SDL_ConvertSurfaceFormat(loaded, SDL_PIXELFORMAT_RGBA32, 0);
    const auto* px = static_cast<const std::uint8_t*>(rgba->pixels) + (kHeight / 2) * rgba->pitch +
                     (kWidth / 2) * 4;
    EXPECT_EQ(px[2], 255) << "the blue square is in the picture";
    SDL_FreeSurface(rgba);
    SDL_FreeSurface(loaded);
}

TEST_F(ScreenCaptureTest, CaptureIntoAMissingFolderCallsBackFalse) {
    std::string path = (folder / "missing" / "shot.png").string();
    int calls = 0;
    // Starts as true, so the false checked below must have come from the callback.
    bool succeeded = true;
    renderer->captureScreen(path, [&](bool ok, const std::string&) {
        ++calls;
        succeeded = ok;
    });
    director.mainLoop(kFrame);
    renderer->waitForCaptures();
    director.mainLoop(kFrame);
    EXPECT_EQ(calls, 1);
    EXPECT_FALSE(succeeded);
    EXPECT_FALSE(fs::exists(folder / "missing"));
}

TEST_F(ScreenCaptureTest, SavedScreenshotHoldsTheCurrentFrame) {
    square(scene, {50, 40}, 10, kBlue);
    std::string path = (folder / "now.png").string();
    // Draws and writes before it returns: no frame, wait or callback is needed, and the file can
    // be loaded at once.
    ASSERT_TRUE(renderer->saveScreenshot(director, path));
    SDL_Surface* loaded = IMG_Load(path.c_str());
    ASSERT_NE(loaded, nullptr);
    EXPECT_EQ(loaded->w, kWidth);
    SDL_FreeSurface(loaded);
    EXPECT_FALSE(renderer->saveScreenshot(director, (folder / "no" / "x.png").string()));
}

// The window under SDL's dummy video driver: synthetic events in, dispatcher calls out.
class WindowInput : public ::testing::Test {
protected:
    void SetUp() override {
        window = Window::create("test", {200, 100});
        // A skip in SetUp leaves out the test body but still runs TearDown, where resetting the
        // empty window pointer does nothing.
        if (!window)
            GTEST_SKIP() << "no window under this video driver";
        // 100 x 50 points on 200 x 100 pixels, so distances in the window are halved on their way
        // to the log.
        director.displayView()->setDesignResolution({100, 50}, ResolutionPolicy::ExactFit);
        auto* touches = TouchListener::create();
        touches->onTouchBegan = [this](Touch* t) {
            log.push_back("began " + point(t));
            return true;
        };
        touches->onTouchMoved = [this](Touch* t) { log.push_back("moved " + point(t)); };
        touches->onTouchEnded = [this](Touch* t) { log.push_back("ended " + point(t)); };
        touches->onTouchCancelled = [this](Touch* t) { log.push_back("cancelled " + point(t)); };
        // A fixed priority ties the listener to no node, so the tests get their input without a
        // running scene.
        director.eventDispatcher().addEventListenerWithFixedPriority(touches, -1);
        auto* keys = KeyboardListener::create();
        keys->onKeyPressed = [this](int code) { log.push_back("pressed " + std::to_string(code)); };
        keys->onKeyReleased = [this](int code) {
            log.push_back("released " + std::to_string(code));
        };
        director.eventDispatcher().addEventListenerWithFixedPriority(keys, -1);
    }
    void TearDown() override {
        window.reset();
        director.reset();
        director.displayView()->setFrameSize({960, 640});
        director.displayView()->setDesignResolution({960, 640}, ResolutionPolicy::ExactFit);
    }
    // Gives id@x,y with the fractions cut off, which lets a whole run of touches be compared as a
    // list of strings.
    static std::string point(Touch* t) {
        return std::to_string(t->id()) + "@" + std::to_string(int(t->location().x)) + "," +
               std::to_string(int(t->location().y));
    }
    void mouse(Uint32 type, int x, int y, Uint8 button = SDL_BUTTON_LEFT) {
        // SDL_Event is a union whose motion and button members lay out their fields differently,
        // so x and y must go into the member that matches the type.
        SDL_Event e{};
        e.type = type;
        if (type == SDL_MOUSEMOTION) {
            e.motion.x = x;
            e.motion.y = y;
        } else {
            e.button.button = button;
            e.button.x = x;
            e.button.y = y;
        }
        window->handleEvent(e);
    }
    void key(Uint32 type, SDL_Keycode sym) {
        SDL_Event e{};
        e.type = type;
        e.key.keysym.sym = sym;
        window->handleEvent(e);
    }

    Director& director = Director::instance();
    std::unique_ptr<Window> window;
    std::vector<std::string> log;
};

TEST_F(WindowInput, LeftButtonIsTheFingerInDesignPoints) {
    EXPECT_EQ(director.displayView()->frameSize(), Size(200, 100));
    mouse(SDL_MOUSEMOTION, 10, 10);  // no button: no touch
    mouse(SDL_MOUSEBUTTONDOWN, 20, 100, SDL_BUTTON_RIGHT);
    // Window rows go down and design y goes up, so (20, 100) becomes (10, 0), and (200, 0) at the
    // release becomes (100, 50), the top right corner.
    mouse(SDL_MOUSEBUTTONDOWN, 20, 100);
    mouse(SDL_MOUSEMOTION, 100, 50);
    mouse(SDL_MOUSEBUTTONUP, 200, 0);
    // The button is up again, so this motion leaves no entry.
    mouse(SDL_MOUSEMOTION, 30, 30);
    EXPECT_EQ(log, (std::vector<std::string>{"began 0@10,0", "moved 0@50,25", "ended 0@100,50"}));
}

TEST_F(WindowInput, AHostFingerIsTheOneFingerAndMayBeCancelled) {
    window->fingerTouch(TouchPhase::Moved, {10, 10});  // not down: nothing
    window->fingerTouch(TouchPhase::Began, {20, 100});
    window->fingerTouch(TouchPhase::Began, {180, 20});  // already down: dropped
    mouse(SDL_MOUSEBUTTONDOWN, 60, 60);                 // nor may the mouse start another
    window->fingerTouch(TouchPhase::Moved, {100, 50});
    window->fingerTouch(TouchPhase::Cancelled, {100, 50});
    window->fingerTouch(TouchPhase::Ended, {100, 50});  // already up
    // The press at (60, 60) was dropped, so its release has no touch to end.
    mouse(SDL_MOUSEBUTTONUP, 60, 60);
    EXPECT_EQ(log,
              (std::vector<std::string>{"began 0@10,0", "moved 0@50,25", "cancelled 0@50,25"}));
}

TEST_F(WindowInput, EscapeAndBackspaceAreKeysAndClosingEndsTheDirector) {
    key(SDL_KEYDOWN, SDLK_ESCAPE);
    key(SDL_KEYUP, SDLK_ESCAPE);
    key(SDL_KEYDOWN, SDLK_BACKSPACE);
    // This key leaves no entry in the log, unlike the two before it.
    key(SDL_KEYDOWN, SDLK_a);
    EXPECT_EQ(log, (std::vector<std::string>{"pressed 6", "released 6", "pressed 7"}));

    SDL_Event resize{};
    resize.type = SDL_WINDOWEVENT;
    resize.window.event = SDL_WINDOWEVENT_SIZE_CHANGED;
    // The event carries no new size, so handleEvent has to ask the window itself. That is why the
    // window is resized first and the result compared with window->size().
    SDL_SetWindowSize(window->sdlWindow(), 300, 150);
    window->handleEvent(resize);
    EXPECT_EQ(director.displayView()->frameSize(), window->size());

    EXPECT_FALSE(director.isEndRequested());
    // Closing sets a request and leaves window and director standing, so the flag can be read
    // afterwards.
    SDL_Event close{};
    close.type = SDL_WINDOWEVENT;
    close.window.event = SDL_WINDOWEVENT_CLOSE;
    window->handleEvent(close);
    EXPECT_TRUE(director.isEndRequested());
}

TEST_F(WindowInput, MinimisedOrHiddenIsTheBackgroundRestoredOrShownTheForeground) {
    // Sends one event and returns the state after it. The checks build on each other: maximising
    // arrives in the foreground and must leave it so. The two app events are told by their type
    // alone.
    auto send = [&](Uint32 type, Uint8 windowEvent = 0) {
        SDL_Event e{};
        e.type = type;
        e.window.event = windowEvent;
        window->handleEvent(e);
        return director.isInBackground();
    };
    EXPECT_TRUE(send(SDL_WINDOWEVENT, SDL_WINDOWEVENT_MINIMIZED));
    EXPECT_FALSE(send(SDL_WINDOWEVENT, SDL_WINDOWEVENT_RESTORED));
    EXPECT_TRUE(send(SDL_WINDOWEVENT, SDL_WINDOWEVENT_HIDDEN));
    EXPECT_FALSE(send(SDL_WINDOWEVENT, SDL_WINDOWEVENT_SHOWN));
    EXPECT_FALSE(send(SDL_WINDOWEVENT, SDL_WINDOWEVENT_MAXIMIZED));
    EXPECT_TRUE(send(SDL_APP_DIDENTERBACKGROUND));
    EXPECT_FALSE(send(SDL_APP_WILLENTERFOREGROUND));
}

TEST(Window, DummyDriverIsNoDisplay) {
    // Expects the tests to run under SDL's dummy video driver, and asks without creating a window.
    EXPECT_FALSE(Window::hasDisplay());
}

TEST_F(WindowInput, WindowedRendererCapturesTheFrameItPresents) {
    auto renderer = Renderer::createWindowed(window->sdlWindow());
    ASSERT_NE(renderer, nullptr);
    director.setFrameDrawer(renderer.get());
    Scene* scene = Scene::create();
    Sprite* sprite = Sprite::createWithTexture(whiteTexture(10));
    sprite->setPosition(50, 25);  // the middle of the 100 x 50 design area
    scene->addChild(sprite);
    director.runWithScene(scene);

    fs::path path =
        fs::temp_directory_path() / ("window-capture-" + std::to_string(getpid()) + ".png");
    bool succeeded = false;
    renderer->captureScreen(path.string(), [&](bool ok, const std::string&) { succeeded = ok; });
    // This frame is captured, the wait lets the worker finish the file, and the next frame runs
    // the callback; checking `succeeded` any earlier would be too soon.
    director.mainLoop(kFrame);
    renderer->waitForCaptures();
    director.mainLoop(kFrame);
    ASSERT_TRUE(succeeded);
    SDL_Surface* loaded = IMG_Load(path.c_str());
    ASSERT_NE(loaded, nullptr);
    SDL_Surface* rgba = SDL_ConvertSurfaceFormat(loaded, SDL_PIXELFORMAT_RGBA32, 0);
    EXPECT_EQ(rgba->w, 200);
    // The sprite covers 20 x 20 pixels round (100, 50), columns 90 to 110 and rows 40 to 60, so
    // (5, 5) is background.
    const auto* middle =
        static_cast<const std::uint8_t*>(rgba->pixels) + 50 * rgba->pitch + 100 * 4;
    const auto* corner = static_cast<const std::uint8_t*>(rgba->pixels) + 5 * rgba->pitch + 5 * 4;
    EXPECT_EQ(middle[0], 255);
    EXPECT_EQ(corner[0], 0);
    SDL_FreeSurface(rgba);
    SDL_FreeSurface(loaded);
    fs::remove(path);
    // Let go here, before TearDown destroys the window this renderer draws into.
    renderer.reset();
}

TEST_F(WindowInput, SoftwareWindowDrawsAtItsNewSizeAfterAResize) {
    auto renderer = Renderer::createWindowed(window->sdlWindow());
    ASSERT_NE(renderer, nullptr);
    ASSERT_TRUE(renderer->drawsWithPixman());  // the dummy driver has no accelerated renderer
    director.setFrameDrawer(renderer.get());
    Scene* scene = Scene::create();
    Sprite* sprite = Sprite::createWithTexture(whiteTexture(10));
    sprite->setPosition(50, 25);
    scene->addChild(sprite);
    director.runWithScene(scene);
    // A frame at the old 200 x 100 comes first, so the renderer has already drawn at a size it
    // must then give up.
    director.mainLoop(kFrame);

    SDL_SetWindowSize(window->sdlWindow(), 300, 150);
    SDL_Event resize{};
    resize.type = SDL_WINDOWEVENT;
    resize.window.event = SDL_WINDOWEVENT_SIZE_CHANGED;
    window->handleEvent(resize);
    director.mainLoop(kFrame);

    EXPECT_EQ(renderer->outputSize(), Size(300, 150));
    std::vector<std::uint8_t> rgba;
    int w = 0, h = 0;
    ASSERT_TRUE(renderer->readPixels(rgba, w, h));
    ASSERT_EQ(w, 300);
    ASSERT_EQ(h, 150);
    // ExactFit now scales by 3, so the sprite is 30 x 30 pixels round (150, 75). Drawn at the old
    // size it would lie round (100, 50), and this pixel would be black.
    EXPECT_EQ(rgba[(75 * 300 + 150) * 4], 255);  // the sprite, in the middle of the new size
    EXPECT_EQ(rgba[(5 * 300 + 5) * 4], 0);
    renderer.reset();
}

TEST_F(WindowInput, SoftwareWindowShowsTheOverlayButCapturesLeaveItOut) {
    auto renderer = Renderer::createWindowed(window->sdlWindow());
    ASSERT_NE(renderer, nullptr);
    director.setFrameDrawer(renderer.get());
    // The strip fills the top 10 rows over the full width, so of the samples below row 5 lies in
    // it and row 50 under it.
    renderer->setWindowOverlay([](SDL_Renderer* overlay, Size pixels) {
        SDL_Rect strip{0, 0, static_cast<int>(pixels.width), 10};
        SDL_SetRenderDrawColor(overlay, 255, 0, 0, 255);
        SDL_RenderFillRect(overlay, &strip);
    });
    director.runWithScene(Scene::create());

    fs::path path =
        fs::temp_directory_path() / ("overlay-capture-" + std::to_string(getpid()) + ".png");
    bool succeeded = false;
    renderer->captureScreen(path.string(), [&](bool ok, const std::string&) { succeeded = ok; });
    director.mainLoop(kFrame);
    renderer->waitForCaptures();
    director.mainLoop(kFrame);

    std::vector<std::uint8_t> shown;
    int w = 0, h = 0;
    // Reading the window's pixels gives what is shown, overlay included; the captured file is then
    // checked at the same point, (5, 5), where it must be black.
    ASSERT_TRUE(renderer->readPixels(shown, w, h));
    EXPECT_EQ(shown[(5 * w + 5) * 4], 255);  // the strip, on the window
    EXPECT_EQ(shown[(50 * w + 5) * 4], 0);   // the game's black below it
    ASSERT_TRUE(succeeded);
    SDL_Surface* loaded = IMG_Load(path.c_str());
    ASSERT_NE(loaded, nullptr);
    SDL_Surface* rgba = SDL_ConvertSurfaceFormat(loaded, SDL_PIXELFORMAT_RGBA32, 0);
    EXPECT_EQ(static_cast<const std::uint8_t*>(rgba->pixels)[5 * rgba->pitch + 5 * 4], 0);
    SDL_FreeSurface(rgba);
    SDL_FreeSurface(loaded);
    fs::remove(path);
    renderer.reset();
}
