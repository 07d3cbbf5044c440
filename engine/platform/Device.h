// The seams toward the device: opening a URL and ending the process.
//
// The host installs what the desktop does with them; observers let the trace and tests see
// every request.
#pragma once

#include <cstddef>
#include <functional>
#include <string>
#include <utility>
#include <vector>

#include "engine/base/ObserverList.h"

namespace engine {

class Device {
public:
    static Device& instance();

    // Asks the platform to open `url` (a web page or a store link).
    void openURL(const std::string& url);
    void setURLOpener(std::function<void(const std::string& url)> opener) {
        opener_ = std::move(opener);
    }
    std::size_t addURLObserver(std::function<void(const std::string& url)> observer);
    void removeURLObserver(std::size_t handle);

    // Ends the process with `status` once the current frame is over (the director's end).
    void endProcess(int status);
    int exitStatus() const { return exitStatus_; }

private:
    std::function<void(const std::string&)> opener_;
    ObserverList<const std::string&> observers_;
    int exitStatus_ = 0;
};

}  // namespace engine
