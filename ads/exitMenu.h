// The exit dialog that the back key opens on the level map and in every level: yes ends the
// app; no, rate-us and the two promotion tiles close it again. With the exit picture on disk it
// is the rich dialog (rate-us and two tiles advertising the maker's apps), else the plain one.
//
// An overlay layer: each screen makes one with createExitMenu(menu, layer) and adds it to
// itself. Making it is also what gives the screen its banner room.
#pragma once

#include <string>

#include "ads/ExitDialogParts.h"
#include "ads/HeldKeyListener.h"
#include "ads/loadAd.h"
#include "app/ScreenFactory.h"
#include "engine/base/Ref.h"
#include "engine/base/WeakRef.h"
#include "engine/event/EventListener.h"

namespace engine {
class Menu;
class Timeline;
struct WebResponse;
}  // namespace engine

class exitMenu : public loadAd {
public:
    static exitMenu* create(engine::Menu* menu, engine::Node* layer) {
        return createScreen<exitMenu>(menu, layer);
    }
    // The same as create.
    static exitMenu* createExitMenu(engine::Menu* menu, engine::Node* layer) {
        return create(menu, layer);
    }
    ~exitMenu() override;

    using loadAd::init;
    // `menu` (may be null) is disabled while the dialog is open; `layer` is the screen the
    // dialog belongs to, squeezed for the banner. Starts the promotion requests, makes banner
    // room, and builds the plain dialog at once, or the rich one when the exit list arrives
    // (unless back has built the plain one first).
    virtual bool init(engine::Menu* menu, engine::Node* layer);

    void onEnter() override;
    void onExit() override;

    // Tests the touch against the buttons (no, rate-us, tiles, yes); never claims it. Ignored
    // while the dialog is being built.
    bool onTouchBegan(engine::Touch* touch);
    // Back (6) and backspace (7) open the dialog, or close it when open. While the exit list
    // is still on its way they build and open the plain dialog.
    void onKeyReleased(int keyCode);

    engine::Menu* hostMenu = nullptr;
    engine::Node* hostLayer = nullptr;
    bool onMainMenu = false;        // "isOnMain" when made
    bool adLoading = false;         // "isOnLoading" when made, read again at each close
    bool exitPictureReady = false;  // "downloadExitImageComplete" when made
    bool building = true;           // no dialog nodes yet: touches do nothing
    bool dialogOpen = false;
    int tileRow = 0;  // the icon row shown at the last opening

    engine::Node* dialogRoot = nullptr;
    engine::Timeline* dialogTimeline = nullptr;
    engine::Node* textNode = nullptr;
    engine::Node* yesButton = nullptr;
    engine::Node* noButton = nullptr;
    engine::Node* rateButton = nullptr;  // rich dialog only
    engine::Sprite* tile0 = nullptr;     // rich dialog only
    engine::Sprite* tile1 = nullptr;     // rich dialog only
    ExitIds exitIds;
    engine::KeyboardListener* keyListener = nullptr;  // fixed priority 3, once built

private:
    void onExitListReply(const engine::WebResponse* response);
    void buildPlainDialog();
    // Takes over the nodes of a built dialog.
    void finishBuilding(const ExitDialogNodes& dialog);
    void listenForKeys();
    void stopListeningForKeys();

    void openDialog();
    // The closing steps; `storePage`, when not empty, is opened once the banner is back.
    void closeDialog(const std::string& storePage = {});
    ExitDialogNodes dialogNodes() const;

    engine::WeakRef<engine::Menu> hostMenuRef_;
    engine::WeakRef<engine::Node> hostLayerRef_;
    HeldKeyListener keyListenerHeld_;
};
