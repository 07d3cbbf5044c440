// The window session recorder: the pacer's events, replies and checkpoints into the script.
#include "host/SessionRecorder.h"

#include <SDL.h>

#include <utility>

#include "ads/NativeEntry.h"
#include "engine/base/ContentError.h"
#include "engine/core/Director.h"
#include "engine/render/Window.h"
#include "host/Trace.h"

namespace host {

// finish() runs while the members are still alive, so the window does not keep a route to a
// destroyed pacer. After an earlier finish() this does nothing.
SessionRecorder::~SessionRecorder() {
    finish();
}

bool SessionRecorder::open(const std::string& path) {
    return writer_.open(path);
}

void SessionRecorder::begin(std::optional<long> seed, int level) {
    writer_.header(seed, level);
}

void SessionRecorder::attach(engine::Window& window) {
    engine::Director& director = engine::Director::instance();
    // Set before input is routed here, because the writer turns frames into seconds with it from
    // the first wait on.
    writer_.setFrameSeconds(director.animationInterval());
    // The store is noted on delivering and the line written on delivered, so what the first event
    // itself changes counts as a change of the session.
    pacer_.onDelivering = [this](const engine::PacedInput&, std::uint64_t) { start_.note(); };
    pacer_.onDelivered = [this](const engine::PacedInput& input, std::uint64_t frame) {
        if (input.kind == engine::PacedInput::Kind::Touch)
            writer_.touch(input.phase, input.point, frame);
        else
            writer_.key(input.keyCode, frame);
    };
    pacer_.onOtherKey = [this](int systemCode) {
        // The count goes up first, so the first press writes "checkpoint 1 (F5)".
        if (systemCode == SDLK_F5)
            writeChecks("checkpoint " + std::to_string(++checkpoints_) + " (F5)");
    };
    // The stand-in answers from a timer inside a frame; its reply takes effect from the next
    // frame on, which is where the replay hands it over.
    replyObserver_ = addJavaReplyObserver([this](const std::string& json) {
        // A reply may be the session's first event, so it notes the store too.
        start_.note();
        std::uint64_t frame = engine::Director::instance().frameCount() + 1;
        // The replay gives a reply a frame of its own, so input is held through that frame.
        pacer_.holdInputThrough(frame);
        writer_.reply(json, frame);
    });
    pacer_.attach();
    window.setInputRoute(&pacer_);
    window_ = &window;
}

void SessionRecorder::finish() {
    // Without a window, attach() never ran or the session is already finished, so no checks are
    // written.
    if (!window_)
        return;
    window_->setInputRoute(nullptr);
    window_ = nullptr;
    pacer_.detach();
    removeJavaReplyObserver(replyObserver_);
    // Comes last, when neither input nor replies can add lines after the closing checks.
    writeChecks("where the session ended");
}

void SessionRecorder::writeChecks(const std::string& why) {
    engine::Director& director = engine::Director::instance();
    writer_.checks(screenClassName(director.targetScene()), start_.changedKeys(),
                   engine::contentErrorCount() == 0, director.frameCount(), why);
}

}  // namespace host
