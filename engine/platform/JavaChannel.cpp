// Carrying calls to the Java part through the installed implementation.
#include "engine/platform/JavaChannel.h"

#include "engine/base/Log.h"

namespace engine {

// Passes a call on to the installed implementation after showing its argument to the observers;
// the implementation's answer goes back to the caller unchanged.
JavaChannel& JavaChannel::instance() {
    static JavaChannel channel;
    return channel;
}

bool JavaChannel::callStaticStringMethod(const std::string& className,
                                         const std::string& methodName,
                                         const std::string& signature,
                                         const std::string& argument) {
    // Comes ahead of the check for an implementation, so observers also see the calls that are
    // then not made.
    observers_.notify(argument);
    if (!call_) {
        logDiagnostic("java channel: no Java part attached; " + className + "." + methodName +
                      " not called");
        return false;
    }
    return call_(className, methodName, signature, argument);
}

std::size_t JavaChannel::addObserver(std::function<void(const std::string&)> observer) {
    return observers_.add(std::move(observer));
}

void JavaChannel::removeObserver(std::size_t handle) {
    observers_.remove(handle);
}

}  // namespace engine
