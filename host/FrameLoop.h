// Running the director's frames: paced by real time in a window, or on the virtual clock when
// headless (1/30 s a frame without sleeping, except while network transfers are under way).
#pragma once

namespace engine {
class Renderer;
class Window;
}  // namespace engine

namespace host {

// Advances the game by `seconds` of game time on the virtual clock (whole frames, rounded).
// While web requests or downloads are in flight it sleeps so as to run no faster than real time.
void advanceHeadless(double seconds);
// One headless frame.
void stepHeadlessFrame();
// In the background no frame runs and game time stands still; only the outside world goes on:
// captures being written finish, and while web requests or downloads are under way this keeps
// them going in real time, for `seconds` at most or until none is left. What they answer
// reaches the game in the first frame after the foreground. advanceHeadless does this by itself
// in the background.
void passTimeInBackground(double seconds);

// Runs the window until the director is asked to end; answers the exit status. In the
// background it sleeps until the window's next event instead of running frames.
int runWindowLoop(engine::Window& window, engine::Renderer& renderer);

}  // namespace host
