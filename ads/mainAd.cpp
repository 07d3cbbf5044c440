// The cross-promotion panel: start-up, the rules and exit-list replies, the thumbnail cycle,
// touches and the back key.
#include "ads/mainAd.h"

#include <algorithm>

#include "ads/Promotion.h"
#include "ads/PromotionLinks.h"
#include "ads/PromotionRules.h"
#include "ads/SendMessageWithParams.h"
#include "ads/ServerText.h"
#include "app/StoredKeys.h"
#include "engine/action/Composite.h"
#include "engine/action/Instant.h"
#include "engine/action/Interval.h"
#include "engine/base/Log.h"
#include "engine/core/Director.h"
#include "engine/event/EventDispatcher.h"
#include "engine/event/EventListener.h"
#include "engine/io/KeyValueStore.h"
#include "engine/io/Texture.h"
#include "engine/io/TextureCache.h"
#include "engine/net/WebAddress.h"
#include "engine/platform/Device.h"
#include "engine/scene/Menu.h"
#include "engine/scene/Sprite.h"
#include "engine/studio/NodeSearch.h"
#include "engine/studio/SceneFile.h"
#include "engine/studio/Timeline.h"

namespace {

// Drives an overlay whose popups are clips of one timeline, and an exit dialog that has a timeline
// of its own. init finds the nodes and then, for the rules and for the exit list, either falls
// back to a default or sends a request; the replies only confirm success, while the data itself is
// read from the key-value store. Touches and the back key are routed by shared state: dialogOpen,
// privacyShowing and the opacity of the promotion. Popup changes switch scene touch off and hand
// it back through a delayed action, which opening the exit dialog cancels.
const char* const kPanelFile = "mainAd.csb";
// Pending returns of scene touch; opening the exit dialog cancels them.
constexpr int kGiveBackTag = 0x4d414431;
constexpr int kKeyPriority = 3;
constexpr float kPopupSeconds = 0.5f;
constexpr float kClipDelaySeconds = 0.1f;
constexpr float kThumbSeconds = 0.7f;
// Below this opacity the promotion is still fading and takes no touch or back key.
constexpr int kPromotionSolid = 251;
const engine::Size kDesignSize{960, 640};

// A function-local static is built on first use, so the address can be set before any panel
// exists, and all panels share it.
std::string& privacyUrlSetting() {
    static std::string url;
    return url;
}

engine::EventDispatcher& dispatcher() {
    return engine::Director::instance().eventDispatcher();
}

engine::KeyValueStore& settings() {
    return engine::KeyValueStore::instance();
}

bool isVisibleNode(engine::Node* node) {
    return node && node->isVisible();
}

}  // namespace

void mainAd::setPrivacyPolicyUrl(const std::string& url) {
    // An empty address is accepted and switches the link off. A malformed one also clears the
    // setting instead of keeping the previous address.
    if (!url.empty() && !engine::net::isWebUrl(url)) {
        engine::logFormat("privacy policy address is not http(s), link disabled: %s", url.c_str());
        privacyUrlSetting().clear();
        return;
    }
    privacyUrlSetting() = url;
}

const std::string& mainAd::privacyPolicyUrl() {
    return privacyUrlSetting();
}

mainAd::~mainAd() {
    stopListeningForKeys();
}

// --- Start-up ---------------------------------------------------------------------------

bool mainAd::init(engine::Menu* menu, engine::Node* layer) {
    if (!loadAd::init())
        return false;
    hostMenu = menu;
    hostLayer = layer;
    // The later steps reach the menu and the layer through these weak references, because delayed
    // actions may run when either is already gone.
    hostMenuRef_ = menu;
    hostLayerRef_ = layer;
    thumbIds = {};
    promoId.clear();
    tileSize = 150;
    // These flags are read once here. A download that completes later does not change what this
    // panel shows.
    onMainMenu = settings().boolForKey(storedKey::isOnMain, false);
    exitPictureReady = settings().boolForKey(storedKey::downloadExitImageComplete, false);
    promoReady = settings().boolForKey(storedKey::downloadAdImageComplete, false);
    thumbReady = settings().boolForKey(storedKey::downloadThumbImageComplete, false);

    auto* touches = engine::TouchListener::create();
    touches->setSwallowTouches(true);
    touches->onTouchBegan = [this](engine::Touch* touch) { return onTouchBegan(touch); };
    dispatcher().addEventListenerWithSceneGraphPriority(touches, this);
    // The back key is the panel's from the start: before the exit dialog is built it closes
    // the privacy notice.
    listenForKeys();

    settings().setBool(storedKey::isAdShowing, false);
    dialogPending = true;
    thumbIndex = 0;
    switchA = false;
    switchB = true;
    privacyShowing = false;

    findPanelNodes();
    // Opacity 0 matters as well as the hidden state: touches and the back key judge the promotion
    // by its opacity alone, so a visible-looking value would let an absent promotion catch them.
    if (!promoReady && promoNode) {
        promoNode->setVisible(false);
        promoNode->setOpacity(0);
    }
    if (!thumbReady && thumbNode) {
        thumbNode->setVisible(false);
        thumbNode->setOpacity(0);
    }

    runAction(engine::Sequence::create(
        {engine::Wait::create(1.0f),
         engine::CallFunc::create([this] { enableSceneTouchUnlessDialogOpen(); })}));

    // Both replies can come in after the panel has been destroyed, so the callbacks hold a weak
    // reference and drop the reply when it yields null.
    engine::WeakRef<mainAd> self(this);
    // Without a stored rules text there is nothing a reply could be applied to, so the default
    // start runs at once and no request is sent.
    if (settings().stringForKey(storedKey::rulesMetaResponce, kNothingDownloaded) ==
        kNothingDownloaded) {
        loadDefault();
    } else {
        requestServerText(Promotion::kRulesPath, [self](const engine::WebResponse* response) {
            if (mainAd* panel = self.get())
                panel->onHttpRequestCompleted(response);
        });
    }
    if (!exitPictureReady) {
        loadDefault2();
    } else {
        requestServerText(Promotion::kExitListPath, [self](const engine::WebResponse* response) {
            if (mainAd* panel = self.get())
                panel->onHttpRequestCompleted2(response);
        });
    }
    return true;
}

void mainAd::findPanelNodes() {
    panelRoot = engine::SceneFile::createNode(kPanelFile);
    // (480, 320) is the middle of the 960 x 640 design area; with the anchor in the node's own
    // middle the panel sits centred.
    panelRoot->setPosition(480, 320);
    panelRoot->setAnchorPoint({0.5f, 0.5f});
    panelRoot->setGlobalZOrder(20);
    addChild(panelRoot, 0);
    panelTimeline = engine::SceneFile::createTimeline(kPanelFile);
    // The timeline is attached to the panel and held at frame 0, so nothing moves until
    // playPanelClip starts a clip by name.
    panelRoot->runAction(panelTimeline);
    panelTimeline->gotoFrameAndPause(0);

    promoNode = engine::findChildAs<engine::Sprite>(panelRoot, "ad");
    promoClose = engine::findChild(promoNode, "cross");
    thumbNode = engine::findChildAs<engine::Sprite>(panelRoot, "newImg");
    thumbLabel = engine::findChild(thumbNode, "newAppImages");
    privacyButton = engine::findChild(panelRoot, "privacyBtn");
    engine::Node* modal = engine::findChild(panelRoot, "modal");
    modalClose = engine::findChild(modal, "cross");
    privacyLink = engine::findChild(modal, "link");
    modalOk = engine::findChild(modal, "btnOk");
    if (privacyLink) {
        privacyLink->setPosition(13, 220);
        privacyLink->setAnchorPoint({0, 0});
        // Without a privacy page the link would lead nowhere: it is not shown at all.
        if (privacyPolicyUrl().empty())
            privacyLink->setVisible(false);
    }
    if (promoNode && promoClose) {
        // Records where the close button sits before any picture is stretched, measured from the
        // top-right corner. With a size of 960 x 640 and the button at (930, 600) the offset is
        // (30, 40). showPromotionPicture works from these stored values, not from the button's
        // current ones.
        engine::Size size = promoNode->contentSize();
        promoCloseOffset_ = {size.width - promoClose->position().x,
                             size.height - promoClose->position().y};
        promoCloseScale_ = {promoClose->scaleX(), promoClose->scaleY()};
    }
}

void mainAd::listenForKeys() {
    keyListener =
        keyListenerHeld_.listen([this](int keyCode) { onKeyReleased(keyCode); }, kKeyPriority);
}

void mainAd::stopListeningForKeys() {
    keyListenerHeld_.stop();
}

void mainAd::onEnter() {
    loadAd::onEnter();
    // Leaving the scene has stopped the listener, so it is started again each time the panel comes
    // back.
    listenForKeys();
}

void mainAd::onExit() {
    // A fixed-priority listener is bound to no node, so it would outlive the main menu.
    stopListeningForKeys();
    loadAd::onExit();
}

void mainAd::loadDefault() {
    if (privacyButton)
        privacyButton->setVisible(false);
    // Touch is given back here without waiting for the one-second action of init. The notice
    // follows after 0.1 s, through bringInStartPopup, which checks again whether the exit dialog
    // has opened in the meantime.
    enableSceneTouchUnlessDialogOpen();
    setScaleY(1.0f);
    settings().setBool(storedKey::isAdShowing, true);
    // Under an open exit dialog the notice is not up yet: it comes in once the dialog closes.
    if (!dialogOpen)
        privacyShowing = true;
    runAction(engine::Sequence::create(
        {engine::Wait::create(kClipDelaySeconds),
         engine::CallFunc::create([this] { bringInStartPopup("policyInComing"); })}));
}

void mainAd::loadDefault2() {
    takeDialog(addPlainExitDialog(this));
}

// --- Replies ----------------------------------------------------------------------------

void mainAd::onHttpRequestCompleted(const engine::WebResponse* response) {
    // The rules are taken from the store, not from the response, whose only role is to show that
    // the request succeeded. A failed reply therefore leads to the default start even when an
    // older rules text is stored.
    std::string rules = settings().stringForKey(storedKey::rulesMetaResponce, kNothingDownloaded);
    if (!isGoodServerReply(response) || rules.empty() || rules == kNothingDownloaded) {
        loadDefault();
        if (thumbNode)
            thumbNode->setOpacity(0);
        return;
    }
    PromotionRules parsed = parseRulesText(rules);
    switchA = parsed.switchA;
    switchB = parsed.switchB;
    // A number that does not parse leaves the stored value as it was.
    if (parsed.useCase)
        settings().setInt(storedKey::useCase, *parsed.useCase);
    if (parsed.load)
        settings().setInt(storedKey::load, *parsed.load);
    if (parsed.show)
        settings().setInt(storedKey::show, *parsed.show);
    thumbIds = parsed.thumbIds;
    promoId = parsed.promoId;

    std::string thumbPath = settings().stringForKey(storedKey::newImagePath, kNothingDownloaded);
    // The order of the tests keeps the sheet from being loaded unless its download is complete.
    // showThumbnailSheet returns true only with a thumbNode, so the block below uses the node
    // without a null check.
    if (thumbReady && thumbPath != kNothingDownloaded && showThumbnailSheet(thumbPath)) {
        thumbIndex = 0;
        showThumbTile(0);
        thumbNode->setVisible(true);
        thumbNode->setOpacity(255);
        if (thumbLabel) {
            thumbLabel->setPosition(75.9f, 85.76f);
            thumbLabel->setVisible(true);
            thumbLabel->setOpacity(255);
        }
        animateNewApps();
    }

    // A off hides the button; A on with B off shows it; with both on it stays as it was.
    if (!switchA) {
        if (privacyButton)
            privacyButton->setVisible(false);
    } else if (!switchB) {
        if (privacyButton)
            privacyButton->setVisible(true);
    }
    if (!(switchA && switchB))
        settings().setBool(storedKey::isAdShowing, true);

    std::string promoPath = settings().stringForKey(storedKey::adImagePath, kNothingDownloaded);
    bool promotionShown =
        promoReady && promoPath != kNothingDownloaded && showPromotionPicture(promoPath);
    // With A off and B on the privacy button stays hidden, so the notice must come in whether
    // or not there is a promotion picture: it is the only way to the privacy page.
    bool noticeDue = !switchA && switchB;
    if (promotionShown || noticeDue) {
        enableSceneTouchUnlessDialogOpen();
        // The clip is chosen by the switches: with B off a loaded promotion comes in; with A off
        // and B on the notice comes in, even if a promotion picture was loaded; with both on
        // neither does, and only scene touch is given back above.
        runAction(
            engine::Sequence::create({engine::Wait::create(kClipDelaySeconds),
                                      engine::CallFunc::create([this, promotionShown, noticeDue] {
                                          if (!switchB && promotionShown)
                                              bringInStartPopup("adIncoming");
                                          else if (noticeDue)
                                              bringInStartPopup("policyInComing");
                                      })}));
    }
}

void mainAd::onHttpRequestCompleted2(const engine::WebResponse* response) {
    // The back key may already have built the plain dialog while this reply was on its way.
    // Building another would replace the nodes in use, perhaps with the first one open.
    if (!dialogPending && dialogRoot)
        return;
    if (!isGoodServerReply(response) || !exitPictureReady) {
        loadDefault2();
        return;
    }
    std::string picture = settings().stringForKey(storedKey::exitImagePath, kNothingDownloaded);
    ExitDialogNodes dialog = addRichExitDialog(this, picture);
    // The ids also come from the store. The plain dialog does not fill them, so they are set only
    // on this path.
    exitIds = storedExitIds();
    takeDialog(dialog);
}

// Both ways of building a dialog end here. Clearing dialogPending is what makes a late exit-list
// reply return early and keeps the back key from building a second dialog.
void mainAd::takeDialog(const ExitDialogNodes& dialog) {
    dialogRoot = dialog.root;
    dialogTimeline = dialog.timeline;
    textNode = dialog.text;
    yesButton = dialog.yes;
    noButton = dialog.no;
    rateButton = dialog.rate;
    tile0 = dialog.tile0;
    tile1 = dialog.tile1;
    dialogOpen = false;
    dialogPending = false;
}

ExitDialogNodes mainAd::dialogNodes() const {
    // The values are matched by position, so their order has to follow the member order of
    // ExitDialogNodes.
    return {dialogRoot, dialogTimeline, textNode, yesButton, noButton, rateButton, tile0, tile1};
}

// --- Pictures and the thumbnail cycle ----------------------------------------------------

bool mainAd::showThumbnailSheet(const std::string& path) {
    if (!thumbNode)
        return false;
    // The sheet comes from the promotion server, whatever its size: only the corner the four
    // tiles are cut from is kept, and it must hold them all.
    engine::PictureFit tilesCorner;
    tilesCorner.keepWidth = tilesCorner.keepHeight = 2 * tileSize;
    engine::Texture* sheet = engine::TextureCache::instance().addImage(path, tilesCorner);
    if (!sheet)
        return false;
    // The four tiles form a 2 x 2 square, so with a tile size of 150 the sheet needs at least 300
    // x 300. A smaller one would leave some tile rectangles partly outside the picture.
    if (sheet->width() < 2 * tileSize || sheet->height() < 2 * tileSize) {
        engine::logFormat("thumbnail sheet of %d x %d is too small for its tiles; not shown",
                          sheet->width(), sheet->height());
        return false;
    }
    thumbNode->setTexture(sheet);
    return true;
}

bool mainAd::showPromotionPicture(const std::string& path) {
    if (!promoNode)
        return false;
    // The picture is stretched over the whole screen: decoded at most at the screen's size in
    // pixels, whatever size the server sent.
    engine::Size screen = engine::Director::instance().displayView()->frameSize();
    engine::PictureFit onScreen;
    // The limit does not drop below the design size: a screen of 800 x 480 still allows 960 x 640.
    onScreen.maxWidth = static_cast<int>(std::max(screen.width, kDesignSize.width));
    onScreen.maxHeight = static_cast<int>(std::max(screen.height, kDesignSize.height));
    engine::Texture* picture = engine::TextureCache::instance().addImage(path, onScreen);
    // A picture with no width or height is refused here, ahead of the divisions by the sprite's
    // size.
    if (!picture || picture->width() <= 0 || picture->height() <= 0)
        return false;
    promoNode->setTexture(picture);
    // The promotion covers the design area whatever the picture's size; the close button keeps
    // its size and its place at the top-right corner.
    engine::Size size = promoNode->contentSize();
    float sx = kDesignSize.width / size.width;
    float sy = kDesignSize.height / size.height;
    promoNode->setScale(sx, sy);
    if (promoClose) {
        // The button is a child of the promotion and is stretched with it, so its scale and offset
        // are divided by the same factors. For a sprite of 480 x 320 both factors are 2: an offset
        // of 30 becomes 15 inside the sprite and shows as 30 again.
        promoClose->setScale(promoCloseScale_.x / sx, promoCloseScale_.y / sy);
        promoClose->setPosition(size.width - promoCloseOffset_.x / sx,
                                size.height - promoCloseOffset_.y / sy);
    }
    return true;
}

void mainAd::showThumbTile(int index) {
    if (!thumbNode)
        return;
    float t = static_cast<float>(tileSize);
    // Tiles are numbered row by row: index 1 starts at (150, 0), index 2 at (0, 150) and index 3
    // at (150, 150).
    float x = (index % 2) * t;
    float y = (index / 2) * t;
    thumbNode->setTextureRect({x, y, t, t});
}

void mainAd::animateNewApps() {
    if (!thumbNode)
        return;
    // The wait comes before the step, so the tile already on show keeps its full 0.7 s before the
    // first change.
    thumbNode->runAction(engine::RepeatForever::create(engine::Sequence::create(
        {engine::Wait::create(kThumbSeconds), engine::CallFunc::create([this] {
             thumbIndex = thumbIndex >= 3 ? 0 : thumbIndex + 1;
             showThumbTile(thumbIndex);
         })})));
}

// --- Touches ----------------------------------------------------------------------------

bool mainAd::onTouchBegan(engine::Touch* touch) {
    engine::Vec2 p = touch->location();
    // Nothing of the panel answers under the open exit dialog, the promotion included.
    bool promotionSolid = !dialogOpen && promoNode && promoNode->opacity() >= kPromotionSolid;
    // The close button lies on the promotion, so it is tested first; the other way round a touch
    // on it would count as a touch on the picture and open the store page.
    if (promotionSolid && touchHits(promoClose, p)) {
        closePromotion(false);
        return false;
    }
    if (promotionSolid && touchHits(promoNode, p)) {
        closePromotion(true);
        return false;
    }
    if (!dialogOpen) {
        bool privacyButtonShown = isVisibleNode(privacyButton);
        if (isVisibleNode(thumbNode) && !privacyShowing && touchHits(thumbNode, p)) {
            openThumbApp();
            return false;
        }
        if (privacyButtonShown && touchHits(privacyButton, p)) {
            openPrivacyNotice();
            return false;
        }
        // Opening the notice hides the privacy button, so a hidden button is the sign that the
        // notice's own controls may answer. The flag was read before any branch could change the
        // button.
        if (!privacyButtonShown && (touchHits(modalClose, p) || touchHits(modalOk, p))) {
            closePrivacyNotice();
            return false;
        }
        if (!privacyButtonShown && isVisibleNode(privacyLink) && touchHits(privacyLink, p)) {
            openPrivacyPage();
            return false;
        }
    }
    handleExitButton(exitButtonAt(dialogNodes(), p));
    return false;
}

void mainAd::handleExitButton(ExitButton button) {
    // tileRow is the row drawn at random when the dialog opened, so the press is resolved against
    // the tiles on show. closeExitDialog is handed over as the way to finish, with a page to open
    // or an empty string.
    pressExitButton(button, exitIds, tileRow,
                    [this](const std::string& page) { closeExitDialog(page); });
}

void mainAd::closePromotion(bool openPromotion) {
    // Cleared first, because the opacity falls below the solid mark again while the promotion
    // fades out. With the flag still set, opening the exit dialog in that time would take it for
    // one coming in and bring it back later.
    promotionComingIn_ = false;
    disableSceneTouch();
    playPanelClip("adOutGoing");
    std::string page = openPromotion ? storeLink(promoId) : std::string();
    giveBackAfter(kPopupSeconds, [this, openPromotion, page] {
        if (!openPromotion)
            dialogOpen = false;
        if (!page.empty())
            engine::Device::instance().openURL(page);
        settings().setBool(storedKey::isAdShowing, false);
    });
}

void mainAd::openThumbApp() {
    // Follows the tile on show at the moment of the touch; the remainder keeps the index inside
    // the array.
    std::string page = storeLink(thumbIds[static_cast<std::size_t>(thumbIndex) % thumbIds.size()]);
    // A tile whose app id is no store package name does nothing at all.
    if (page.empty())
        return;
    disableSceneTouch();
    engine::Device::instance().openURL(page);
    giveBackAfter(kPopupSeconds);
}

void mainAd::openPrivacyNotice() {
    disableSceneTouch();
    if (privacyButton)
        privacyButton->setVisible(false);
    // init hides the link when no address is set, and closing the notice hides it too, so it has
    // to be shown again on each opening.
    if (privacyLink && !privacyPolicyUrl().empty())
        privacyLink->setVisible(true);
    playPanelClip("policyInComing");
    settings().setBool(storedKey::isAdShowing, true);
    privacyShowing = true;
    giveBackAfter(kPopupSeconds);
}

void mainAd::closePrivacyNotice() {
    disableSceneTouch();
    applyPrivacyButtonRule();
    if (privacyLink)
        privacyLink->setVisible(false);
    sendPrivacyNoticeOut();
    giveBackAfter(kPopupSeconds, [] { settings().setBool(storedKey::isAdShowing, false); });
}

void mainAd::openPrivacyPage() {
    const std::string& page = privacyPolicyUrl();
    if (page.empty())
        return;
    if (privacyLink)
        privacyLink->setVisible(false);
    disableSceneTouch();
    engine::Device::instance().openURL(page);
    giveBackAfter(0.2f);
    sendPrivacyNoticeOut();
    applyPrivacyButtonRule();
}

void mainAd::applyPrivacyButtonRule() {
    if (privacyButton)
        privacyButton->setVisible(!(!switchA && switchB));
}

void mainAd::sendPrivacyNoticeOut() {
    // The old state is kept because the flag is cleared before the clip is chosen. A second call
    // finds it false and plays nothing.
    bool wasShowing = privacyShowing;
    privacyShowing = false;
    if (wasShowing)
        playPanelClip("policyOutGoing");
}

// --- The back key and the exit dialog ----------------------------------------------------

void mainAd::onKeyReleased(int keyCode) {
    if (keyCode != engine::kKeyBack && keyCode != engine::kKeyBackspace)
        return;
    // A solid promotion goes first, then the notice, then the exit dialog. On a start with nothing
    // downloaded, the first press closes the notice and sets privacyClosedOnce, so the second
    // press gets past that branch and opens the dialog.
    bool anyPicture = promoReady || thumbReady;
    bool privacyButtonShown = isVisibleNode(privacyButton);
    if (!dialogOpen && promoNode && promoNode->opacity() >= kPromotionSolid && anyPicture) {
        closePromotion(false);
    } else if (!privacyButtonShown && !anyPicture && !privacyClosedOnce) {
        privacyClosedOnce = true;
        closePrivacyNotice();
    } else {
        // While the exit list is still on its way back builds the plain dialog at once, as the
        // other screens' dialogs do; the late reply then finds it built.
        if (dialogPending)
            loadDefault2();
        toggleExitDialog();
    }
}

void mainAd::toggleExitDialog() {
    if (dialogOpen)
        closeExitDialog();
    else
        openExitDialog();
}

void mainAd::openExitDialog() {
    // With the privacy notice up (or no dialog built yet) the key only takes the notice away;
    // the screen then comes back as after any close of the notice.
    if (privacyShowing || !dialogRoot) {
        closePrivacyNotice();
        return;
    }
    holdIncomingPromotion();
    // tile0 is tested because a dialog without tiles needs no row.
    if (tile0) {
        tileRow = randomTileRow();
        showTileRow(dialogNodes(), tileRow);
    }
    if (dialogTimeline)
        dialogTimeline->play("exitIn", false);
    dialogOpen = true;
    SendMessageWithParams("hideAd", nullptr);
    // The banner has just been hidden, so the layer no longer needs its squeeze and gets its full
    // height back.
    if (engine::Node* layer = hostLayerRef_.get())
        layer->setScaleY(1.0f);
    applyPrivacyButtonRule();
    privacyShowing = false;
    // Several returns can be pending under the one tag, so they are removed until none is left.
    // One that survived would switch scene touch and the menu back on beneath the open dialog.
    while (actionByTag(kGiveBackTag))
        stopActionByTag(kGiveBackTag);
    takeScreen();
}

void mainAd::closeExitDialog(const std::string& storePage) {
    // Cleared before the return is scheduled, since bringInHeldPopup does nothing while the flag
    // is set. If the dialog is opened again within 0.5 s, the return is cancelled and the held
    // clip waits for the next close.
    dialogOpen = false;
    SendMessageWithParams("hideAd", nullptr);
    if (engine::Node* layer = hostLayerRef_.get())
        layer->setScaleY(1.0f);
    if (!storePage.empty())
        engine::Device::instance().openURL(storePage);
    giveBackAfter(kPopupSeconds, [this] { bringInHeldPopup(); });
    if (dialogTimeline)
        dialogTimeline->play("exitOut", false);
}

void mainAd::holdIncomingPromotion() {
    // Only a promotion still on its way in is held. At opacity 251 or more it has arrived and is
    // left alone.
    if (!promotionComingIn_ || !promoNode || promoNode->opacity() >= kPromotionSolid)
        return;
    promotionComingIn_ = false;
    // Frame 0 is the panel's start look: the promotion transparent, the notice out of reach.
    if (panelTimeline)
        panelTimeline->gotoFrameAndPause(0);
    heldPopup_ = "adIncoming";
}

void mainAd::bringInStartPopup(const std::string& clip) {
    // The start-up steps call this after a delay, and the exit dialog may have opened since. Only
    // one clip can be held; a later one replaces it.
    if (dialogOpen) {
        heldPopup_ = clip;
        return;
    }
    if (clip == "policyInComing")
        privacyShowing = true;
    else
        promotionComingIn_ = true;
    playPanelClip(clip.c_str());
}

void mainAd::bringInHeldPopup() {
    if (heldPopup_.empty() || dialogOpen)
        return;
    std::string clip = std::move(heldPopup_);
    // A moved-from string has no guaranteed content, so it is emptied explicitly; otherwise the
    // same clip could be brought in again. This has to come before the call below, which may store
    // a clip anew.
    heldPopup_.clear();
    bringInStartPopup(clip);
}

// --- Small helpers ----------------------------------------------------------------------

void mainAd::giveBackAfter(float seconds, std::function<void()> more) {
    // Touch and the menu come back before the extra step runs, so that step has the last word on
    // the state it leaves. An empty function is allowed and skipped.
    engine::Action* giveBack = runAction(engine::Sequence::create(
        {engine::Wait::create(seconds), engine::CallFunc::create([this, more] {
             enableSceneTouch();
             if (engine::Menu* menu = hostMenuRef_.get())
                 menu->setEnabled(true);
             if (more)
                 more();
         })}));
    giveBack->setTag(kGiveBackTag);
}

void mainAd::enableSceneTouchUnlessDialogOpen() {
    if (!dialogOpen)
        enableSceneTouch();
}

void mainAd::takeScreen() {
    disableSceneTouch();
    if (engine::Menu* menu = hostMenuRef_.get())
        menu->setEnabled(false);
}

void mainAd::playPanelClip(const char* clip) {
    // Without a timeline the clip is skipped, while the flags and delayed returns around the call
    // still take effect.
    if (panelTimeline)
        panelTimeline->play(clip, false);
}
