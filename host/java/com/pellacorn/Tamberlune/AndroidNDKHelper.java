// The app's side of the message bridge: it receives the game's messages and answers them the
// way a device's ad and gallery services do.
package com.pellacorn.Tamberlune;

import java.io.IOException;
import java.nio.file.Files;
import java.nio.file.Path;
import java.util.ArrayList;
import java.util.List;
import java.util.Map;

/**
 * Receives every message of the game through {@link #RecieveCppMessage} and keeps it. Answers
 * are queued with a delay in game seconds and delivered through the native entry on the engine's
 * thread, before the frames that {@link NativeGame#advance} runs: the native side must only be
 * called on that thread, and a screen registers for its reply after sending its request.
 *
 * <ul>
 *   <li>"loadAdMobBanner": the banner shows; 0.5 s later the banner-size reply "returnFromBanner"
 *       with {"bundleid": the banner height in pixels}.
 *   <li>"showAd" / "hideAd": the banner shows (once one was loaded) or hides.
 *   <li>"requestAdMobInterstitial": "returnFromAD" 0.2 s later.
 *   <li>"loadAdMobInterstitial": the ad shows; "onCloseReturn" when it is closed, after
 *       {@link #interstitialSeconds}.
 *   <li>"savePhoto": copies "GalleryImageName.png" of the game's data folder into the gallery
 *       folder as "photo-N.png".
 * </ul>
 */
public final class AndroidNDKHelper {
    private static final double BANNER_REPLY_SECONDS = 0.5;
    private static final double INTERSTITIAL_LOADED_SECONDS = 0.2;
    private static final String PHOTO_NAME = "GalleryImageName.png";

    /** The banner height in device pixels that the banner-size reply reports. */
    public static volatile int bannerHeight = 100;
    /** How long an interstitial shows before it is closed, in game seconds. */
    public static volatile double interstitialSeconds = 3.0;
    /** False: messages are kept but nothing is answered. */
    public static volatile boolean answering = true;

    private record Reply(double due, String json) {}

    private static final Object lock = new Object();
    private static final List<String> messages = new ArrayList<>();
    private static final List<Reply> pending = new ArrayList<>();
    private static final List<Path> savedPhotos = new ArrayList<>();
    private static double clock;
    private static boolean bannerLoaded;
    private static boolean bannerShown;
    private static Path dataFolder;
    private static Path galleryFolder;

    private AndroidNDKHelper() {}

    /** The game's entry into Java: one message as compact JSON text. */
    public static void RecieveCppMessage(String json) {
        synchronized (lock) {
            messages.add(json);
        }
        String name = messageName(json);
        if (name == null) {
            System.err.println("AndroidNDKHelper: not a message: " + json);
            return;
        }
        switch (name) {
            case "loadAdMobBanner" -> {
                setBanner(true, true);
                reply(BANNER_REPLY_SECONDS,
                        "{\"calling_method_name\":\"returnFromBanner\",\"calling_method_params\":"
                                + "{\"bundleid\":\"" + bannerHeight + "\"}}");
            }
            case "showAd" -> setBanner(false, true);
            case "hideAd" -> setBanner(false, false);
            case "requestAdMobInterstitial" ->
                    reply(INTERSTITIAL_LOADED_SECONDS, "{\"calling_method_name\":\"returnFromAD\"}");
            case "loadAdMobInterstitial" ->
                    reply(interstitialSeconds, "{\"calling_method_name\":\"onCloseReturn\"}");
            case "savePhoto" -> savePhoto();
            default -> {}
        }
    }

    /**
     * Hands a reply to the game. Call it on the engine's thread; a reply from any other thread
     * is held by the game and delivered in its next frame.
     */
    static native void CPPNativeCallHandler(String json);

    /** Sends {@code json} to the game now, on the calling thread. */
    public static void sendReply(String json) {
        CPPNativeCallHandler(json);
    }

    /** The messages received since the last call, in order, and forgets them. */
    public static String[] takeMessages() {
        synchronized (lock) {
            String[] taken = messages.toArray(new String[0]);
            messages.clear();
            return taken;
        }
    }

    /** Whether a banner is on screen. */
    public static boolean bannerShown() {
        synchronized (lock) {
            return bannerShown;
        }
    }

    /** The photos saved to the gallery so far. */
    public static List<Path> savedPhotos() {
        synchronized (lock) {
            return new ArrayList<>(savedPhotos);
        }
    }

    /** Forgets every message, queued reply, photo and banner, and answers again. */
    public static void reset() {
        synchronized (lock) {
            messages.clear();
            pending.clear();
            savedPhotos.clear();
            clock = 0;
            bannerLoaded = bannerShown = false;
        }
        answering = true;
    }

    /** The game's data folder (where it writes its photo) and the gallery folder. */
    static void useFolders(Path data, Path gallery) {
        synchronized (lock) {
            dataFolder = data;
            galleryFolder = gallery;
        }
    }

    /** On the engine's thread, before a frame: delivers the replies that are due. */
    static void beforeFrame() {
        List<String> due = new ArrayList<>();
        synchronized (lock) {
            for (int i = 0; i < pending.size(); ) {
                if (pending.get(i).due() <= clock + 1e-9) {
                    due.add(pending.remove(i).json());
                } else {
                    ++i;
                }
            }
        }
        for (String json : due) CPPNativeCallHandler(json);
    }

    /** After a frame: {@code seconds} of game time have passed. */
    static void afterFrame(double seconds) {
        synchronized (lock) {
            clock += seconds;
        }
    }

    private static String messageName(String json) {
        try {
            if (Json.parse(json) instanceof Map<?, ?> message
                    && message.get("calling_method_name") instanceof String name) {
                return name;
            }
        } catch (IllegalArgumentException bad) {
            // not JSON: reported by the caller
        }
        return null;
    }

    private static void setBanner(boolean load, boolean show) {
        synchronized (lock) {
            bannerLoaded |= load;
            bannerShown = show && bannerLoaded;
        }
    }

    private static void reply(double delaySeconds, String json) {
        if (!answering) return;
        synchronized (lock) {
            pending.add(new Reply(clock + delaySeconds, json));
        }
    }

    private static void savePhoto() {
        if (!answering) return;
        Path data;
        Path gallery;
        synchronized (lock) {
            data = dataFolder;
            gallery = galleryFolder;
        }
        if (data == null || gallery == null) {
            System.err.println("AndroidNDKHelper: savePhoto before the game started");
            return;
        }
        Path photo = data.resolve(PHOTO_NAME);
        if (!Files.isRegularFile(photo)) {
            System.err.println("AndroidNDKHelper: no photo to save at " + photo);
            return;
        }
        try {
            Files.createDirectories(gallery);
            for (int n = 1; ; ++n) {
                Path target = gallery.resolve("photo-" + n + ".png");
                if (Files.exists(target)) continue;
                Files.copy(photo, target);
                synchronized (lock) {
                    savedPhotos.add(target);
                }
                return;
            }
        } catch (IOException failed) {
            System.err.println("AndroidNDKHelper: could not save the photo: " + failed);
        }
    }
}
