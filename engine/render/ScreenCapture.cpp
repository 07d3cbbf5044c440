// Screen capture: the frame's read-back on the main thread, PNG encoding on a worker.
#include "engine/render/ScreenCapture.h"

#include <SDL.h>
#include <SDL_image.h>

#include <atomic>
#include <cstdio>

#include "engine/base/Log.h"

namespace engine {

bool writePng(const std::string& path, const std::uint8_t* rgba, int width, int height, int pitch) {
    static std::atomic<unsigned> serial{0};
    if (!rgba || width <= 0 || height <= 0)
        return false;
    SDL_Surface* surface = SDL_CreateRGBSurfaceWithFormatFrom(
        const_cast<std::uint8_t*>(rgba), width, height, 32, pitch, SDL_PIXELFORMAT_RGBA32);
    if (!surface) {
        logFormat("capture: cannot wrap the pixels of %s: %s", path.c_str(), SDL_GetError());
        return false;
    }
    // Beside the final file, so the rename stays on one file system.
    std::string temporary = path + ".part" + std::to_string(serial++);
    bool written = IMG_SavePNG(surface, temporary.c_str()) == 0;
    SDL_FreeSurface(surface);
    if (!written) {
        logFormat("capture: cannot write %s: %s", path.c_str(), SDL_GetError());
        std::remove(temporary.c_str());
        return false;
    }
    if (std::rename(temporary.c_str(), path.c_str()) != 0) {
        logFormat("capture: cannot move the picture into place at %s", path.c_str());
        std::remove(temporary.c_str());
        return false;
    }
    return true;
}

ScreenCapture::~ScreenCapture() {
    {
        std::lock_guard<std::mutex> lock(mutex_);
        stopping_ = true;
    }
    wake_.notify_all();
    if (worker_.joinable())
        worker_.join();
    // Requests whose frame never came still get their answer.
    Director& director = Director::instance();
    for (Request& request : pending_)
        director.post([request = std::move(request)] {
            if (request.done)
                request.done(false, request.path);
        });
}

void ScreenCapture::request(const std::string& path, CaptureCallback done) {
    pending_.push_back({path, std::move(done)});
}

void ScreenCapture::frameDrawn(Renderer& renderer) {
    if (pending_.empty())
        return;
    Job job;
    job.requests.swap(pending_);
    if (!renderer.readPixels(job.pixels, job.width, job.height)) {
        Director& director = Director::instance();
        for (Request& request : job.requests)
            director.post([request = std::move(request)] {
                if (request.done)
                    request.done(false, request.path);
            });
        return;
    }
    startWorker();
    {
        std::lock_guard<std::mutex> lock(mutex_);
        jobs_.push_back(std::move(job));
    }
    wake_.notify_one();
}

void ScreenCapture::waitForWrites() {
    std::unique_lock<std::mutex> lock(mutex_);
    idle_.wait(lock, [this] { return jobs_.empty() && !busy_; });
}

void ScreenCapture::startWorker() {
    if (worker_.joinable())
        return;
    // Loads SDL_image's PNG support here on the main thread, before the worker's first use.
    IMG_Init(IMG_INIT_PNG);
    worker_ = std::thread([this] { workerLoop(); });
}

void ScreenCapture::workerLoop() {
    std::unique_lock<std::mutex> lock(mutex_);
    for (;;) {
        wake_.wait(lock, [this] { return stopping_ || !jobs_.empty(); });
        if (jobs_.empty())
            return;  // stopping, and nothing left to write
        Job job = std::move(jobs_.front());
        jobs_.pop_front();
        busy_ = true;
        lock.unlock();

        Director& director = Director::instance();
        for (Request& request : job.requests) {
            bool ok =
                writePng(request.path, job.pixels.data(), job.width, job.height, job.width * 4);
            director.post([request = std::move(request), ok] {
                if (request.done)
                    request.done(ok, request.path);
            });
        }

        lock.lock();
        busy_ = false;
        if (jobs_.empty())
            idle_.notify_all();
    }
}

}  // namespace engine
