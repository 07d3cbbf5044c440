// The game's native library: loading it, starting it and running its frames.
package com.pellacorn.Tamberlune;

import java.nio.file.Path;

/**
 * Loads "libtamberlune.so" (found on java.library.path) and drives the game. Every method runs
 * on the calling thread, which becomes the engine's thread at {@link #start}: call them all from
 * that one thread.
 */
public final class NativeGame {
    static {
        System.loadLibrary("tamberlune");
    }

    private NativeGame() {}

    /**
     * Starts the game with its assets read from {@code assetsDir} and its settings and photos
     * in {@code dataDir}; saved photos go to "gallery" inside it. Headless, it draws offscreen
     * and plays no sound. False when it is already running or cannot start (the log says why).
     */
    public static boolean start(String assetsDir, String dataDir, boolean headless) {
        AndroidNDKHelper.useFolders(Path.of(dataDir), Path.of(dataDir, "gallery"));
        return nativeStart(assetsDir, dataDir, headless);
    }

    /**
     * Runs {@code seconds} of game time, frame by frame, without waiting for the wall clock;
     * before each frame the bridge's due replies are delivered.
     */
    public static void advance(double seconds) {
        double interval = frameInterval();
        long frames = Math.round(seconds / interval);
        for (long i = 0; i < frames; ++i) {
            // The stand-in's replies run on game time, which stands still while paused.
            boolean running = !isPaused();
            if (running) AndroidNDKHelper.beforeFrame();
            step(interval);
            if (running) AndroidNDKHelper.afterFrame(interval);
        }
    }

    /** Seconds of game time per frame. */
    public static native double frameInterval();

    /**
     * The app's own pause (it went to the background): the frame loop stops, so no frame,
     * action, timer or game time advances; music and effects play on. While paused,
     * {@link #advance} runs no frame. A second pause changes nothing.
     */
    public static native void pause();

    /**
     * The app's own resume: the frame loop restarts where it stopped; what finished meanwhile
     * (a capture, a web reply, a download) is answered in the first frame. A resume while
     * running changes nothing.
     */
    public static native void resume();

    /** Whether the game is paused (between {@link #pause} and {@link #resume}). */
    public static native boolean isPaused();

    /** Ends the game and releases its window, sound and files; it may be started again. */
    public static native void stop();

    /** The class name of the running screen, or "" when none runs. */
    public static native String runningScene();

    private static native boolean nativeStart(String assetsDir, String dataDir, boolean headless);

    private static native void step(double seconds);
}
