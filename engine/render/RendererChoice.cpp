// Telling a real GPU from one emulated on the CPU, by the renderer's own strings.
#include "engine/render/RendererChoice.h"

#include <SDL.h>

#include <poll.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <chrono>
#include <vector>

namespace engine {

namespace {

std::string lowered(std::string text) {
    // The lambda takes an unsigned char because tolower is undefined for the negative values a
    // plain char may hold.
    std::transform(text.begin(), text.end(), text.begin(),
                   [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    return text;
}

// Words in GL_RENDERER (or GL_VENDOR) that name a rasteriser running on the CPU.
constexpr const char* kEmulatedNames[] = {
    "llvmpipe",    "softpipe", "swrast",      "software rasterizer",    "software renderer",
    "swiftshader", "lavapipe", "gdi generic", "microsoft basic render",
};

// The one result of the process: probeAcceleratedRenderer fills it in and probedRenderer hands it
// out.
ProbedRenderer& probeResult() {
    static ProbedRenderer result;
    return result;
}

// In the probing child: what SDL's accelerated renderer of a hidden window is, one field a line.
[[noreturn]] void probeInChild(int out) {
    // Stays empty when video or the window cannot be started. The parent takes that as no answer,
    // unlike "none", which is a definite finding.
    std::string answer;
    if (SDL_InitSubSystem(SDL_INIT_VIDEO) == 0) {
        if (SDL_Window* window = SDL_CreateWindow("", 0, 0, 16, 16, SDL_WINDOW_HIDDEN)) {
            if (SDL_Renderer* renderer = SDL_CreateRenderer(window, -1, SDL_RENDERER_ACCELERATED)) {
                AcceleratedRendererInfo info = describeRenderer(renderer);
                // Fields are told apart by position, so an unknown GL string still takes up its
                // own empty line.
                answer = "found\n" + info.driver + "\n" + info.glRenderer + "\n" + info.glVendor +
                         "\n" + (info.sdlSoftwareFlag ? "1" : "0") + "\n";
            } else {
                answer = "none\n";
            }
        }
    }
    // A write to a pipe may take only part of the data, so it goes on from where the last one
    // stopped.
    for (std::size_t done = 0; done < answer.size();) {
        ssize_t n = write(out, answer.data() + done, answer.size() - done);
        if (n <= 0)
            break;
        done += static_cast<std::size_t>(n);
    }
    // No exit handlers, no destructors: they belong to the parent (its buffered output, its
    // display connection's clean-up).
    _exit(0);
}

// Reads what the child writes until it closes the pipe or the time runs out.
bool readAnswer(int in, std::string& answer) {
    using Clock = std::chrono::steady_clock;
    constexpr auto kPatience = std::chrono::seconds(5);
    // One deadline covers the whole answer; a child that trickles bytes does not extend it.
    Clock::time_point end = Clock::now() + kPatience;
    char buffer[512];
    while (Clock::now() < end) {
        pollfd wait{in, POLLIN, 0};
        auto left = std::chrono::duration_cast<std::chrono::milliseconds>(end - Clock::now());
        // At least 1 ms: the deadline may pass between the loop's test and this line, and a
        // negative timeout would make poll wait without end.
        int ready = poll(&wait, 1, static_cast<int>(std::max<long long>(1, left.count())));
        if (ready < 0)
            return false;
        if (ready == 0)
            continue;
        ssize_t n = read(in, buffer, sizeof buffer);
        if (n < 0)
            return false;
        // End of file means the child has exited, so the answer is whole, even if it is empty.
        if (n == 0)
            return true;
        answer.append(buffer, static_cast<std::size_t>(n));
    }
    return false;
}

// Only text ended by a newline counts as a line, so a cut-off tail is dropped: "a\nb" gives just
// "a". Empty lines are kept, which holds the later fields in their places.
std::vector<std::string> lines(const std::string& text) {
    std::vector<std::string> out;
    std::size_t start = 0;
    for (std::size_t end; (end = text.find('\n', start)) != std::string::npos; start = end + 1)
        out.push_back(text.substr(start, end - start));
    return out;
}

}  // namespace

bool probeAcceleratedRenderer() {
    ProbedRenderer& result = probeResult();
    // Only a finished probe is remembered; after a failed one, another call tries again.
    if (result.probed)
        return true;
#ifdef __EMSCRIPTEN__
    return false;  // no processes in a page (and a page keeps the renderer it makes)
#endif
    if (SDL_WasInit(SDL_INIT_VIDEO))
        return false;
    int pipeEnds[2];
    if (pipe(pipeEnds) != 0)
        return false;
    pid_t child = fork();
    if (child == 0) {
        close(pipeEnds[0]);
        probeInChild(pipeEnds[1]);
    }
    // The parent must drop its own writing end. While it stayed open the pipe would never report
    // end of file, and each probe would run into the time limit.
    close(pipeEnds[1]);
    if (child < 0) {
        close(pipeEnds[0]);
        return false;
    }
    std::string answer;
    bool complete = readAnswer(pipeEnds[0], answer);
    close(pipeEnds[0]);
    // A child stuck in a driver would otherwise block the waitpid below, which has no time limit.
    if (!complete)
        kill(child, SIGKILL);
    int status = 0;
    // Collects the child in either case, so no zombie process is left behind.
    waitpid(child, &status, 0);
    std::vector<std::string> fields = lines(answer);
    if (!complete || fields.empty())
        return false;
    result.probed = true;
    // A "found" with fewer than five lines was cut short and counts as no renderer found.
    result.found = fields[0] == "found" && fields.size() >= 5;
    if (result.found)
        result.info = {fields[1], fields[2], fields[3], fields[4] == "1"};
    return true;
}

const ProbedRenderer& probedRenderer() {
    return probeResult();
}

// Matching is exact and case-sensitive; on anything else `out` keeps its value.
bool parseRendererPreference(const std::string& text, RendererPreference& out) {
    if (text == "auto")
        out = RendererPreference::Automatic;
    else if (text == "gpu")
        out = RendererPreference::Accelerated;
    else if (text == "software")
        out = RendererPreference::Software;
    else
        return false;
    return true;
}

AcceleratedRendererInfo describeRenderer(SDL_Renderer* renderer) {
    AcceleratedRendererInfo info;
    SDL_RendererInfo sdl;
    if (!renderer || SDL_GetRendererInfo(renderer, &sdl) != 0)
        return info;
    info.driver = sdl.name ? sdl.name : "";
    info.sdlSoftwareFlag = (sdl.flags & SDL_RENDERER_SOFTWARE) != 0;
    // A prefix test, so "opengl" and "opengles2" both pass while "direct3d" stops here with only
    // the driver name and flag filled in.
    if (info.driver.rfind("opengl", 0) != 0 || !SDL_GL_GetCurrentContext())
        return info;
    // glGetString has the same signature in GL and GLES; the renderer's context is current.
    using GetString = const unsigned char* (*)(unsigned int);
    // Looked up at run time, so the program needs no link to a GL library.
    auto getString = reinterpret_cast<GetString>(SDL_GL_GetProcAddress("glGetString"));
    if (!getString)
        return info;
    constexpr unsigned int kGlVendor = 0x1F00, kGlRenderer = 0x1F01;
    if (const unsigned char* text = getString(kGlRenderer))
        info.glRenderer = reinterpret_cast<const char*>(text);
    if (const unsigned char* text = getString(kGlVendor))
        info.glVendor = reinterpret_cast<const char*>(text);
    return info;
}

bool isEmulatedGpu(const AcceleratedRendererInfo& info) {
    if (info.sdlSoftwareFlag || lowered(info.driver) == "software")
        return true;
    // The names in the table are lower case, so both strings are lowered first. A match anywhere
    // is enough: "llvmpipe (LLVM 15.0.6, 256 bits)" contains "llvmpipe".
    std::string renderer = lowered(info.glRenderer), vendor = lowered(info.glVendor);
    for (const char* name : kEmulatedNames)
        if (renderer.find(name) != std::string::npos || vendor.find(name) != std::string::npos)
            return true;
    return false;
}

std::string describeForLog(const AcceleratedRendererInfo& info) {
    std::string text = info.driver.empty() ? "unknown" : info.driver;
    if (!info.glRenderer.empty())
        text += ": " + info.glRenderer;
    return text;
}

}  // namespace engine
