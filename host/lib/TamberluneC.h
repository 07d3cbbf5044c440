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

/* The app went to the background: the frame loop stops (no frame, action, timer or game time
 * advances; music and effects play on). tamberlune_step then runs no frame: it only lets the
 * outside world's time pass, so a capture being written or a transfer under way finishes, and
 * its answer comes in the first frame after tamberlune_resume. Repeated calls change nothing,
 * as does either one when the game is not running. */
TAMBERLUNE_API void tamberlune_pause(void);

/* The app is coming back: the frame loop restarts where it stopped. */
TAMBERLUNE_API void tamberlune_resume(void);

/* 1 between tamberlune_pause and tamberlune_resume, else 0. */
TAMBERLUNE_API int tamberlune_is_paused(void);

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
