// Particle systems in a running scene on the virtual clock: emission against the rate and the
// duration, stop and reset, free and relative particles, and what bad particle files give.
#include <gtest/gtest.h>

#include <SDL.h>
#include <SDL_image.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "engine/base/ContentError.h"
#include "engine/core/Director.h"
#include "engine/io/TextureCache.h"
#include "engine/scene/DrawList.h"
#include "engine/scene/ParticleFile.h"
#include "engine/scene/ParticleSystem.h"
#include "engine/scene/Scene.h"

using namespace engine;
namespace fs = std::filesystem;

namespace {

// Runs particle systems in a live scene with a fixed frame step and checks counts, positions,
// parsed settings and drawn quads. The fixture starts a scene under the Director, collects content
// errors through an observer and provides a folder for test files. A system is added to the scene
// first and then advanced with frames(n), which moves time on by n/30 of a second, so a rate of 30
// means one particle a frame. Expected numbers in the tests follow from that step.
constexpr double kFrame = 1.0 / 30;

// Particles that stand still and live long, so counts show emission alone.
ParticleSettings steadySettings() {
    ParticleSettings s;
    // Far above what a rate of 30 gives in a few seconds, so the maximum plays no part unless a
    // test lowers it.
    s.maxParticles = 1000;
    s.emissionRate = 30;
    s.life = 100;
    s.speed = 0;
    s.startSize = s.endSize = 4;
    s.endColor = s.startColor;
    return s;
}

class ParticleSystemTest : public ::testing::Test {
protected:
    void SetUp() override {
        // The count is shared by the whole process, so it starts from 0 for each test.
        resetContentErrorCount();
        errorHandle_ =
            addContentErrorObserver([this](const ContentError& e) { errors.push_back(e); });
        scene = Scene::create();
        Director::instance().runWithScene(scene);
        frames(1);  // the scene enters
        // The process id keeps test processes that run at the same time out of each other's files.
        folder_ = fs::path(testing::TempDir()) / ("particles-" + std::to_string(getpid()));
        fs::create_directories(folder_);
    }
    void TearDown() override {
        // The observer holds a pointer to this fixture, so it has to go before the fixture does;
        // otherwise a content error in a later test would write into a destroyed object.
        removeContentErrorObserver(errorHandle_);
        Director::instance().reset();
        TextureCache::instance().removeAllTextures();
        fs::remove_all(folder_);
    }
    void frames(int n) {
        for (int i = 0; i < n; ++i)
            Director::instance().mainLoop(kFrame);
    }
    ParticleSystem* addSystem(const ParticleSettings& s) {
        ParticleSystem* system = ParticleSystem::createWithSettings(s);
        scene->addChild(system);
        return system;
    }
    std::string writeFile(const std::string& name, const std::string& text) {
        std::string path = (folder_ / name).string();
        std::ofstream(path) << text;
        return path;
    }
    // Centres of the quads the scene draws, in scene space.
    std::vector<Vec2> drawnCentres() {
        DrawList list;
        // Visiting with the identity transform leaves the vertices in scene space, with no frame
        // run and so no particle moved.
        scene->visit(list, AffineTransform::identity(), 1);
        std::vector<Vec2> centres;
        // A quad takes four vertices, and i and i + 3 are opposite corners, so their midpoint is
        // the centre. Comparing i + 3 with the size, instead of i with the size minus 3, avoids
        // unsigned wrap-around for an empty list.
        for (std::size_t i = 0; i + 3 < list.vertices().size(); i += 4) {
            const DrawVertex& bl = list.vertices()[i];
            const DrawVertex& tr = list.vertices()[i + 3];
            centres.push_back({(bl.x + tr.x) / 2, (bl.y + tr.y) / 2});
        }
        return centres;
    }

    Scene* scene = nullptr;
    std::vector<ContentError> errors;
    fs::path folder_;

private:
    std::size_t errorHandle_ = 0;
};

}  // namespace

TEST_F(ParticleSystemTest, EmitsAtItsRateUpToTheMaximum) {
    ParticleSystem* system = addSystem(steadySettings());
    // 30 frames are one second, which gives 30 particles at this rate; with a life of 100 seconds
    // none of them has died.
    frames(30);
    EXPECT_EQ(system->particleCount(), 30u);
    frames(30);
    EXPECT_EQ(system->particleCount(), 60u);

    ParticleSettings capped = steadySettings();
    capped.maxParticles = 10;
    ParticleSystem* full = addSystem(capped);
    // Two seconds would emit 60 particles, so the system reaches its maximum of 10 early and stays
    // there, as none dies to make room.
    frames(60);
    EXPECT_EQ(full->particleCount(), 10u);
}

TEST_F(ParticleSystemTest, DurationEndsEmissionWhileAnEndlessSystemKeepsGoing) {
    ParticleSettings s = steadySettings();
    s.life = 0.5f;
    s.duration = 1;
    ParticleSystem* timed = addSystem(s);
    // Changed after the first system was made, which keeps its duration of 1, as the checks below
    // show. A duration of -1 means emission without end.
    s.duration = -1;
    ParticleSystem* endless = addSystem(s);

    frames(30);
    EXPECT_FALSE(timed->isActive());
    EXPECT_TRUE(endless->isActive());
    // Brings the time to 2 seconds: emission ended at 1 and the last particles died by about 1.5.
    frames(30);
    EXPECT_EQ(timed->particleCount(), 0u);  // the last ones lived out their half second
    frames(90);
    EXPECT_TRUE(endless->isActive());
    // Steady state: half a second of particles at 30 a second.
    EXPECT_NEAR(static_cast<double>(endless->particleCount()), 15, 1);
}

TEST_F(ParticleSystemTest, StopLetsParticlesFinishAndResetStartsAgainFromZero) {
    ParticleSettings s = steadySettings();
    s.life = 1;
    ParticleSystem* system = addSystem(s);
    // Half a second, so no particle has reached its life of 1 second when the system is stopped.
    frames(15);
    system->stopSystem();
    std::size_t live = system->particleCount();
    EXPECT_GT(live, 0u);
    frames(1);
    EXPECT_FALSE(system->isActive());
    EXPECT_LE(system->particleCount(), live);  // none new
    // With the frame before it this makes 31 frames since the stop, just over the life of the
    // youngest particle.
    frames(30);
    EXPECT_EQ(system->particleCount(), 0u);

    system->resetSystem();
    EXPECT_TRUE(system->isActive());
    frames(30);
    // Exactly one second's worth: time or particles left over from before the reset would change
    // the number.
    EXPECT_EQ(system->particleCount(), 30u);
    system->resetSystem();
    EXPECT_EQ(system->particleCount(), 0u);  // a reset clears the live ones too
}

TEST_F(ParticleSystemTest, FreeParticlesStayInTheWorldRelativeOnesMoveWithTheEmitter) {
    for (ParticlePositionType type : {ParticlePositionType::Free, ParticlePositionType::Relative}) {
        SCOPED_TRACE(type == ParticlePositionType::Free ? "free" : "relative");
        ParticleSettings s = steadySettings();
        s.positionType = type;
        // One particle gives one quad, so the drawn centre can be compared directly.
        s.maxParticles = 1;
        ParticleSystem* system = addSystem(s);
        system->setPosition(100, 50);
        frames(2);
        ASSERT_EQ(system->particleCount(), 1u);
        // Moves the emitter after the particle was emitted and draws without another frame, so the
        // difference comes from the position type alone: a free particle stays at (100, 50), a
        // relative one is drawn at (300, 80).
        system->setPosition(300, 80);
        std::vector<Vec2> centres = drawnCentres();
        ASSERT_EQ(centres.size(), 1u);
        Vec2 expected = type == ParticlePositionType::Free ? Vec2{100, 50} : Vec2{300, 80};
        EXPECT_NEAR(centres[0].x, expected.x, 1e-3);
        EXPECT_NEAR(centres[0].y, expected.y, 1e-3);
        // Otherwise the next pass would find this system's quad in the scene as well.
        system->removeFromParent();
    }
}

TEST_F(ParticleSystemTest, ParticlesMoveAlongTheirAngleUnderGravity) {
    ParticleSettings s = steadySettings();
    s.maxParticles = 1;
    s.angle = 0;  // to the right
    s.speed = 30;
    s.gravity = {0, -60};
    ParticleSystem* system = addSystem(s);
    system->setPosition(100, 100);
    frames(31);  // emitted on the first frame, then moved for one second
    ASSERT_EQ(system->particleCount(), 1u);
    Vec2 p = system->particlePosition(0);
    // One second at 30 units a second to the right, starting from x = 100; gravity has no sideways
    // part.
    EXPECT_NEAR(p.x, 130, 0.1);
    // Stepped in 30 frames, a gravity of 60 gives a drop of 29 or 31 instead of 30, depending on
    // whether position or speed is updated first, so the test asks just for more than 25.
    EXPECT_LT(p.y, 100 - 25);  // about 100 - 30 (g t^2 / 2), stepped per frame
}

TEST_F(ParticleSystemTest, RandomnessIsItsOwnAndRepeatsForTheSameSeed) {
    ParticleSettings s = steadySettings();
    s.speed = 50;
    s.speedVariance = 40;
    s.angleVariance = 180;
    s.sourceVariance = {20, 20};
    // Takes the first number of the sequence for seed 7 and then seeds again, so the same number
    // must come out at the end if the particle systems drew nothing from lrand48 in between.
    srand48(7);
    long gameDraw = lrand48();
    srand48(7);

    ParticleSystem* a = addSystem(s);
    ParticleSystem* b = addSystem(s);
    // Seeded before the first frame, while no particle has been emitted, so both systems use the
    // seed from their first particle on.
    a->setRandomSeed(42);
    b->setRandomSeed(42);
    frames(10);
    ASSERT_EQ(a->particleCount(), b->particleCount());
    for (std::size_t i = 0; i < a->particleCount(); ++i)
        EXPECT_EQ(a->particlePosition(i), b->particlePosition(i));
    // Shows that the variances have an effect; without them all particles would be alike and the
    // comparison above would prove nothing.
    EXPECT_NE(a->particlePosition(0), a->particlePosition(1));
    EXPECT_EQ(lrand48(), gameDraw);  // the game's sequence was left alone
}

TEST_F(ParticleSystemTest, AutoRemoveTakesAFinishedSystemOutOfTheTree) {
    ParticleSettings s = steadySettings();
    s.life = 0.2f;
    s.duration = 0.5f;
    ParticleSystem* system = addSystem(s);
    system->setAutoRemoveOnFinish(true);
    // A third of a second, still inside the emission time of 0.5. The last particle dies at about
    // 0.7 seconds, near frame 21, so the 20 frames below go well past the end.
    frames(10);
    EXPECT_EQ(system->parent(), scene);
    frames(20);
    // Asks the scene and not the system, because the pointer may no longer be valid once the tree
    // has let go of it.
    EXPECT_EQ(scene->childCount(), 0u);
}

TEST_F(ParticleSystemTest, LoadsEveryFieldOfAParticleFile) {
    // The text is JSON although the name ends in .plist, so the content is what decides how it is
    // read.
    std::string path = writeFile("full.plist", R"({
        "maxParticles": 100, "emissionRate": 50, "duration": -1, "life": 1.2,
        "lifeVariance": 0.3, "angle": 90, "angleVariance": 30, "speed": 120,
        "speedVariance": 40, "gravity": [0, -100], "startSize": 24, "startSizeVariance": 2,
        "endSize": 4, "endSizeVariance": 1, "startColor": [1, 0.8, 0.3, 1],
        "startColorVariance": [0.1, 0, 0, 0], "endColor": [1, 0.2, 0.1, 0],
        "endColorVariance": [0, 0, 0, 0.5], "sourceVariance": [10, 10],
        "picture": "", "positionType": "relative"})");
    ParticleSystem* system = ParticleSystem::create(path);
    EXPECT_TRUE(errors.empty());
    const ParticleSettings& s = system->settings();
    EXPECT_EQ(s.maxParticles, 100);
    EXPECT_FLOAT_EQ(s.life, 1.2f);
    EXPECT_FLOAT_EQ(s.lifeVariance, 0.3f);
    EXPECT_EQ(s.gravity, Vec2(0, -100));
    EXPECT_FLOAT_EQ(s.startSizeVariance, 2);
    EXPECT_EQ(s.startColor, (Color4F{1, 0.8f, 0.3f, 1}));
    EXPECT_EQ(s.endColorVariance, (Color4F{0, 0, 0, 0.5f}));
    EXPECT_EQ(s.sourceVariance, Vec2(10, 10));
    EXPECT_EQ(s.positionType, ParticlePositionType::Relative);
    EXPECT_FLOAT_EQ(system->duration(), -1);

    // Missing fields keep their defaults.
    std::string error;
    std::optional<ParticleSettings> sparse = parseParticleSettings(R"({"life": 3})", "x", &error);
    ASSERT_TRUE(sparse) << error;
    EXPECT_FLOAT_EQ(sparse->life, 3);
    // Compared with a default-constructed object instead of a number, so the test still holds when
    // the default changes.
    EXPECT_EQ(sparse->maxParticles, ParticleSettings{}.maxParticles);
}

TEST(ParticleFile, RejectsBadInputWithAMessageNamingTheFileAndTheFault) {
    struct Case {
        const char* text;
        // Pieces of text that must all be in the message. "fx.plist:3:" includes the line of the
        // fault, the third for the first case, and the case with two unknown names expects both in
        // one message.
        std::vector<std::string> mentions;
    };
    const Case cases[] = {
        {"{\n  \"life\": 1,\n  \"speed\": ,\n}", {"fx.plist:3:"}},
        {R"({"life": 1, "sped": 3, "colour": [1, 1, 1, 1]})",
         {"\"sped\"", "\"colour\"", "unknown"}},
        {R"({"life": "long"})", {"\"life\" must be a number"}},
        {R"({"life": -1})", {"\"life\" must be at least 0"}},
        {R"({"maxParticles": 2.5})", {"\"maxParticles\""}},
        {R"({"maxParticles": 1000000})", {"\"maxParticles\""}},
        {R"({"duration": -2})", {"\"duration\""}},
        {R"({"gravity": [0]})", {"\"gravity\" must be an array of 2 numbers"}},
        {R"({"startColor": [1, 1, 2, 1]})", {"\"startColor\"", "from 0 to 1"}},
        {R"({"positionType": "sticky"})", {"\"positionType\""}},
        {R"({"life": 1, "life": 2})", {"fx.plist:1:", "duplicate"}},
        {"[1, 2]", {"object"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        std::string error;
        EXPECT_FALSE(parseParticleSettings(c.text, "fx.plist", &error));
        // rfind with start 0 can match just at the beginning, so this is a test for the prefix.
        EXPECT_EQ(error.rfind("fx.plist:", 0), 0u) << error;
        for (const std::string& word : c.mentions)
            EXPECT_NE(error.find(word), std::string::npos) << error;
    }
}

TEST_F(ParticleSystemTest, ABrokenFileLoadsAsAnEmptyHarmlessSystem) {
    const char* broken[] = {"{\n\"life\": 1,\n\"bogus\": 2\n}", "{\n\"life\": 1,\n\"speed\": }"};
    for (const char* text : broken) {
        SCOPED_TRACE(text);
        errors.clear();
        std::string path = writeFile("broken.plist", text);
        ParticleSystem* system = ParticleSystem::create(path);
        ASSERT_NE(system, nullptr);
        ASSERT_EQ(errors.size(), 1u);
        EXPECT_EQ(errors[0].kind, "particle file");
        EXPECT_NE(errors[0].detail.find("broken.plist"), std::string::npos);
        scene->addChild(system);
        EXPECT_FALSE(system->isActive());
        frames(10);
        // A reset normally starts emission again; a system whose file was rejected must stay empty
        // even then.
        system->resetSystem();
        frames(10);
        EXPECT_EQ(system->particleCount(), 0u);
        system->removeFromParent();
    }
    // Malformed JSON names the line where the parser gave up.
    EXPECT_NE(errors[0].detail.find(":3:"), std::string::npos) << errors[0].detail;
}

TEST_F(ParticleSystemTest, AMissingFileIsOneContentError) {
    ParticleSystem* system = ParticleSystem::create("particles/not-there.plist");
    ASSERT_NE(system, nullptr);
    ASSERT_EQ(errors.size(), 1u);
    EXPECT_EQ(errors[0].kind, "particle file");
    EXPECT_NE(errors[0].detail.find("particles/not-there.plist"), std::string::npos);
    scene->addChild(system);
    frames(5);
    EXPECT_EQ(system->particleCount(), 0u);
    // Still 1 after five frames, so the fault is reported at loading and not again while the
    // system runs.
    EXPECT_EQ(contentErrorCount(), 1u);
}

TEST_F(ParticleSystemTest, DrawsWithItsPictureOrFlatSquaresWhenThePictureIsMissing) {
    SDL_Surface* surface = SDL_CreateRGBSurfaceWithFormat(0, 8, 8, 32, SDL_PIXELFORMAT_RGBA32);
    std::string picture = (folder_ / "spark.png").string();
    ASSERT_EQ(IMG_SavePNG(surface, picture.c_str()), 0);
    SDL_FreeSurface(surface);

    ParticleSettings s = steadySettings();
    // Ten frames would emit 10 particles, so each of the three systems is full at 3 when it is
    // drawn.
    s.maxParticles = 3;
    s.picture = picture;
    addSystem(s);
    s.picture = "particles/no-such-spark.png";
    addSystem(s);
    addSystem(s);  // the same missing picture again
    frames(10);

    // Two systems ask for the missing picture, but it is reported once.
    ASSERT_EQ(errors.size(), 1u);
    EXPECT_EQ(errors[0].kind, "picture");
    DrawList list;
    scene->visit(list, AffineTransform::identity(), 1);
    // Three systems of 3 particles make 9 quads of 4 vertices: a missing picture does not keep
    // particles from being drawn.
    EXPECT_EQ(list.vertices().size(), 9u * 4);
    // The two systems without a picture follow each other and share a batch with no texture. At 6
    // indices a quad that gives 18 for the textured batch and 36 for the shared one.
    ASSERT_EQ(list.batches().size(), 2u);
    ASSERT_NE(list.batches()[0].texture, nullptr);
    EXPECT_EQ(list.batches()[0].indexCount, 3u * 6);
    EXPECT_EQ(list.batches()[1].texture, nullptr);
    EXPECT_EQ(list.batches()[1].indexCount, 6u * 6);
}
