// Screen capture to PNG: the frame is taken at the end of a drawn frame, encoded on a worker.
//
// In a window the frame loop pays only for reading the drawn pixels back. Offscreen, where every
// pixel is drawn in software, it pays only for a copy of the frame's draw list: the worker draws
// that list with pixman on a canvas of its own. Either way encoding and writing happen on the
// worker, into a temporary file renamed into place when complete, so a half-written picture
// never carries the final name. Callbacks go back through Director::post.
#pragma once

#include <condition_variable>
#include <cstdint>
#include <deque>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "engine/render/PixmanCanvas.h"
#include "engine/render/Renderer.h"

namespace engine {

// Writes RGBA rows (top row first, `pitch` bytes apart) as the PNG file `path`, through a
// temporary file beside it. Returns false when the file cannot be written; nothing is left
// behind then. Safe from any thread.
bool writePng(const std::string& path, const std::uint8_t* rgba, int width, int height, int pitch);

class ScreenCapture {
public:
    ScreenCapture() = default;
    // Waits for the writes under way.
    ~ScreenCapture();

    // Queues a capture of the next drawn frame. Main thread.
    void request(const std::string& path, CaptureCallback done);
    bool hasPending() const { return !pending_.empty(); }
    // Reads the frame just drawn on `renderer` (before it is presented) and hands it to the
    // worker for every pending request. Main thread.
    void frameDrawn(Renderer& renderer);
    // Hands a copy of a finished draw list, its fade overlay (0..1) and the target size in
    // pixels to the worker, which draws it for every pending request with the software copies
    // of its pictures that `renderer` keeps. The list's textures are kept alive until the
    // capture is answered. Main thread.
    void frameBuilt(const DrawList& list, float fadeOverlay, Size pixels, Renderer& renderer);
    // Blocks until the worker has written everything it was given.
    void waitForWrites();

private:
    struct Request {
        std::string path;
        CaptureCallback done;
    };
    struct Job;

    void queue(std::shared_ptr<Job> job);
    void startWorker();
    void workerLoop();
    // Draws (when needed), writes and answers one job; on the worker, or inline without threads.
    void runJob(std::shared_ptr<Job> job);
    // Draws a job's draw list on the worker's own canvas and reads the pixels back.
    bool drawOnWorker(Job& job);
    static void answer(std::shared_ptr<Job> job, bool succeeded);

    std::vector<Request> pending_;

    std::mutex mutex_;
    std::condition_variable wake_;
    std::condition_variable idle_;
    std::deque<std::shared_ptr<Job>> jobs_;
    bool busy_ = false;
    bool stopping_ = false;
    std::thread worker_;

    // The worker's own canvas; touched only by the worker thread (or inline, without threads).
    PixmanCanvas workerCanvas_;
};

}  // namespace engine
