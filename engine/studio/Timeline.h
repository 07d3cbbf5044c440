// A scene file's timeline: keyed properties of named nodes over frames, played by clip name.
//
// A timeline is an action: run it on the node the file was loaded for (`node->runAction(tl)`),
// and its tracks address nodes by paths of names below that node, nested files included. It
// never finishes by itself, so it stays on the node until `stopAllActions` (or `stopAction`)
// removes it; the action manager holds it meanwhile, so keep a RefPtr if you call it after the
// node may have stopped it. Several timelines may run on one node.
//
// Time: frame f lies f / fps seconds into the timeline (fps from the file, 60 by default), and
// the playhead moves with the director's clock, so at 30 game frames a second a 60 fps
// timeline moves two frames per game frame. Values are taken at whole frames.
//
// Playing: nothing moves until a play or goto call. Playing once starts at the first frame,
// ends on the last frame (showing it) and then calls the last-frame callback. Looping shows
// the last frame for one frame's time and goes on at the first, so one pass of frames a..b lasts
// b - a + 1 frames. A goto-and-pause shows that frame's values at once.
//
// Writing values: a track writes its node's property when the playhead enters a new key, and
// on every frame between two keys of a property that blends (position, scale, rotation,
// opacity). Visible, picture and z change only at their keys. So a value the game sets between
// keys stays until the timeline reaches the next key. Every play or goto writes all tracks.
//
// Calls made before the timeline runs on a node take effect when it starts running.
// Main thread only, like every action.
#pragma once

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "engine/action/Action.h"
#include "engine/studio/SceneDefinition.h"

namespace engine {

class Timeline : public Action {
public:
    // A timeline over `def`, labelled `fileName` in messages. A null `def` gives a timeline
    // with no clips and no tracks (every clip is then missing).
    static Timeline* create(std::shared_ptr<const TimelineDef> def, const std::string& fileName);
    Timeline(std::shared_ptr<const TimelineDef> def, const std::string& fileName);

    // Plays the clip `name` from its first frame, once or looped. A clip the file does not
    // have is a content error ("clip") and changes nothing.
    void play(const std::string& name, bool loop);
    // Plays frames `start` to `end` (both included), once or looped. A range that is not
    // 0 <= start <= end logs a line and changes nothing.
    void playFrames(int start, int end, bool loop);
    // Shows `frame` and holds it; resume() plays on from there.
    void gotoFrameAndPause(int frame);
    // Plays from `frame` to the timeline's last frame, looped (back to `frame`) or once.
    void gotoFrameAndPlay(int frame, bool loop = true);
    // Holds the playhead where it is / lets a held playhead go on. resume() plays on within
    // the last range, or to the timeline's last frame from a frame past that range.
    void pause();
    void resume();

    bool isPlaying() const { return playing_; }
    bool isLooping() const { return loop_; }
    // The frame shown now.
    int currentFrame() const { return frame_; }
    // The range being played (or last played).
    int startFrame() const { return start_; }
    int endFrame() const { return end_; }
    // The timeline's last frame, and its frames per second.
    int duration() const { return def_->duration; }
    float fps() const { return def_->fps; }
    bool hasClip(const std::string& name) const { return def_->clips.count(name) != 0; }
    const std::string& fileName() const { return fileName_; }

    // Called each time a play-once range reaches its last frame, after that frame is shown.
    // It may play again, stop the node's actions or remove the node.
    void setLastFrameCallback(std::function<void()> callback) { lastFrame_ = std::move(callback); }

    void startWithTarget(Node* target) override;
    void step(float dt) override;
    bool isDone() const override { return false; }
    Timeline* clone() const override;

private:
    struct TrackState {
        int key = -1;  // the key whose stretch was last written; -1 forces a write
        bool missingReported = false;
    };

    void begin(int start, int end, int frame, bool loop);
    void show(int frame, bool force);
    void writeTrack(const TrackDef& track, TrackState& state, int frame, bool force);
    Node* trackNode(const TrackDef& track, TrackState& state);

    std::shared_ptr<const TimelineDef> def_;
    std::string fileName_;
    std::vector<TrackState> tracks_;
    double position_ = 0;  // playhead in frames, with the fraction the clock has added
    int frame_ = 0;
    int start_ = 0, end_ = 0;
    bool loop_ = false;
    bool playing_ = false;
    bool held_ = false;       // paused, so resume() may go on
    bool unwritten_ = false;  // a play or goto waits for the timeline to run on a node
    std::function<void()> lastFrame_;
};

}  // namespace engine
