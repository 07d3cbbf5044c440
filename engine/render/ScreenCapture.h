// Screen capture to PNG: pixels read at the end of a drawn frame, encoded on a worker thread.
//
// The frame loop only pays for the read-back (a copy of the frame); encoding and writing happen
// on the worker, into a temporary file renamed into place when complete, so a half-written
// picture never carries the final name. Callbacks go back through Director::post.
#pragma once

#include <condition_variable>
#include <cstdint>
#include <deque>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "engine/render/Renderer.h"

struct SDL_Renderer;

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
    // Blocks until the worker has written everything it was given.
    void waitForWrites();

private:
    struct Request {
        std::string path;
        CaptureCallback done;
    };
    struct Job {
        std::vector<Request> requests;
        std::vector<std::uint8_t> pixels;
        int width = 0, height = 0;
    };

    void startWorker();
    void workerLoop();

    std::vector<Request> pending_;

    std::mutex mutex_;
    std::condition_variable wake_;
    std::condition_variable idle_;
    std::deque<Job> jobs_;
    bool busy_ = false;
    bool stopping_ = false;
    std::thread worker_;
};

}  // namespace engine
