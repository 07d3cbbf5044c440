// Which way a window draws: SDL's accelerated renderer on a real GPU, the engine's own software
// (pixman) path where that renderer would only be the GPU emulated on the CPU.
//
// An emulated GPU (Mesa's llvmpipe or softpipe, swrast, a software rasteriser of a GPU driver)
// draws the game's frames at many times the CPU of the pixman path and loads a compiler besides,
// so the window takes it only when asked to.
#pragma once

#include <string>

struct SDL_Renderer;

namespace engine {

enum class RendererPreference {
    Automatic,    // a real GPU's accelerated renderer, else software
    Accelerated,  // SDL's accelerated renderer whenever there is one, emulated or not
    Software,     // always the software path
};

// Reads "auto", "gpu" or "software" (as the host's switch spells them); false for anything else.
bool parseRendererPreference(const std::string& text, RendererPreference& out);

// What is known of an accelerated renderer: SDL's driver name and, for the GL drivers, the
// context's GL_RENDERER and GL_VENDOR strings (empty where unknown).
struct AcceleratedRendererInfo {
    std::string driver;
    std::string glRenderer;
    std::string glVendor;
    bool sdlSoftwareFlag = false;  // SDL itself reports the renderer as software
};

// Reads the driver name and, where the driver is GL-based, the GL strings of its context (the
// context SDL has just made current for `renderer`).
AcceleratedRendererInfo describeRenderer(SDL_Renderer* renderer);

// Looks at the accelerated renderer SDL would give a window, in a child process of its own so
// that the driver it loads (an emulator brings a whole compiler, some 60 MB) never enters this
// one; the answer is kept for createWindowed. Only before SDL's video is started (the child
// would otherwise share its display connection): false, and nothing kept, when it is running
// already, or the child cannot be made or gives no answer within a few seconds. Main thread.
bool probeAcceleratedRenderer();
// What the probe found: whether it ran, and whether there was an accelerated renderer at all.
struct ProbedRenderer {
    bool probed = false;
    bool found = false;
    AcceleratedRendererInfo info;
};
const ProbedRenderer& probedRenderer();

// Whether the renderer only emulates a GPU on the CPU (or is SDL's own software one).
bool isEmulatedGpu(const AcceleratedRendererInfo& info);

// "opengl: llvmpipe (LLVM 15.0.6, 256 bits)", for the log.
std::string describeForLog(const AcceleratedRendererInfo& info);

}  // namespace engine
