// Opening URLs and ending the process.
#include "engine/platform/Device.h"

#include <algorithm>

#include "engine/base/Log.h"
#include "engine/core/Director.h"

namespace engine {

Device& Device::instance() {
    static Device device;
    return device;
}

void Device::openURL(const std::string& url) {
    logLine("open url: " + url);
    auto observers = observers_;
    for (auto& [handle, observer] : observers)
        observer(url);
    if (opener_)
        opener_(url);
}

std::size_t Device::addURLObserver(std::function<void(const std::string&)> observer) {
    std::size_t handle = nextHandle_++;
    observers_.emplace_back(handle, std::move(observer));
    return handle;
}

void Device::removeURLObserver(std::size_t handle) {
    observers_.erase(std::remove_if(observers_.begin(), observers_.end(),
                                    [&](const auto& o) { return o.first == handle; }),
                     observers_.end());
}

void Device::endProcess(int status) {
    exitStatus_ = status;
    Director::instance().end();
}

}  // namespace engine
