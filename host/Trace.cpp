// Writing the trace as JSON lines from the engine's observers.
#include "host/Trace.h"

#include <jansson.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "ads/NDKHelper.h"
#include "ads/NativeEntry.h"
#include "ads/SendMessageWithParams.h"
#include "engine/audio/AudioEngine.h"
#include "engine/base/ContentError.h"
#include "engine/base/Log.h"
#include "engine/core/Director.h"
#include "engine/io/KeyValueStore.h"
#include "engine/platform/Device.h"
#include "engine/platform/JavaChannel.h"
#include "engine/render/Renderer.h"
#include "engine/scene/Scene.h"
#include "host/TerminalText.h"

namespace host {

namespace {

// Turns engine notifications into JSON lines: attach() registers observers, each packs its event
// into a small dictionary, and record() adds the game time and kind, serialises the result and
// flushes it to the file. Every subscription handle is stored with one of these tags, since the
// handle alone does not tell detach() where to give it back. The observers hold a pointer to the
// Trace, so they must be removed before it is destroyed. Without an open file record() drops its
// events. The first write failure is remembered, stops further writing and is what close() answers
// with.
enum Source { kScene, kAudio, kJava, kReply, kUrl, kStore, kContent, kLog, kCapture, kLifecycle };

const char* audioKind(engine::AudioEventKind kind) {
    using K = engine::AudioEventKind;
    switch (kind) {
        case K::music:
            return "music";
        case K::stopMusic:
            return "music-stop";
        case K::musicVolume:
            return "volume";
        case K::effect:
            return "effect";
        case K::stopEffect:
            return "effect-stop";
        case K::stopAllEffects:
            return "effects-stop";
        case K::effectsVolume:
            return "effects-volume";
    }
    // Reached only by a value outside the cases above; leaving out a default label lets the
    // compiler warn when an enumerator is added.
    return "audio";
}

// The length of the well-formed UTF-8 sequence at `p` (of `left` bytes), or 0 when there is none.
std::size_t utf8SequenceAt(const unsigned char* p, std::size_t left) {
    // The index is tested before the byte is read, so a sequence cut off by the end of the text
    // counts as malformed and nothing past it is touched.
    auto within = [&](std::size_t i, unsigned char low, unsigned char high) {
        return i < left && p[i] >= low && p[i] <= high;
    };
    unsigned char b = p[0];
    if (b < 0x80)
        return 1;
    // 0xC0 and 0xC1 are left out because they could only start overlong forms of ASCII; like a
    // stray continuation byte, they fall through to 0.
    if (b >= 0xC2 && b <= 0xDF)
        return within(1, 0x80, 0xBF) ? 2 : 0;
    if (b >= 0xE0 && b <= 0xEF) {
        // The second byte has a narrower range after two lead bytes: below 0xA0 after 0xE0 would
        // be overlong, and above 0x9F after 0xED would be a surrogate. So ED A0 80 gives 0, while
        // ED 9F BF gives 3.
        unsigned char low = b == 0xE0 ? 0xA0 : 0x80, high = b == 0xED ? 0x9F : 0xBF;
        return within(1, low, high) && within(2, 0x80, 0xBF) ? 3 : 0;
    }
    if (b >= 0xF0 && b <= 0xF4) {
        // The same for four bytes: 0xF0 needs at least 0x90 to avoid an overlong form, and 0xF4
        // stops at 0x8F because U+10FFFF is the last code point.
        unsigned char low = b == 0xF0 ? 0x90 : 0x80, high = b == 0xF4 ? 0x8F : 0xBF;
        return within(1, low, high) && within(2, 0x80, 0xBF) && within(3, 0x80, 0xBF) ? 4 : 0;
    }
    return 0;
}

}  // namespace

// Tries the text as it is, and only when jansson refuses it, as it does for malformed UTF-8,
// builds an escaped copy. The caller owns the returned reference.
json_t* traceString(const std::string& text) {
    // Every byte counts: a zero byte is written as \u0000, not taken for the end.
    if (json_t* exact = json_stringn(text.data(), text.size()))
        return exact;
    std::string escaped;
    const auto* bytes = reinterpret_cast<const unsigned char*>(text.data());
    for (std::size_t i = 0; i < text.size();) {
        // Good sequences are copied whole and a bad byte is escaped alone, so reading resumes at
        // the very next byte: 61 FF 62 becomes a, \xFF, b.
        if (std::size_t n = utf8SequenceAt(bytes + i, text.size() - i)) {
            escaped.append(text, i, n);
            i += n;
        } else {
            char hex[5];
            std::snprintf(hex, sizeof hex, "\\x%02X", bytes[i]);
            escaped += hex;
            ++i;
        }
    }
    json_t* result = json_stringn(escaped.data(), escaped.size());
    return result ? result : json_string("");
}

std::string screenClassName(engine::Scene* scene) {
    return scene ? scene->screenClassName() : std::string();
}

// The answer of close() is lost here, so a caller that wants to report a failed write must call
// close() itself first.
Trace::~Trace() {
    detach();
    close();
}

// An existing file at this path is emptied. The path is kept because fail() names it later.
bool Trace::open(const std::string& path) {
    path_ = path;
    file_ = std::fopen(path.c_str(), "w");
    if (!file_)
        error_ = "cannot write the trace to '" + terminalText(path) + "': " + std::strerror(errno);
    return file_ != nullptr;
}

void Trace::fail() {
    // The first failure is the one worth telling; later events are not written at all.
    failed_ = true;
    // Reads errno, so this must run straight after the call that failed.
    error_ = "cannot write the trace to '" + terminalText(path_) + "': " + std::strerror(errno);
}

bool Trace::close() {
    if (file_) {
        // Buffered data may only reach the disk here, so closing can be the first step to fail; an
        // earlier failure keeps its own message.
        if (std::fclose(file_) != 0 && !failed_)
            fail();
        // The stream is gone even when fclose fails. Clearing the pointer makes a second close()
        // harmless, with the same answer.
        file_ = nullptr;
    }
    return !failed_;
}

void Trace::record(const std::string& kind, const engine::ValueDict& fields) {
    // The second test drops whatever event arrives while another is being written, which also
    // stops record() from calling itself without end through an observer.
    if (!file_ || writing_)
        return;
    writing_ = true;
    engine::Value event;
    event.dict().set("t", engine::Director::instance().totalTime());
    event.dict().set("kind", kind);
    for (const auto& [key, value] : fields)
        event.dict().set(key, value);
    // Numbers and booleans are written as such, unlike the bridge's conversion.
    json_t* object = json_object();
    for (const auto& [key, value] : event.asDict()) {
        json_t* item = nullptr;
        switch (value.type()) {
            case engine::Value::Type::Bool:
                item = json_boolean(value.asBool());
                break;
            case engine::Value::Type::Int:
                item = json_integer(value.asInt());
                break;
            case engine::Value::Type::Real:
                item = json_real(value.asReal());
                break;
            case engine::Value::Type::String:
                item = traceString(value.asString());
                break;
            default:
                // Types without a case above, such as containers, are written as null, so the key
                // still shows up.
                item = json_null();
                break;
        }
        // The object takes over the item's reference, so the items are not released one by one;
        // json_decref below frees them all.
        json_object_set_new(object, key.c_str(), item ? item : json_null());
    }
    // Six significant digits, not decimals: a time of 1234.5678 is written as 1234.57. Line breaks
    // inside strings come out escaped, which keeps each event on one line.
    char* text = json_dumps(object, JSON_COMPACT | JSON_PRESERVE_ORDER | JSON_REAL_PRECISION(6));
    if (text) {
        // Flushing after each event hands finished lines to the system even if the game crashes
        // later. The chain stops at the first failing call, so errno still belongs to it when
        // fail() reads it.
        if (!failed_ && (std::fputs(text, file_) < 0 || std::fputc('\n', file_) == EOF ||
                         std::fflush(file_) != 0))
            fail();
        std::free(text);
    }
    json_decref(object);
    writing_ = false;
}

void Trace::attach() {
    using engine::ValueDict;
    // Observers capture this helper by value because they outlive attach().
    auto dict = [](std::initializer_list<std::pair<const char*, engine::Value>> items) {
        ValueDict d;
        for (auto& [k, v] : items)
            d.set(k, v);
        return d;
    };
    subscriptions_.emplace_back(
        kScene, engine::Director::instance().addSceneObserver([this, dict](engine::Scene* scene) {
            record("scene", dict({{"name", screenClassName(scene)}}));
        }));
    subscriptions_.emplace_back(
        kAudio, engine::AudioEngine::instance().addObserver([this](const engine::AudioEvent& e) {
            ValueDict d;
            if (!e.path.empty())
                d.set("file", e.path);
            if (e.kind == engine::AudioEventKind::effect || e.kind == engine::AudioEventKind::music)
                d.set("loop", e.loop);
            if (e.kind == engine::AudioEventKind::musicVolume ||
                e.kind == engine::AudioEventKind::effectsVolume)
                d.set("volume", static_cast<double>(e.volume));
            // The key is written only for an effect whose file was resolved but whose id is 0. An
            // effect without a resolved path gets no such key, so its absence does not prove that
            // a sound played.
            if (e.kind == engine::AudioEventKind::effect && !e.resolvedPath.empty() && e.id == 0)
                d.set("played", false);
            record(audioKind(e.kind), d);
        }));
    subscriptions_.emplace_back(
        kJava, engine::JavaChannel::instance().addObserver([this, dict](const std::string& json) {
            // The message goes in as one string, escaped inside the line, not as a nested object;
            // a reader has to parse it a second time.
            record("sent", dict({{"name", MessageName(json)}, {"json", json}}));
        }));
    subscriptions_.emplace_back(
        kUrl, engine::Device::instance().addURLObserver([this, dict](const std::string& url) {
            record("url", dict({{"url", url}}));
        }));
    subscriptions_.emplace_back(
        kStore, engine::KeyValueStore::instance().addWriteObserver(
                    [this, dict](const std::string& key, const engine::Value& value) {
                        // The stored value keeps its type, so a Bool appears as true and not as
                        // text.
                        record("store", dict({{"key", key}, {"value", value}}));
                    }));
    subscriptions_.emplace_back(
        kContent, engine::addContentErrorObserver([this, dict](const engine::ContentError& e) {
            record("content-error", dict({{"what", e.kind}, {"detail", e.detail}}));
        }));
    subscriptions_.emplace_back(
        kCapture, engine::addCaptureObserver([this, dict](bool succeeded, const std::string& path) {
            record("capture", dict({{"path", path}, {"succeeded", succeeded}}));
        }));
    subscriptions_.emplace_back(
        kReply, addJavaReplyObserver([this, dict](const std::string& json) {
            record("received", dict({{"name", MessageName(json)}, {"json", json}}));
        }));
    subscriptions_.emplace_back(
        kLifecycle, engine::Director::instance().addLifecycleObserver([this](bool background) {
            record(background ? "background" : "foreground", {});
        }));
    subscriptions_.emplace_back(kLog, engine::addLogObserver([this, dict](std::string_view line) {
                                    record("log", dict({{"line", std::string(line)}}));
                                }));
}

// Clearing the list at the end makes a repeated call do nothing: main() detaches before it tears
// the host down, and the destructor calls this again.
void Trace::detach() {
    for (auto [source, handle] : subscriptions_) {
        // A new Source needs a case here as well; without one its observer would stay registered
        // and point at a destroyed Trace.
        switch (source) {
            case kScene:
                engine::Director::instance().removeSceneObserver(handle);
                break;
            case kAudio:
                engine::AudioEngine::instance().removeObserver(handle);
                break;
            case kJava:
                engine::JavaChannel::instance().removeObserver(handle);
                break;
            case kUrl:
                engine::Device::instance().removeURLObserver(handle);
                break;
            case kStore:
                engine::KeyValueStore::instance().removeWriteObserver(handle);
                break;
            case kContent:
                engine::removeContentErrorObserver(handle);
                break;
            case kCapture:
                engine::removeCaptureObserver(handle);
                break;
            case kReply:
                removeJavaReplyObserver(handle);
                break;
            case kLog:
                engine::removeLogObserver(handle);
                break;
            case kLifecycle:
                engine::Director::instance().removeLifecycleObserver(handle);
                break;
        }
    }
    subscriptions_.clear();
}

}  // namespace host
