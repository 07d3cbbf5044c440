// Loads libtamberlune.so as the app does (System.loadLibrary from NativeGame) and drives the game
// through it: the library must export the natives Java binds to, and start, step, stop and start
// again. Exits with 1 after naming the first check that failed.
import com.pellacorn.Tamberlune.AndroidNDKHelper;
import com.pellacorn.Tamberlune.NativeGame;

public final class LibraryCheck {
    private LibraryCheck() {}

    private static void check(boolean held, String what) {
        if (!held) {
            System.err.println("LibraryCheck: failed: " + what);
            System.exit(1);
        }
    }

    public static void main(String[] args) {
        String assets = args[0];
        String data = args[1];
        check(NativeGame.start(assets, data, true), "the game starts");
        check(!NativeGame.start(assets, data, true), "a second start is refused");
        NativeGame.advance(1.0);
        check(!NativeGame.runningScene().isEmpty(), "a screen runs after a second");
        // A reply nobody registered for, and a text that is not JSON: both pass without harm.
        AndroidNDKHelper.sendReply("{\"calling_method_name\":\"returnFromAD\"}");
        AndroidNDKHelper.sendReply("not JSON");
        NativeGame.advance(0.1);
        // Paused, the start scene stays however long the app is away; resumed, it moves on.
        NativeGame.stop();
        check(NativeGame.start(assets, data, true), "the game starts for the pause");
        NativeGame.advance(0.2);
        NativeGame.pause();
        NativeGame.pause();
        NativeGame.advance(20.0);
        check(NativeGame.runningScene().equals("Policy"), "nothing moves while paused");
        NativeGame.resume();
        NativeGame.resume();
        NativeGame.advance(2.0);
        check(!NativeGame.runningScene().equals("Policy"), "the start scene hands over after resume");
        NativeGame.stop();
        check(NativeGame.runningScene().isEmpty(), "no screen runs after stop");
        check(NativeGame.start(assets, data + "-again", true), "the game starts again");
        NativeGame.advance(0.1);
        check(!NativeGame.runningScene().isEmpty(), "a screen runs after the new start");
        NativeGame.stop();
        System.out.println("LibraryCheck: passed");
    }
}
