// The exit dialog: building it, the back key, its buttons and the banner around it.
#include "ads/exitMenu.h"

#include "ads/Promotion.h"
#include "ads/PromotionLinks.h"
#include "ads/SendMessageWithParams.h"
#include "ads/ServerText.h"
#include "app/StoredKeys.h"
#include "engine/action/Composite.h"
#include "engine/action/Instant.h"
#include "engine/action/Interval.h"
#include "engine/core/Director.h"
#include "engine/event/EventDispatcher.h"
#include "engine/event/EventListener.h"
#include "engine/io/KeyValueStore.h"
#include "engine/platform/Device.h"
#include "engine/scene/Menu.h"
#include "engine/studio/Timeline.h"

namespace {

// The delayed return of scene touch after a close; an opening cancels it.
constexpr int kTouchBackTag = 0x45584954;
constexpr float kTouchBackSeconds = 0.5f;
constexpr int kKeyPriority = 3;

engine::EventDispatcher& dispatcher() {
    return engine::Director::instance().eventDispatcher();
}

}  // namespace

exitMenu::~exitMenu() {
    stopListeningForKeys();
}

bool exitMenu::init(engine::Menu* menu, engine::Node* layer) {
    if (!loadAd::init())
        return false;
    hostMenu = menu;
    hostLayer = layer;
    // Steps that run later go through these weak references, not the plain pointers above, because
    // the menu or the layer may be gone by then.
    hostMenuRef_ = menu;
    hostLayerRef_ = layer;
    engine::KeyValueStore& store = engine::KeyValueStore::instance();
    onMainMenu = store.boolForKey(storedKey::isOnMain, false);
    adLoading = store.boolForKey(storedKey::isOnLoading, false);
    exitPictureReady = store.boolForKey(storedKey::downloadExitImageComplete, false);

    auto* touches = engine::TouchListener::create();
    touches->setSwallowTouches(true);
    touches->onTouchBegan = [this](engine::Touch* touch) { return onTouchBegan(touch); };
    dispatcher().addEventListenerWithSceneGraphPriority(touches, this);

    Promotion::instance()->callForLinks();

    // The banner is asked for and its room made first; on the main menu or during loading both are
    // then undone, so the layer ends at full height with the banner hidden.
    SendMessageWithParams("showAd", nullptr);
    setSceneScale(hostLayerRef_.get());
    if ((onMainMenu || adLoading) && hostLayerRef_) {
        SendMessageWithParams("hideAd", nullptr);
        hostLayerRef_.get()->setScaleY(1.0f);
    }

    // Set before the request below, whose reply comes at once when there is no server address;
    // onExitListReply builds a dialog only while this is true.
    building = true;
    // Back answers from the start: while the exit list is on its way it opens the plain dialog.
    listenForKeys();
    if (exitPictureReady) {
        engine::WeakRef<exitMenu> self(this);
        requestServerText(Promotion::kExitListPath, [self](const engine::WebResponse* response) {
            if (exitMenu* dialog = self.get())
                dialog->onExitListReply(response);
        });
    } else {
        buildPlainDialog();
    }
    return true;
}

void exitMenu::onExitListReply(const engine::WebResponse* response) {
    // Back may have built the plain dialog already; a dialog is never built twice.
    if (!building)
        return;
    if (!isGoodServerReply(response) || !exitPictureReady) {
        buildPlainDialog();
        return;
    }
    std::string picture = engine::KeyValueStore::instance().stringForKey(storedKey::exitImagePath,
                                                                         kNothingDownloaded);
    ExitDialogNodes dialog = addRichExitDialog(this, picture);
    // The reply only decides which dialog is built: its body is not read here, and the ids come
    // from storedExitIds.
    exitIds = storedExitIds();
    finishBuilding(dialog);
}

void exitMenu::buildPlainDialog() {
    finishBuilding(addPlainExitDialog(this));
}

// Both dialogs end their building here. Clearing `building` lets touches through and makes a late
// exit-list reply do nothing; clearing `dialogOpen` makes the next back key open the dialog rather
// than close it.
void exitMenu::finishBuilding(const ExitDialogNodes& dialog) {
    dialogRoot = dialog.root;
    dialogTimeline = dialog.timeline;
    textNode = dialog.text;
    yesButton = dialog.yes;
    noButton = dialog.no;
    rateButton = dialog.rate;
    tile0 = dialog.tile0;
    tile1 = dialog.tile1;
    building = false;
    dialogOpen = false;
}

// Called from init and again from onEnter: onExit drops the listener, and a dialog that enters
// once more would otherwise not hear the back key.
void exitMenu::listenForKeys() {
    keyListener =
        keyListenerHeld_.listen([this](int keyCode) { onKeyReleased(keyCode); }, kKeyPriority);
}

void exitMenu::stopListeningForKeys() {
    keyListenerHeld_.stop();
}

void exitMenu::onEnter() {
    loadAd::onEnter();
    listenForKeys();
}

void exitMenu::onExit() {
    // A fixed-priority listener is bound to no node, so it would outlive the dialog's screen.
    stopListeningForKeys();
    loadAd::onExit();
}

ExitDialogNodes exitMenu::dialogNodes() const {
    return {dialogRoot, dialogTimeline, textNode, yesButton, noButton, rateButton, tile0, tile1};
}

void exitMenu::onKeyReleased(int keyCode) {
    if (keyCode != engine::kKeyBack && keyCode != engine::kKeyBackspace)
        return;
    // With the exit list still pending, one press does both steps: building the plain dialog
    // leaves `dialogOpen` false, so the test below goes on to open it.
    if (building)
        buildPlainDialog();
    if (dialogOpen)
        closeDialog();
    else
        openDialog();
}

void exitMenu::openDialog() {
    // Only the rich dialog has tiles. The row picked here is kept in `tileRow`, so that a later
    // press is matched to the icons on show.
    if (tile0) {
        tileRow = randomTileRow();
        showTileRow(dialogNodes(), tileRow);
    }
    dialogOpen = true;
    SendMessageWithParams("hideAd", nullptr);
    if (engine::Node* layer = hostLayerRef_.get())
        layer->setScaleY(1.0f);
    // Reopening 0.3 s after a close leaves 0.2 s on the delayed return of scene touch; not
    // cancelled, it would turn touch on again under the open dialog.
    stopActionByTag(kTouchBackTag);
    disableSceneTouch();
    if (dialogTimeline)
        dialogTimeline->play("exitIn", false);
    if (engine::Menu* menu = hostMenuRef_.get())
        menu->setEnabled(false);
}

void exitMenu::closeDialog(const std::string& storePage) {
    dialogOpen = false;
    // Loading may have started or ended since the dialog was made, so this flag is read afresh;
    // `onMainMenu` keeps its value from init.
    adLoading = engine::KeyValueStore::instance().boolForKey(storedKey::isOnLoading, false);

    engine::Node* layer = hostLayerRef_.get();
    SendMessageWithParams("showAd", nullptr);
    setSceneScale(layer);
    if ((onMainMenu || adLoading) && layer) {
        SendMessageWithParams("hideAd", nullptr);
        layer->setScaleY(1.0f);
    }
    if (!storePage.empty())
        engine::Device::instance().openURL(storePage);

    // At most one delayed return stays pending, so the single stop in openDialog is enough to
    // cancel it.
    stopActionByTag(kTouchBackTag);
    engine::Action* touchBack = runAction(
        engine::Sequence::create({engine::Wait::create(kTouchBackSeconds),
                                  engine::CallFunc::create([this] { enableSceneTouch(); })}));
    touchBack->setTag(kTouchBackTag);

    if (dialogTimeline)
        dialogTimeline->play("exitOut", false);
    // The menu is enabled at once, while scene touch waits out the half second above.
    if (engine::Menu* menu = hostMenuRef_.get())
        menu->setEnabled(true);
}

bool exitMenu::onTouchBegan(engine::Touch* touch) {
    if (building)
        return false;
    ExitButton button = exitButtonAt(dialogNodes(), touch->location());
    // The closing is handed over as a callback taking the store page, so the order of banner, link
    // and animation stays in closeDialog whichever button closes the dialog.
    pressExitButton(button, exitIds, tileRow,
                    [this](const std::string& page) { closeDialog(page); });
    return false;
}
