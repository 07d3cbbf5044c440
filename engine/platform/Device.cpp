// Opening URLs and ending the process.
#include "engine/platform/Device.h"

#include "engine/base/Log.h"
#include "engine/core/Director.h"

namespace engine {

// Shows each URL to the observers before the installed opener gets it; ending the process keeps a
// status and asks the director to end.
Device& Device::instance() {
    static Device device;
    return device;
}

void Device::openURL(const std::string& url) {
    logDiagnostic("open url: " + url);
    observers_.notify(url);
    if (opener_)
        opener_(url);
}

std::size_t Device::addURLObserver(std::function<void(const std::string&)> observer) {
    return observers_.add(std::move(observer));
}

void Device::removeURLObserver(std::size_t handle) {
    observers_.remove(handle);
}

void Device::endProcess(int status) {
    // Kept first, so exitStatus() already answers with it once the director ends.
    exitStatus_ = status;
    Director::instance().end();
}

}  // namespace engine
