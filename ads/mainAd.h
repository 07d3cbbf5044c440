// The cross-promotion panel the main menu puts over itself: a full-screen promotion of one of
// the maker's apps, a thumbnail that cycles through four more, the privacy notice with its link
// and button, and the main menu's own exit dialog.
//
// What it shows is steered by the rules text of the promotion server (two switches, the app ids
// and the downloaded pictures). Without it (no network) the privacy notice comes in and the exit
// dialog is the plain one. An overlay layer: the main menu makes it with createmainAd(menu,
// layer) and adds it at z-order 30.
#pragma once

#include <array>
#include <functional>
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
class Sprite;
class Timeline;
struct WebResponse;
}  // namespace engine

class mainAd : public loadAd {
public:
    static mainAd* create(engine::Menu* menu, engine::Node* layer) {
        return createScreen<mainAd>(menu, layer);
    }
    // The same as create.
    static mainAd* createmainAd(engine::Menu* menu, engine::Node* layer) {
        return create(menu, layer);
    }
    ~mainAd() override;

    // The privacy-policy page the notice's link opens (a setting of the host). Only http(s)
    // addresses are taken; anything else, or empty, leaves the link doing nothing.
    static void setPrivacyPolicyUrl(const std::string& url);
    static const std::string& privacyPolicyUrl();

    using loadAd::init;
    // `menu` (may be null) is disabled while a popup of the panel is up; `layer` is the main
    // menu, shown at full height whenever the exit dialog opens or closes.
    virtual bool init(engine::Menu* menu, engine::Node* layer);

    void onEnter() override;
    void onExit() override;

    // Start-up without a rules text: the privacy notice comes in.
    void loadDefault();
    // Builds the plain exit dialog.
    void loadDefault2();
    // Starts the thumbnail cycle: the next tile every 0.7 s, 0, 1, 2, 3, 0, ...
    void animateNewApps();
    // The rules reply: switches, app ids, the thumbnail and the promotion.
    void onHttpRequestCompleted(const engine::WebResponse* response);
    // The exit-list reply: builds the rich exit dialog (or the plain one).
    void onHttpRequestCompleted2(const engine::WebResponse* response);

    // Tests the touch against the promotion, the thumbnail, the privacy notice and the exit
    // dialog, in that order; never claims it and does not ask the scene-touch switch.
    bool onTouchBegan(engine::Touch* touch);
    // Back (6) and backspace (7): close the promotion, the privacy notice, or toggle the exit
    // dialog, whichever comes first. While the exit list is on its way the plain dialog is
    // built for it.
    void onKeyReleased(int keyCode);

    // Shared with the exit dialog.
    engine::Menu* hostMenu = nullptr;
    engine::Node* hostLayer = nullptr;
    bool onMainMenu = false;
    bool adLoading = false;
    bool exitPictureReady = false;
    bool dialogOpen = false;
    int tileRow = 0;
    engine::Node* dialogRoot = nullptr;
    engine::Timeline* dialogTimeline = nullptr;
    engine::Node* textNode = nullptr;
    engine::Node* yesButton = nullptr;
    engine::Node* noButton = nullptr;
    engine::Node* rateButton = nullptr;
    engine::Sprite* tile0 = nullptr;
    engine::Sprite* tile1 = nullptr;
    ExitIds exitIds;
    engine::KeyboardListener* keyListener = nullptr;

    // The panel's own.
    engine::Node* panelRoot = nullptr;
    engine::Timeline* panelTimeline = nullptr;
    engine::Sprite* promoNode = nullptr;    // "ad"
    engine::Node* promoClose = nullptr;     // "ad/cross"
    engine::Sprite* thumbNode = nullptr;    // "newImg"
    engine::Node* thumbLabel = nullptr;     // "newImg/newAppImages"
    engine::Node* privacyButton = nullptr;  // "privacyBtn"
    engine::Node* modalClose = nullptr;     // "modal/cross"
    engine::Node* privacyLink = nullptr;    // "modal/link"
    engine::Node* modalOk = nullptr;        // "modal/btnOk"
    bool promoReady = false;
    bool thumbReady = false;
    bool switchA = false;
    bool switchB = true;
    bool privacyShowing = false;
    bool dialogPending = true;
    bool privacyClosedOnce = false;
    int thumbIndex = 0;
    int tileSize = 150;
    std::array<std::string, 4> thumbIds;
    std::string promoId;

private:
    void findPanelNodes();
    void listenForKeys();
    void stopListeningForKeys();

    // Shows the thumbnail sheet at `path`; false when it cannot serve as the sheet.
    bool showThumbnailSheet(const std::string& path);
    // Gives the promotion the picture at `path`, stretched over the design area with its close
    // button kept at its corner; false when the picture cannot be loaded.
    bool showPromotionPicture(const std::string& path);
    void showThumbTile(int index);

    // The promotion goes out; with `openPromotion` its app's store page opens 0.5 s later.
    void closePromotion(bool openPromotion);
    void openThumbApp();
    void openPrivacyNotice();
    // The notice's close and OK buttons.
    void closePrivacyNotice();
    void openPrivacyPage();
    // Visible unless switch A is off and switch B on.
    void applyPrivacyButtonRule();
    // Plays "policyOutGoing" when the notice is up (so a closed notice does not flash in).
    void sendPrivacyNoticeOut();

    void toggleExitDialog();
    void openExitDialog();
    // Closes the exit dialog, opening `storePage` when not empty.
    void closeExitDialog(const std::string& storePage = {});
    void takeDialog(const ExitDialogNodes& dialog);
    ExitDialogNodes dialogNodes() const;
    void handleExitButton(ExitButton button);

    // After `seconds`: scene touch and the host menu come back, then `more` runs. An earlier
    // pending return is replaced.
    void giveBackAfter(float seconds, std::function<void()> more = {});
    void takeScreen();
    void playPanelClip(const char* clip);

    // The open exit dialog owns the screen: the start-up and reply steps give no touch back
    // under it, and the promotion or privacy notice due at start waits until it has closed.
    void enableSceneTouchUnlessDialogOpen();
    // Brings the start-up promotion ("adIncoming") or privacy notice ("policyInComing") in now,
    // or once the exit dialog has closed.
    void bringInStartPopup(const std::string& clip);
    // A promotion still fading in goes back to its start look and waits for the dialog.
    void holdIncomingPromotion();
    void bringInHeldPopup();

    engine::WeakRef<engine::Menu> hostMenuRef_;
    engine::WeakRef<engine::Node> hostLayerRef_;
    HeldKeyListener keyListenerHeld_;
    engine::Vec2 promoCloseOffset_;  // from the promotion's top-right corner, design points
    engine::Vec2 promoCloseScale_{1, 1};
    bool promotionComingIn_ = false;  // "adIncoming" runs and the promotion is not solid yet
    std::string heldPopup_;           // the start-up clip waiting for the dialog to close
};
