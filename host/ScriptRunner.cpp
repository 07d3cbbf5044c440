// Executing play-script commands and checking their expectations.
#include "host/ScriptRunner.h"

#include <jansson.h>

#include <cmath>
#include <cstdlib>
#include <deque>

#include "ads/SendMessageWithParams.h"
#include "engine/base/ContentError.h"
#include "engine/core/Director.h"
#include "engine/event/EventDispatcher.h"
#include "engine/platform/Device.h"
#include "engine/platform/JavaChannel.h"
#include "engine/render/Renderer.h"
#include "engine/scene/Menu.h"
#include "engine/scene/Scene.h"
#include "engine/scene/Sprite.h"
#include "host/FrameLoop.h"
#include "host/Trace.h"

namespace host {

namespace {

// Carries out parsed script commands in order and stops at the first one that fails. run() decides
// when the game starts, hands each command to execute(), and turns the text execute() leaves in
// `found` into the failure message. Input commands resolve their target to a point through
// pointOf() and findTarget() and pass it to the driver. Checks read the live scene, the settings
// store, or the lists sent_ and opened_, which the observers from the constructor fill until a
// mark empties them.
bool matches(const engine::Node* node, const PathSegment& seg) {
    return seg.byTag ? node->tag() == seg.tag : node->name() == seg.name;
}

// The picture a node shows: a sprite's, or a menu item's current one.
std::string pictureOf(engine::Node* node) {
    // A node that is neither kind gives an empty string, which the picture check reports as
    // "none".
    if (auto* item = dynamic_cast<engine::ImageMenuItem*>(node))
        return item->shownImage();
    if (auto* sprite = dynamic_cast<engine::Sprite*>(node))
        return sprite->pictureName();
    return {};
}

bool contains(const std::vector<std::string>& list, const std::string& item) {
    for (const auto& s : list) {
        if (s == item)
            return true;
    }
    return false;
}

// Words a list for a failure message: two entries read "a, b", and an empty list reads "nothing"
// so the message still makes sense.
std::string joinList(const std::vector<std::string>& list) {
    if (list.empty())
        return "nothing";
    std::string out;
    for (const auto& s : list)
        out += (out.empty() ? "" : ", ") + s;
    return out;
}

// Lists the commands that need a player's hand. Wait, reply, screenshot, mark and the checks are
// not among them, so they still run while the app is in the background.
bool isInput(ScriptOp op) {
    switch (op) {
        case ScriptOp::Tap:
        case ScriptOp::Down:
        case ScriptOp::Move:
        case ScriptOp::Up:
        case ScriptOp::Drag:
        case ScriptOp::Rub:
        case ScriptOp::Key:
            return true;
        default:
            return false;
    }
}

}  // namespace

// Both observers are in place before run() launches the game, so what is sent or opened during
// launch is already recorded. For messages only the name taken from the JSON is kept, so sent
// checks compare names and not whole messages.
ScriptRunner::ScriptRunner(ScriptGame& game, engine::Renderer* renderer)
    : game_(game), renderer_(renderer) {
    driver_.setFrameRunner(stepHeadlessFrame);
    subscriptions_.push_back(engine::JavaChannel::instance().addObserver(
        [this](const std::string& json) { sent_.push_back(MessageName(json)); }));
    subscriptions_.push_back(engine::Device::instance().addURLObserver(
        [this](const std::string& url) { opened_.push_back(url); }));
}

// The observers capture `this`, so they must go before the object does. The indexes rely on the
// order of the constructor: 0 is the message observer, 1 the URL observer.
ScriptRunner::~ScriptRunner() {
    engine::JavaChannel::instance().removeObserver(subscriptions_[0]);
    engine::Device::instance().removeURLObserver(subscriptions_[1]);
}

// Resolves a path in two ways: the first segment may lie at any depth below the scene, each later
// one must be a direct child of the node before it. Nodes are looked up afresh on each call, so
// the result follows the scene as it is now. A point target gives null.
engine::Node* ScriptRunner::findTarget(const ScriptTarget& target) {
    if (target.isPoint || target.path.empty())
        return nullptr;
    engine::Scene* scene = engine::Director::instance().runningScene();
    if (!scene)
        return nullptr;
    // The first segment: breadth-first from the scene.
    engine::Node* found = nullptr;
    std::deque<engine::Node*> queue{scene};
    while (!queue.empty() && !found) {
        engine::Node* node = queue.front();
        queue.pop_front();
        // The scene itself is skipped, so a path starts with something below it. Breadth-first
        // order means the shallowest match wins, and among equals the one queued first.
        if (node != scene && matches(node, target.path[0])) {
            found = node;
            break;
        }
        for (engine::Node* child : node->children())
            queue.push_back(child);
    }
    // Every later segment: a direct child.
    for (std::size_t i = 1; found && i < target.path.size(); ++i) {
        engine::Node* next = nullptr;
        for (engine::Node* child : found->children()) {
            if (matches(child, target.path[i])) {
                next = child;
                break;
            }
        }
        found = next;
    }
    return found;
}

// Gives a point as written, or the centre of the named node at this moment. `found` is written
// only when the node is missing.
bool ScriptRunner::pointOf(const ScriptTarget& target, engine::Vec2& point, std::string& found) {
    if (target.isPoint) {
        point = target.point;
        return true;
    }
    engine::Node* node = findTarget(target);
    if (!node) {
        found = "no node " + target.text;
        return false;
    }
    point = engine::HeadlessDriver::centreOf(node);
    return true;
}

// The launch is put off until the first command that is neither level nor seed. So "seed 7",
// "level 3", "tap a" seeds, starts at level 3 and then taps, while "seed 7", "tap a" seeds,
// launches and then taps. Seeding first lets the random draws made at launch follow the seed.
ScriptResult ScriptRunner::run(const ParsedScript& script) {
    ScriptResult result;
    bool started = false;
    for (const ScriptCommand& cmd : script.commands) {
        if (cmd.op == ScriptOp::Level || cmd.op == ScriptOp::Seed) {
            // Handled below; a level command must come before anything has run.
        } else if (!started) {
            game_.launch();
            started = true;
        }
        if (cmd.op == ScriptOp::Level) {
            if (started) {
                result.status = 1;
                result.failure = "line " + std::to_string(cmd.line) + ": " + cmd.source +
                                 ": 'level' must come before every other command but 'seed'";
                return result;
            }
            // Set before the level starts, because startLevel() takes the place of launch(): no
            // later command launches the game again, and a second level command is refused.
            started = true;
            if (!game_.startLevel(static_cast<int>(cmd.number))) {
                result.status = 1;
                result.failure = "line " + std::to_string(cmd.line) + ": " + cmd.source +
                                 ": found no level " + std::to_string(cmd.number) + " in the game";
                return result;
            }
            continue;
        }
        std::string found;
        if (!execute(cmd, found)) {
            result.status = 1;
            result.failure =
                "line " + std::to_string(cmd.line) + ": " + cmd.source + ": found " + found;
            return result;
        }
        // Once the game has asked to end, the remaining commands are not run and the status stays
        // 0.
        if (engine::Director::instance().isEndRequested())
            break;
    }
    // An empty script, or one with only seeds, still launches the game.
    if (!started)
        game_.launch();
    return result;
}

// Runs one command and answers whether it held. Checks fill `found` even when they pass, since
// run() reads it only after a false answer.
bool ScriptRunner::execute(const ScriptCommand& cmd, std::string& found) {
    engine::Director& director = engine::Director::instance();
    // Nobody can touch a game in the background: a script that tries has lost its way.
    if (director.isInBackground() && isInput(cmd.op)) {
        found = "the app in the background (use 'foreground' first)";
        return false;
    }
    switch (cmd.op) {
        // run() deals with level commands itself and does not pass them on; the case keeps the
        // switch complete.
        case ScriptOp::Level:
            return true;
        case ScriptOp::Seed:
            srand48(cmd.number);
            return true;
        case ScriptOp::Wait:
            // In the background this lets the outside world's time pass, without a frame.
            if (director.isInBackground())
                passTimeInBackground(cmd.seconds);
            else
                driver_.advance(cmd.seconds);
            return true;
        case ScriptOp::Background:
            director.enterBackground();
            return true;
        case ScriptOp::Foreground:
            director.enterForeground();
            return true;
        case ScriptOp::Tap:
        case ScriptOp::Down:
        case ScriptOp::Move:
        case ScriptOp::Up: {
            engine::Vec2 p;
            if (!pointOf(cmd.target, p, found))
                return false;
            if (cmd.op == ScriptOp::Tap)
                driver_.tap(p);
            else if (cmd.op == ScriptOp::Down)
                driver_.touchDown(p);
            else if (cmd.op == ScriptOp::Move)
                driver_.touchMove(p);
            else
                driver_.touchUp(p);
            return true;
        }
        case ScriptOp::Drag: {
            engine::Vec2 from, to;
            // Both ends are resolved before the first touch, so a missing target sends no input at
            // all, and a node that moves during the drag is not followed.
            if (!pointOf(cmd.target, from, found) || !pointOf(cmd.other, to, found))
                return false;
            driver_.drag(from, to, static_cast<int>(cmd.number));
            return true;
        }
        case ScriptOp::Rub: {
            engine::Vec2 from, centre;
            if (!pointOf(cmd.target, from, found) || !pointOf(cmd.other, centre, found))
                return false;
            // A point target has no node, so the 8 by 8 box stands and the swing is (2, 1). For a
            // node the box is its content size taken through its world transform, so scaling
            // counts: 200 by 80 gives a swing of (50, 10).
            engine::Node* area = findTarget(cmd.other);
            engine::Size box{8, 8};
            if (area) {
                engine::Size size = area->contentSize();
                box = area->nodeToWorldTransform()
                          .apply(engine::Rect{0, 0, size.width, size.height})
                          .size;
            }
            // Back and forth across the middle half of the box.
            engine::Vec2 swing{box.width / 4, box.height / 8};
            driver_.touchDown(from);
            driver_.touchMove(centre);
            // Even moves go to centre + swing and odd ones to centre - swing, so with a centre of
            // (100, 100) and a swing of (50, 10) the finger visits (150, 110), (50, 90), (150,
            // 110) and so on. Zero moves still press, touch the centre and release.
            for (long i = 0; i < cmd.number; ++i)
                driver_.touchMove(i % 2 == 0 ? centre + swing : centre - swing);
            driver_.touchUp(centre);
            return true;
        }
        case ScriptOp::Key:
            driver_.pressKey(static_cast<int>(cmd.number));
            return true;
        case ScriptOp::Reply:
            game_.deliverReply(cmd.text);
            // The reply takes up one frame, as ScriptWriter::reply() counts on when it works out
            // the next wait.
            driver_.frames(1);
            return true;
        case ScriptOp::Screenshot: {
            std::string path = cmd.text;
            // Only a relative name is put under the folder; one starting with '/' is used as
            // written.
            if (!screenshotFolder.empty() && path[0] != '/')
                path = screenshotFolder + "/" + path;
            // A runner built without a renderer fails here instead of skipping the picture.
            if (!renderer_ || !renderer_->saveScreenshot(director, path)) {
                found = "no screenshot could be written to " + path;
                return false;
            }
            // Calling an empty std::function throws, so the callback is optional only through this
            // test.
            if (onScreenshot)
                onScreenshot(path);
            return true;
        }
        case ScriptOp::Mark:
            // The checks for sounds, messages and URLs look back to this point. The content-error
            // count is not reset here.
            driver_.clearEffects();
            sent_.clear();
            opened_.clear();
            return true;
        case ScriptOp::ExpectScene: {
            std::string name = screenClassName(director.targetScene());
            found = "scene " + (name.empty() ? std::string("none") : name);
            return name == cmd.text;
        }
        case ScriptOp::ExpectVisible:
        case ScriptOp::ExpectHidden:
        case ScriptOp::ExpectAbsent: {
            engine::Node* node = findTarget(cmd.target);
            if (!node) {
                found = "no node " + cmd.target.text;
                // A missing node satisfies only the absent check; expecting it hidden fails,
                // because hidden means present but not shown.
                return cmd.op == ScriptOp::ExpectAbsent;
            }
            bool visible = engine::HeadlessDriver::isShown(node);
            found = cmd.target.text + (visible ? " visible" : " hidden");
            if (cmd.op == ScriptOp::ExpectAbsent)
                return false;
            return visible == (cmd.op == ScriptOp::ExpectVisible);
        }
        case ScriptOp::ExpectPicture: {
            engine::Node* node = findTarget(cmd.target);
            if (!node) {
                found = "no node " + cmd.target.text;
                return false;
            }
            std::string picture = pictureOf(node);
            found = "picture " + (picture.empty() ? std::string("none") : picture);
            return picture == cmd.text;
        }
        case ScriptOp::ExpectOpacity: {
            engine::Node* node = findTarget(cmd.target);
            if (!node) {
                found = "no node " + cmd.target.text;
                return false;
            }
            found = "opacity " + std::to_string(node->opacity());
            return node->opacity() == cmd.number;
        }
        case ScriptOp::ExpectPlayed:
        case ScriptOp::ExpectNotPlayed: {
            bool was = driver_.wasPlayed(cmd.text);
            found = "played " + joinList(driver_.effectsPlayed());
            return was == (cmd.op == ScriptOp::ExpectPlayed);
        }
        case ScriptOp::ExpectSent:
        case ScriptOp::ExpectNotSent: {
            bool was = contains(sent_, cmd.text);
            found = "sent " + joinList(sent_);
            return was == (cmd.op == ScriptOp::ExpectSent);
        }
        case ScriptOp::ExpectOpened:
            found = "opened " + joinList(opened_);
            return contains(opened_, cmd.text);
        case ScriptOp::ExpectStored: {
            engine::Value stored = engine::HeadlessDriver::stored(cmd.key);
            if (stored.isNull()) {
                found = "no value under " + cmd.key;
                return false;
            }
            // Values are compared as text, in the same form ScriptWriter::valueText() writes them,
            // so a stored 5 matches "5" and a stored boolean matches "true" or "false".
            std::string text = stored.isBool()  ? (stored.asBool() ? "true" : "false")
                               : stored.isInt() ? std::to_string(stored.asInt())
                                                : stored.asString();
            found = cmd.key + " = " + text;
            return text == cmd.text;
        }
        case ScriptOp::ExpectClean: {
            std::size_t errors = engine::contentErrorCount();
            found = std::to_string(errors) + " content error(s)";
            return errors == 0;
        }
    }
    // Each case above returns, so this line only gives the function an answer for a value outside
    // the enum.
    return false;
}

}  // namespace host
