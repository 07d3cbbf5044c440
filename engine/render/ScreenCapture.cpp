// Screen capture: the frame's read-back on the main thread, PNG encoding on a worker.
#include "engine/render/ScreenCapture.h"

#include <SDL.h>
#include <SDL_image.h>

#include <atomic>
#include <cstdio>

#include "engine/base/Log.h"
#include "engine/io/Texture.h"
#include "engine/io/TextureCache.h"
#include "engine/render/SubmitFrame.h"
#include "engine/scene/DrawList.h"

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

struct ScreenCapture::Job {
    std::vector<Request> requests;
    std::vector<bool> written;         // per request, filled by the worker
    std::vector<std::uint8_t> pixels;  // RGBA rows, tightly packed
    int width = 0, height = 0;
    // An offscreen frame still to be drawn: its list and the textures it uses, held until the
    // capture is answered on the main thread (reference counts are main-thread only).
    bool needsDrawing = false;
    DrawList list;
    float fadeOverlay = 0;
    std::vector<RefPtr<Texture>> textures;
};

ScreenCapture::~ScreenCapture() {
    {
        std::lock_guard<std::mutex> lock(mutex_);
        stopping_ = true;
    }
    wake_.notify_all();
    if (worker_.joinable())
        worker_.join();
    else
        releaseWorkerTarget();  // made on this thread when there is no worker
    // Requests whose frame never came still get their answer.
    if (!pending_.empty()) {
        auto job = std::make_shared<Job>();
        job->requests.swap(pending_);
        answer(std::move(job), false);
    }
}

void ScreenCapture::request(const std::string& path, CaptureCallback done) {
    pending_.push_back({path, std::move(done)});
}

void ScreenCapture::frameDrawn(Renderer& renderer) {
    if (pending_.empty())
        return;
    auto job = std::make_shared<Job>();
    job->requests.swap(pending_);
    if (!renderer.readPixels(job->pixels, job->width, job->height)) {
        answer(std::move(job), false);
        return;
    }
    queue(std::move(job));
}

void ScreenCapture::frameBuilt(const DrawList& list, float fadeOverlay, Size pixels) {
    if (pending_.empty())
        return;
    auto job = std::make_shared<Job>();
    job->requests.swap(pending_);
    job->needsDrawing = true;
    job->list = list;
    job->fadeOverlay = fadeOverlay;
    job->width = static_cast<int>(pixels.width);
    job->height = static_cast<int>(pixels.height);
    for (const DrawBatch& batch : list.batches()) {
        if (!batch.texture)
            continue;
        bool held = false;
        for (const RefPtr<Texture>& t : job->textures)
            held = held || t.get() == batch.texture;
        if (!held)
            job->textures.emplace_back(batch.texture);
    }
    queue(std::move(job));
}

void ScreenCapture::queue(std::shared_ptr<Job> job) {
#if defined(__EMSCRIPTEN__) && !defined(__EMSCRIPTEN_PTHREADS__)
    // A browser build without threads encodes right here; the answer still comes next frame.
    IMG_Init(IMG_INIT_PNG);
    runJob(std::move(job));
    return;
#endif
    startWorker();
    {
        std::lock_guard<std::mutex> lock(mutex_);
        jobs_.push_back(std::move(job));
    }
    wake_.notify_one();
}

void ScreenCapture::answer(std::shared_ptr<Job> job, bool succeeded) {
    job->written.resize(job->requests.size(), succeeded);
    // The job goes with the task, so its textures are let go on the main thread.
    Director::instance().post([job = std::move(job)] {
        for (std::size_t i = 0; i < job->requests.size(); ++i) {
            const Request& request = job->requests[i];
            bool ok = job->written[i];
            // A picture shown from an earlier capture of this file must be decoded afresh.
            if (ok)
                TextureCache::instance().removeTextureForName(request.path);
            if (request.done)
                request.done(ok, request.path);
        }
    });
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
            break;  // stopping, and nothing left to write
        std::shared_ptr<Job> job = std::move(jobs_.front());
        jobs_.pop_front();
        busy_ = true;
        lock.unlock();

        runJob(std::move(job));

        lock.lock();
        busy_ = false;
        if (jobs_.empty())
            idle_.notify_all();
    }
    lock.unlock();
    releaseWorkerTarget();
    // SDL keeps per-thread data (its error text) that only its own threads free on exit.
    SDL_TLSCleanup();
}

void ScreenCapture::runJob(std::shared_ptr<Job> job) {
    bool drawn = !job->needsDrawing || drawOnWorker(*job);
    job->written.assign(job->requests.size(), false);
    if (drawn)
        for (std::size_t i = 0; i < job->requests.size(); ++i)
            job->written[i] = writePng(job->requests[i].path, job->pixels.data(), job->width,
                                       job->height, job->width * 4);
    answer(std::move(job), drawn);
}

void ScreenCapture::releaseWorkerTarget() {
    if (workerRenderer_)
        SDL_DestroyRenderer(workerRenderer_);
    if (workerSurface_)
        SDL_FreeSurface(workerSurface_);
    workerRenderer_ = nullptr;
    workerSurface_ = nullptr;
}

bool ScreenCapture::drawOnWorker(Job& job) {
    if (job.width <= 0 || job.height <= 0)
        return false;
    if (!workerSurface_ || workerSurface_->w != job.width || workerSurface_->h != job.height) {
        if (workerRenderer_)
            SDL_DestroyRenderer(workerRenderer_);
        if (workerSurface_)
            SDL_FreeSurface(workerSurface_);
        workerRenderer_ = nullptr;
        workerSurface_ =
            SDL_CreateRGBSurfaceWithFormat(0, job.width, job.height, 32, SDL_PIXELFORMAT_RGBA32);
        if (workerSurface_)
            workerRenderer_ = SDL_CreateSoftwareRenderer(workerSurface_);
        if (!workerRenderer_) {
            logFormat("capture: cannot make a %d x %d target: %s", job.width, job.height,
                      SDL_GetError());
            return false;
        }
    }

    // Copies of the pictures for this target only; the textures' own renderer copies belong to
    // the main thread. Their pixels never change after decoding, so reading them here is safe.
    std::vector<std::pair<Texture*, SDL_Texture*>> copies;
    for (const RefPtr<Texture>& texture : job.textures) {
        SDL_Surface* pixels = texture->surface();
        if (!pixels)
            continue;
        SDL_Texture* copy = SDL_CreateTexture(workerRenderer_, SDL_PIXELFORMAT_RGBA32,
                                              SDL_TEXTUREACCESS_STATIC, pixels->w, pixels->h);
        if (!copy)
            continue;
        SDL_UpdateTexture(copy, nullptr, pixels->pixels, pixels->pitch);
        SDL_SetTextureBlendMode(copy, SDL_BLENDMODE_BLEND);
        SDL_SetTextureScaleMode(copy, SDL_ScaleModeNearest);
        copies.emplace_back(texture.get(), copy);
    }
    detail::submitFrame(workerRenderer_, job.list, job.fadeOverlay, [&](Texture* texture) {
        for (auto& [from, copy] : copies)
            if (from == texture)
                return copy;
        return static_cast<SDL_Texture*>(nullptr);
    });
    job.pixels.resize(static_cast<std::size_t>(job.width) * job.height * 4);
    bool read = SDL_RenderReadPixels(workerRenderer_, nullptr, SDL_PIXELFORMAT_RGBA32,
                                     job.pixels.data(), job.width * 4) == 0;
    if (!read)
        logFormat("capture: cannot read the frame: %s", SDL_GetError());
    for (auto& [from, copy] : copies)
        SDL_DestroyTexture(copy);
    return read;
}

}  // namespace engine
