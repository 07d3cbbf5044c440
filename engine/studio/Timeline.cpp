// Timelines: the playhead on the director's clock, and writing keyed values to the nodes.
#include "engine/studio/Timeline.h"

#include <algorithm>
#include <cmath>

#include "engine/base/ContentError.h"
#include "engine/base/Log.h"
#include "engine/scene/Node.h"
#include "engine/scene/Sprite.h"
#include "engine/studio/Button.h"

namespace engine {

namespace {

// Absorbs the rounding of adding float frame times to the playhead.
constexpr double kFrameEpsilon = 1e-4;

// Stands in for a null definition, so def_ is never null and the methods read it unchecked. All
// such timelines share the one empty object.
const std::shared_ptr<const TimelineDef>& emptyTimeline() {
    static const std::shared_ptr<const TimelineDef> empty = std::make_shared<TimelineDef>();
    return empty;
}

bool blends(TrackProperty property) {
    return property == TrackProperty::Position || property == TrackProperty::Scale ||
           property == TrackProperty::Rotation || property == TrackProperty::Opacity;
}

bool sameValue(const KeyDef& a, const KeyDef& b) {
    return a.value[0] == b.value[0] && a.value[1] == b.value[1];
}

}  // namespace

Timeline* Timeline::create(std::shared_ptr<const TimelineDef> def, const std::string& fileName) {
    return makeAutoreleased<Timeline>(std::move(def), fileName);
}

// tracks_ is sized from def_, not from the parameter, which has been moved from by then; this
// relies on def_ being declared before tracks_. Each state belongs to the track with the same
// index.
Timeline::Timeline(std::shared_ptr<const TimelineDef> def, const std::string& fileName)
    : def_(def ? std::move(def) : emptyTimeline()),
      fileName_(fileName),
      tracks_(def_->tracks.size()) {}

// The copy shares the definition but starts with a fresh playhead, no range and no last-frame
// callback.
Timeline* Timeline::clone() const {
    return create(def_, fileName_);
}

void Timeline::play(const std::string& name, bool loop) {
    auto it = def_->clips.find(name);
    if (it == def_->clips.end()) {
        reportContentError("clip", fileName_ + ": no clip \"" + name + "\"");
        return;
    }
    begin(it->second.start, it->second.end, it->second.start, loop);
}

void Timeline::playFrames(int start, int end, bool loop) {
    if (start < 0 || end < start) {
        logFormat("Timeline %s: cannot play frames %d to %d; nothing changes", fileName_.c_str(),
                  start, end);
        return;
    }
    begin(start, end, start, loop);
}

void Timeline::gotoFrameAndPause(int frame) {
    frame = std::max(frame, 0);
    position_ = frame;
    playing_ = false;
    held_ = true;
    show(frame, true);
}

void Timeline::gotoFrameAndPlay(int frame, bool loop) {
    frame = std::max(frame, 0);
    // The larger of the two keeps the range from running backwards: frame 80 in a timeline of
    // duration 60 plays 80 to 80.
    begin(frame, std::max(frame, def_->duration), frame, loop);
}

void Timeline::pause() {
    // Only a moving playhead can become held, so pausing after a play-once range has ended does
    // not let resume() start it again.
    if (playing_) {
        playing_ = false;
        held_ = true;
    }
}

void Timeline::resume() {
    if (!held_)
        return;
    held_ = false;
    // A goto may have left the playhead past the old range. With range 0 to 10, duration 60 and a
    // hold at frame 30, the range becomes 30 to 60; otherwise the next step would jump back to
    // frame 10 and end.
    if (frame_ > end_) {
        start_ = frame_;
        end_ = std::max(frame_, def_->duration);
    }
    playing_ = true;
}

void Timeline::begin(int start, int end, int frame, bool loop) {
    start_ = start;
    end_ = end;
    loop_ = loop;
    position_ = frame;
    playing_ = true;
    held_ = false;
    // Forced, because the frame number may equal the one already shown while the game has changed
    // the nodes since.
    show(frame, true);
}

void Timeline::startWithTarget(Node* target) {
    Action::startWithTarget(target);
    // The remembered keys describe what was written to an earlier target. Clearing them makes each
    // track write again on the new one and lets a missing node be reported anew.
    std::fill(tracks_.begin(), tracks_.end(), TrackState{});
    if (unwritten_)
        show(frame_, true);
}

void Timeline::step(float dt) {
    if (!playing_ || !target_)
        return;
    // The fraction is kept between steps, so no time is lost to rounding: at 60 fps a dt of 1/40 s
    // adds 1.5 frames each time.
    position_ += static_cast<double>(dt) * def_->fps;
    if (!loop_) {
        if (position_ + kFrameEpsilon >= end_) {
            position_ = end_;
            playing_ = false;
            show(end_, false);
            if (lastFrame_) {
                // The callback may release the last reference to this timeline.
                RefPtr<Timeline> keep(this);
                // Runs a copy, since the callback may itself call setLastFrameCallback() and
                // replace the function that is being executed.
                std::function<void()> callback = lastFrame_;
                callback();
            }
            return;
        }
    } else {
        // Both ends count, so frames 10 to 19 have a period of 10. Position 20.5 lies 10.5 into
        // the range and wraps to 10.5, which keeps the overshoot. The epsilon is added before fmod
        // and taken off after; max() stops that from giving a negative offset when the playhead
        // lands just short of the period.
        double period = end_ - start_ + 1;
        double into = position_ - start_;
        if (into + kFrameEpsilon >= period) {
            into = std::max(std::fmod(into + kFrameEpsilon, period) - kFrameEpsilon, 0.0);
            position_ = start_ + into;
        }
    }
    show(static_cast<int>(std::floor(position_ + kFrameEpsilon)), false);
}

void Timeline::show(int frame, bool force) {
    if (frame == frame_ && !force && !unwritten_)
        return;
    frame_ = frame;
    // Without a target only the frame number is kept; startWithTarget() writes it later. Of
    // several calls made before that, the last one counts.
    if (!target_) {
        unwritten_ = true;
        return;
    }
    unwritten_ = false;
    for (std::size_t i = 0; i < tracks_.size(); ++i)
        writeTrack(def_->tracks[i], tracks_[i], frame, force);
}

// Walks the path by name at each write instead of keeping a pointer, so a replaced node is picked
// up. An empty path means the target itself. A missing node is reported once per start, not at
// each write.
Node* Timeline::trackNode(const TrackDef& track, TrackState& state) {
    Node* node = target_;
    for (const std::string& name : track.path) {
        node = node->childByName(name);
        if (!node)
            break;
    }
    if (!node && !state.missingReported) {
        state.missingReported = true;
        reportContentError("child", fileName_ + ": the track node \"" + track.node +
                                        "\" is not below \"" + target_->name() + "\"");
    }
    return node;
}

void Timeline::writeTrack(const TrackDef& track, TrackState& state, int frame, bool force) {
    const std::vector<KeyDef>& keys = track.keys;
    // Finds the last key at or before the frame: with keys at 0, 10 and 20, frame 10 gives k = 1
    // and frame 15 does too. A frame ahead of the first key uses the first key. The keys must be
    // sorted by frame, and there must be at least one.
    auto after = std::upper_bound(keys.begin(), keys.end(), frame,
                                  [](int f, const KeyDef& key) { return f < key.frame; });
    std::size_t k = after == keys.begin() ? 0 : static_cast<std::size_t>(after - keys.begin()) - 1;
    const KeyDef& from = keys[k];
    const KeyDef* to = nullptr;
    // Exactly on a key, after the last key or between equal values there is nothing to blend, so
    // `to` stays null and the key's own value is used.
    if (blends(track.property) && k + 1 < keys.size() && frame > from.frame &&
        !sameValue(from, keys[k + 1]))
        to = &keys[k + 1];
    if (!force && static_cast<int>(k) == state.key && !to)
        return;
    state.key = static_cast<int>(k);
    Node* node = trackNode(track, state);
    if (!node)
        return;

    float t = 0;
    if (to) {
        // From key 10 to key 20, frame 15 gives t = 0.5, so values 0 and 100 yield 50. The divisor
        // is above zero because upper_bound puts `to` on a later frame. Without a curve the blend
        // is linear.
        t = static_cast<float>(frame - from.frame) / static_cast<float>(to->frame - from.frame);
        if (from.curve)
            t = from.curve(t);
    }
    auto value = [&](int i) {
        return to ? from.value[i] + (to->value[i] - from.value[i]) * t : from.value[i];
    };
    switch (track.property) {
        case TrackProperty::Position:
            node->setPosition(value(0), value(1));
            break;
        case TrackProperty::Scale:
            node->setScale(value(0), value(1));
            break;
        case TrackProperty::Rotation:
            node->setRotation(value(0));
            break;
        case TrackProperty::Opacity:
            // Rounded and clamped before narrowing, since a curve may overshoot: 270 becomes 255
            // instead of wrapping round to 14.
            node->setOpacity(
                static_cast<std::uint8_t>(std::clamp(std::lround(value(0)), 0L, 255L)));
            break;
        case TrackProperty::Visible:
            node->setVisible(from.flag);
            break;
        case TrackProperty::Z:
            node->setLocalZOrder(static_cast<int>(from.value[0]));
            break;
        case TrackProperty::Picture:
            if (auto* button = dynamic_cast<Button*>(node)) {
                if (button->normalPicture() != from.picture)
                    button->loadTextureNormal(from.picture);
            } else if (auto* sprite = dynamic_cast<Sprite*>(node)) {
                // An equal name is not enough to skip the load: a sprite that has the name but no
                // texture gets another attempt.
                if (sprite->pictureName() != from.picture || !sprite->texture())
                    sprite->setTexture(from.picture);
            }
            break;
    }
}

}  // namespace engine
