#pragma once
// A display object with a timeline, built from an authored symbol.
//
// Frames count from 1. A playing clip advances one frame per display frame and loops after its
// last frame; a clip off the display list does not advance. Entering a frame places the
// children of that frame at once (they exist right after a goto, in the same handler) and runs
// the frame's script: authored stops and the scripts that code registered for that frame.
// A new clip stays on frame 1 for its first display frame and runs frame 1's script then, so a
// stop registered in a constructor holds frame 1. A goto runs the target frame's script at once.
// An unknown label is traced and changes nothing.

#include <functional>
#include <map>
#include <memory>

#include "platform/display/display_object.h"
#include "platform/timeline/symbol.h"

namespace qv {

class MovieClip : public DisplayObject {
public:
    // Built from the library symbol of that name. A missing symbol makes an empty clip and
    // is traced (the asset test fails on it first).
    explicit MovieClip(const QString& symbolName);
    explicit MovieClip(std::shared_ptr<const Symbol> symbol);

    int currentFrame() const { return frame_; }
    int totalFrames() const { return symbol_ ? symbol_->frames : 1; }
    // Label of the nearest labelled frame at or before the current one ("" when none).
    QString currentLabel() const;
    // Label on this very frame only ("" when none).
    QString currentFrameLabel() const;
    bool isPlaying() const { return playing_; }
    const Symbol* symbol() const { return symbol_.get(); }
    int frameOfLabel(const QString& label) const;

    void play() {
        playing_ = true;
        frameWorkChanged();
    }
    void stop() { playing_ = false; }
    void gotoAndStop(int frame);
    void gotoAndStop(const QString& label);
    void gotoAndPlay(int frame);
    void gotoAndPlay(const QString& label);

    // Runs fn each time the playhead enters that frame. Several scripts per frame run in order.
    void addFrameScript(int frame, std::function<void()> fn);
    void addStop(int frame);

    void advanceFrame() override;
    void runFrameScripts() override;
    bool wantsFrame() const override;

private:
    void enterFrame(int frame);
    void syncChildren();
    void runScript();
    void applyKeys(DisplayObject& o, const ChildSpec& spec) const;
    int resolve(const QString& label) const;
    std::shared_ptr<const Symbol> symbol_;
    int frame_ = 1;
    bool playing_ = true;
    bool justEntered_ = true;
    bool scriptPending_ = true;
    std::multimap<int, std::function<void()>> scripts_;
};

// Makes the display object an authored child spec describes (used by MovieClip and the library).
std::shared_ptr<DisplayObject> makeChild(const ChildSpec& spec);

}  // namespace qv
