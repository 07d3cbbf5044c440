// Telling an emulated GPU from a real one, and the probe that asks SDL in a child process.
#include <SDL.h>
#include <gtest/gtest.h>

#include "engine/render/Renderer.h"
#include "engine/render/RendererChoice.h"

using namespace engine;

TEST(RendererChoice, EmulatorsAreKnownByTheirGlStringsRealGpusAreNot) {
    struct Case {
        AcceleratedRendererInfo info;
        bool emulated;
    };
    const Case cases[] = {
        {{"opengl", "llvmpipe (LLVM 15.0.6, 256 bits)", "Mesa", false}, true},
        {{"opengles2", "softpipe", "Mesa/X.org", false}, true},
        {{"opengl", "Software Rasterizer", "Mesa Project", false}, true},
        {{"opengl", "Mesa X11 swrast", "", false}, true},
        {{"opengles2", "ANGLE (Google, Vulkan 1.3.0 (SwiftShader Device))", "Google", false}, true},
        {{"opengl", "GDI Generic", "Microsoft Corporation", false}, true},
        {{"software", "", "", false}, true},
        {{"direct3d", "", "", true}, true},  // SDL's own flag
        {{"opengl", "Mesa Intel(R) UHD Graphics 620 (KBL GT2)", "Intel", false}, false},
        {{"opengl", "NVIDIA GeForce RTX 3060/PCIe/SSE2", "NVIDIA Corporation", false}, false},
        {{"opengles2", "AMD Radeon RX 6600 (radeonsi, navi23, LLVM 15.0.6)", "AMD", false}, false},
        {{"metal", "", "", false}, false},
    };
    for (const Case& c : cases)
        EXPECT_EQ(isEmulatedGpu(c.info), c.emulated) << c.info.driver << ": " << c.info.glRenderer;
}

TEST(RendererChoice, PreferenceSpellings) {
    RendererPreference p = RendererPreference::Accelerated;
    EXPECT_TRUE(parseRendererPreference("auto", p));
    EXPECT_EQ(p, RendererPreference::Automatic);
    EXPECT_TRUE(parseRendererPreference("software", p));
    EXPECT_EQ(p, RendererPreference::Software);
    EXPECT_TRUE(parseRendererPreference("gpu", p));
    EXPECT_EQ(p, RendererPreference::Accelerated);
    EXPECT_FALSE(parseRendererPreference("Software", p));
    EXPECT_EQ(p, RendererPreference::Accelerated);  // untouched
}

// SDL's dummy video driver has no accelerated renderer: the probing child says so, the answer is
// kept, and a window then draws in software without trying one.
TEST(RendererChoice, ProbeAnswersFromAChildAndTheWindowFollowsIt) {
    if (SDL_WasInit(SDL_INIT_VIDEO))
        GTEST_SKIP() << "video already started in this process";
    ASSERT_TRUE(probeAcceleratedRenderer());
    EXPECT_FALSE(SDL_WasInit(SDL_INIT_VIDEO));  // started only in the child
    EXPECT_TRUE(probedRenderer().probed);
    EXPECT_FALSE(probedRenderer().found);
    EXPECT_TRUE(probeAcceleratedRenderer());  // kept: asked once

    ASSERT_EQ(SDL_InitSubSystem(SDL_INIT_VIDEO), 0);
    SDL_Window* window = SDL_CreateWindow("probe", 0, 0, 64, 32, SDL_WINDOW_HIDDEN);
    ASSERT_NE(window, nullptr);
    {
        auto renderer = Renderer::createWindowed(window);
        ASSERT_NE(renderer, nullptr);
        EXPECT_TRUE(renderer->drawsWithPixman());
    }
    SDL_DestroyWindow(window);
    SDL_QuitSubSystem(SDL_INIT_VIDEO);
}
