// Screen capture: the frame's read-back on the main thread, PNG encoding on a worker.
#include "engine/render/ScreenCapture.h"

#include <SDL.h>

#include <atomic>
#include <cstdio>

#include "engine/base/Log.h"
#include "engine/io/Texture.h"
#include "engine/io/TextureCache.h"
#include "engine/render/PngFile.h"
#include "engine/scene/DrawList.h"

namespace engine {

bool writePng(const std::string& path, const std::uint8_t* rgba, int width, int height, int pitch) {
    static std::atomic<unsigned> serial{0};
    if (!rgba || width <= 0 || height <= 0)
        return false;
    // Beside the final file, so the rename stays on one file system.
    std::string temporary = path + ".part" + std::to_string(serial++);
    std::string error;
    if (!encodePngFile(temporary, rgba, width, height, pitch, error)) {
        logFormat("capture: cannot write %s: %s", path.c_str(), error.c_str());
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
    // Their software copies, shared read only with the main thread.
    std::vector<std::pair<Texture*, std::shared_ptr<const SoftwarePicture>>> pictures;
};

ScreenCapture::~ScreenCapture() {
    {
        std::lock_guard<std::mutex> lock(mutex_);
        stopping_ = true;
    }
    wake_.notify_all();
    if (worker_.joinable())
        worker_.join();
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

void ScreenCapture::frameBuilt(const DrawList& list, float fadeOverlay, Size pixels,
                               Renderer& renderer) {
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
        if (!held) {
            job->textures.emplace_back(batch.texture);
            job->pictures.emplace_back(batch.texture, renderer.pictureFor(batch.texture));
        }
    }
    queue(std::move(job));
}

void ScreenCapture::queue(std::shared_ptr<Job> job) {
#if defined(__EMSCRIPTEN__) && !defined(__EMSCRIPTEN_PTHREADS__)
    // A browser build without threads encodes right here; the answer still comes next frame.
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

bool ScreenCapture::drawOnWorker(Job& job) {
    if (!workerCanvas_.useOwnPixels(job.width, job.height)) {
        logFormat("capture: cannot make a %d x %d frame", job.width, job.height);
        return false;
    }
    workerCanvas_.drawFrame(job.list, job.fadeOverlay, [&](Texture* texture) {
        for (auto& [from, picture] : job.pictures)
            if (from == texture)
                return picture.get();
        return static_cast<const SoftwarePicture*>(nullptr);
    });
    return workerCanvas_.readRgba(job.pixels);
}

}  // namespace engine
