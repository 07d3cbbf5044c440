// The single application object.
#include "engine/core/Application.h"

namespace engine {

namespace {
// Remembers the application constructed last and one set of surface attributes, which need no
// application object.
Application* current = nullptr;
SurfaceAttributes attributes;
}  // namespace

Application::Application() {
    current = this;
}

Application::~Application() {
    // An older object's end must not clear a newer one's registration.
    if (current == this)
        current = nullptr;
}

Application* Application::instance() {
    return current;
}

void Application::setSurfaceAttributes(const SurfaceAttributes& a) {
    attributes = a;
}
const SurfaceAttributes& Application::surfaceAttributes() {
    return attributes;
}

}  // namespace engine
