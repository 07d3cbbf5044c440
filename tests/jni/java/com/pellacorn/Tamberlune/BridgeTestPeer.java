// What the JNI tests need on the Java side beyond the app's own classes: methods of every shape
// for the channel to call, a fixed non-ASCII text, and a reply sent from a thread of its own.
package com.pellacorn.Tamberlune;

import java.util.Map;

public final class BridgeTestPeer {
    /** Latin, CJK and a character beyond the BMP (a surrogate pair in Java). */
    public static final String NON_ASCII = "Gr\u00fc\u00dfe, \u65e5\u672c \ud83c\udf89";

    private static String lastArgument;

    private BridgeTestPeer() {}

    public static String nonAscii() {
        return NON_ASCII;
    }

    public static String lastArgument() {
        return lastArgument;
    }

    // --- Methods the channel calls ---------------------------------------------------------

    public static void keep(String text) {
        lastArgument = text;
    }

    public static int keepAndCount(String text) {
        lastArgument = text;
        return text.length();
    }

    public static String keepAndEcho(String text) {
        lastArgument = text;
        return text;
    }

    public static void refuse(String text) {
        throw new IllegalStateException("refused " + text);
    }

    public static void takesInt(int number) {
        lastArgument = Integer.toString(number);
    }

    // --- Checks --------------------------------------------------------------------------

    /** Whether the last argument is exactly {@link #NON_ASCII}. */
    public static boolean lastArgumentIsNonAscii() {
        return NON_ASCII.equals(lastArgument);
    }

    /** Whether {@code json}'s "calling_method_params" maps {@code key} to {@link #NON_ASCII}. */
    public static boolean parameterIsNonAscii(String json, String key) {
        if (Json.parse(json) instanceof Map<?, ?> message
                && message.get("calling_method_params") instanceof Map<?, ?> params) {
            return NON_ASCII.equals(params.get(key));
        }
        return false;
    }

    /** Sends {@code json} to the game from a new thread and waits for that thread to end. */
    public static void replyFromAnotherThread(String json) throws InterruptedException {
        Thread sender = new Thread(() -> AndroidNDKHelper.sendReply(json), "not-the-engine");
        sender.start();
        sender.join();
    }

    /** The number of live threads in the VM. */
    public static int threadCount() {
        return Thread.getAllStackTraces().size();
    }
}
