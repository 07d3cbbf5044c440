// Carrying calls to the Java part through the installed implementation.
#include "engine/platform/JavaChannel.h"

#include <algorithm>

#include "engine/base/Log.h"

namespace engine {

JavaChannel& JavaChannel::instance() {
    static JavaChannel channel;
    return channel;
}

bool JavaChannel::callStaticStringMethod(const std::string& className,
                                         const std::string& methodName,
                                         const std::string& signature,
                                         const std::string& argument) {
    auto observers = observers_;
    for (auto& [handle, observer] : observers)
        observer(argument);
    if (!call_) {
        logLine("java channel: no Java part attached; " + className + "." + methodName +
                " not called");
        return false;
    }
    return call_(className, methodName, signature, argument);
}

std::size_t JavaChannel::addObserver(std::function<void(const std::string&)> observer) {
    std::size_t handle = nextHandle_++;
    observers_.emplace_back(handle, std::move(observer));
    return handle;
}

void JavaChannel::removeObserver(std::size_t handle) {
    observers_.erase(std::remove_if(observers_.begin(), observers_.end(),
                                    [&](const auto& o) { return o.first == handle; }),
                     observers_.end());
}

}  // namespace engine
