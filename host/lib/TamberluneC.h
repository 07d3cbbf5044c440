/* The game as a shared library: the C interface a host program (the app's Java part through
 * its natives, a test) starts, steps and stops it with.
 *
 * All of these run on the engine's thread: the thread that called tamberlune_start. */
#pragma once

#ifdef __cplusplus
extern "C" {
#endif

#define TAMBERLUNE_API __attribute__((visibility("default")))

/* Starts the game with its assets read from `assetsDir` and its settings and photos written to
 * `dataDir` (made if missing). Headless, it draws offscreen and plays no sound; otherwise it
 * opens a window with sound. Answers 1, or 0 after one log line when it is already running,
 * a folder is missing or nothing can be drawn to. */
TAMBERLUNE_API int tamberlune_start(const char* assetsDir, const char* dataDir, int headless);

/* Advances `seconds` of game time in whole frames (rounded to the nearest frame), each of one
 * frame interval, without waiting for the wall clock (except while network transfers run).
 * With a window, its events are read before each frame. Does nothing when not running. */
TAMBERLUNE_API void tamberlune_step(double seconds);

/* Seconds of game time per frame (1/30 once the game runs). */
TAMBERLUNE_API double tamberlune_frame_interval(void);

/* Ends the running scenes and releases the window, the drawing surface, the audio device and
 * the settings file; tamberlune_start may then run again. Does nothing when not running. */
TAMBERLUNE_API void tamberlune_stop(void);

/* The class name of the running screen (the running scene's first child, else the scene), or
 * "" when none runs. The text stays valid until the next call. */
TAMBERLUNE_API const char* tamberlune_running_scene(void);

#ifdef __cplusplus
}
#endif
