// Timelines: playhead, frame scripts and the children each frame places.
#include "platform/timeline/movie_clip.h"

#include <algorithm>

#include "platform/app/trace.h"
#include "platform/runtime.h"
#include "platform/timeline/library.h"

namespace qv {

// Moves a playhead over an authored symbol, keeps the children that the current frame calls for,
// and runs that frame's stops and scripts. Each move goes through enterFrame, which places
// children and marks the script as pending; a goto then runs it at once, while an ordinary advance
// leaves it to runFrameScripts. Timeline children are tied to their specs by slot number, the
// index in the symbol's child list, which also fixes their layer order. applyKeys poses keyed
// children anew on each sync.
MovieClip::MovieClip(const QString& symbolName) : MovieClip(rt().library().symbol(symbolName)) {
    if (!symbol_) trace("missing symbol " + symbolName);
}

// Frame 1's children exist as soon as the constructor returns. Nested symbols are built the same
// way, which is why a symbol must not hold itself. A null symbol gives one frame and no authored
// children.
MovieClip::MovieClip(std::shared_ptr<const Symbol> symbol) : symbol_(std::move(symbol)) {
    if (symbol_) setBlocker(symbol_->blocker);
    syncChildren();
}

QString MovieClip::currentLabel() const {
    if (!symbol_) return {};
    QString best;
    int bestFrame = 0;
    for (const auto& [label, f] : symbol_->labels) {
        // Keeps the highest labelled frame not past the playhead: with labels at 1, 5 and 9, frame
        // 7 gives the label at 5.
        if (f <= frame_ && f > bestFrame) {
            best = label;
            bestFrame = f;
        }
    }
    return best;
}

QString MovieClip::currentFrameLabel() const {
    if (!symbol_) return {};
    for (const auto& [label, f] : symbol_->labels)
        if (f == frame_) return label;
    return {};
}

int MovieClip::frameOfLabel(const QString& label) const { return symbol_ ? symbol_->frameOfLabel(label) : -1; }

// Passes the negative result on after tracing it; the label gotos test for f > 0 and so leave the
// playhead and playing state alone.
int MovieClip::resolve(const QString& label) const {
    const int f = frameOfLabel(label);
    if (f < 0) trace("unknown frame label " + label + (symbol_ ? " in " + symbol_->name : QString()));
    return f;
}

// The playing state is set before the script runs, so a script on the target frame can still call
// play() and win. A goto to the current frame enters it again and reruns its scripts.
void MovieClip::gotoAndStop(int frame) {
    playing_ = false;
    enterFrame(frame);
    runScript();
}

void MovieClip::gotoAndPlay(int frame) {
    playing_ = true;
    enterFrame(frame);
    runScript();
    // Needed again after enterFrame's own call, because the script has cleared the pending flag
    // and may have stopped the clip, which changes what wantsFrame answers.
    frameWorkChanged();
}

bool MovieClip::wantsFrame() const {
    // A one-frame clip that plays stands still.
    return justEntered_ || scriptPending_ || (playing_ && totalFrames() > 1) || DisplayObject::wantsFrame();
}

void MovieClip::gotoAndStop(const QString& label) {
    if (const int f = resolve(label); f > 0) gotoAndStop(f);
}

void MovieClip::gotoAndPlay(const QString& label) {
    if (const int f = resolve(label); f > 0) gotoAndPlay(f);
}

void MovieClip::addFrameScript(int frame, std::function<void()> fn) { scripts_.emplace(frame, std::move(fn)); }

void MovieClip::addStop(int frame) {
    // The script belongs to this clip and dies with it.
    addFrameScript(frame, [this] { stop(); });
}

void MovieClip::enterFrame(int frame) {
    // Frames outside the timeline land on its nearest end: 99 in a 10-frame clip becomes 10.
    // std::clamp needs a total of at least 1.
    frame_ = std::clamp(frame, 1, totalFrames());
    // Once a goto has moved a new clip, the next advance must not be spent on the first-frame
    // hold.
    justEntered_ = false;
    scriptPending_ = true;
    syncChildren();
    frameWorkChanged();
}

void MovieClip::advanceFrame() {
    // The first advance only ends the hold, so a new playing 3-frame clip shows 1, 2, 3, 1 over
    // its first four advances.
    if (justEntered_) {
        justEntered_ = false;
        return;
    }
    if (!playing_) return;
    const int next = frame_ >= totalFrames() ? 1 : frame_ + 1;
    if (next == frame_) return;  // a one-frame clip stands still
    enterFrame(next);
}

void MovieClip::runFrameScripts() {
    // A goto has already cleared the flag, so its script does not run a second time in the same
    // pass.
    if (scriptPending_) runScript();
}

void MovieClip::runScript() {
    scriptPending_ = false;
    const int f = frame_;
    // Authored stops come first, so a script registered on the same frame can start the clip
    // again.
    if (symbol_ && symbol_->stops.count(f)) playing_ = false;
    // Copy: a script may register more scripts or remove this clip (a removed clip lives on
    // until the end of the pass, so the remaining scripts of this frame can still run safely).
    std::vector<std::function<void()>> fns;
    // A multimap keeps equal keys in insertion order, so scripts run in the order they were
    // registered.
    for (auto [it, end] = scripts_.equal_range(f); it != end; ++it) fns.push_back(it->second);
    for (auto& fn : fns) {
        fn();
        if (frame_ != f) break;  // the script jumped elsewhere; that frame's script has run
    }
}

void MovieClip::applyKeys(DisplayObject& o, const ChildSpec& spec) const {
    // A child without keys is left as code has set it. One with keys gets position, scale,
    // rotation and alpha rewritten on each sync, replacing changes made by code.
    if (spec.keys.empty()) return;
    const Keyframe* before = nullptr;
    const Keyframe* after = nullptr;
    for (const auto& k : spec.keys) {
        if (k.frame <= frame_) before = &k;
        if (k.frame >= frame_ && !after) after = &k;
    }
    // Before the first key or after the last, both ends become the same key, so its values are
    // held and t is 0.
    if (!before) before = after;
    if (!after) after = before;
    const double t =
        after->frame == before->frame ? 0.0 : double(frame_ - before->frame) / double(after->frame - before->frame);
    // With x 10 at frame 1 and 30 at frame 5, frame 2 has t 0.25 and gives 15. If only one key
    // sets the property, that value holds between them; if neither does, the spec's value is used.
    auto mix = [t](std::optional<double> a, std::optional<double> b, double fallback) {
        const double av = a.value_or(b.value_or(fallback));
        const double bv = b.value_or(av);
        return av + (bv - av) * t;
    };
    o.setX(mix(before->x, after->x, spec.x));
    o.setY(mix(before->y, after->y, spec.y));
    o.setScaleX(mix(before->scaleX, after->scaleX, spec.scaleX));
    o.setScaleY(mix(before->scaleY, after->scaleY, spec.scaleY));
    o.setRotation(mix(before->rotation, after->rotation, spec.rotation));
    o.setRotationY(mix(before->rotationY, after->rotationY, spec.rotationY));
    o.setAlpha(mix(before->alpha, after->alpha, spec.alpha));
    // Visibility does not blend: the last key at or before the playhead that sets it wins.
    std::optional<bool> vis;
    for (const auto& k : spec.keys)
        if (k.frame <= frame_ && k.visible) vis = k.visible;
    // Only later keys set it, so the authored value returns, as when a clip loops to a frame
    // before its first hiding key. If no key sets it, code keeps control.
    if (!vis) {
        for (const auto& k : spec.keys)
            if (k.visible) {
                vis = spec.visible;
                break;
            }
    }
    if (vis) o.setVisible(*vis);
}

void MovieClip::syncChildren() {
    if (!symbol_) return;
    const int n = static_cast<int>(symbol_->children.size());
    bool masks = false;
    for (int i = 0; i < n; ++i) {
        const ChildSpec& spec = symbol_->children[static_cast<std::size_t>(i)];
        // An end of 0 or less means the child stays to the last frame.
        const int to = spec.to > 0 ? spec.to : totalFrames();
        const bool wanted = frame_ >= spec.from && frame_ <= to;
        DisplayObject* existing = nullptr;
        for (const auto& c : children())
            if (c->timelineSlot() == i) existing = c.get();
        if (wanted && !existing) {
            auto obj = makeChild(spec);
            obj->setTimelineSlot(i);
            // Posed before it is added, so the child enters the list with this frame's values.
            applyKeys(*obj, spec);
            // Below later layers and below everything code added.
            int index = numChildren();
            for (int j = 0; j < numChildren(); ++j) {
                const int slot = childAt(j)->timelineSlot();
                // Negative slots mark children that code added. Placing slot 2 among slots 0, 3
                // and -1 gives index 1, just under slot 3.
                if (slot < 0 || slot > i) {
                    index = j;
                    break;
                }
            }
            addChildAt(obj, index);
            if (!spec.maskOf.isEmpty()) masks = true;
        } else if (!wanted && existing) {
            // The object is dropped, not hidden; coming back into range builds a new one from the
            // spec.
            removeChild(existing);
        } else if (existing) {
            applyKeys(*existing, spec);
        }
    }
    // Done after all layers are placed, because a mask may sit on a lower layer than its target,
    // which would not exist yet in the first loop.
    if (masks) {
        for (int i = 0; i < n; ++i) {
            const ChildSpec& spec = symbol_->children[static_cast<std::size_t>(i)];
            if (spec.maskOf.isEmpty()) continue;
            DisplayObject* maskObj = nullptr;
            for (const auto& c : children())
                if (c->timelineSlot() == i) maskObj = c.get();
            if (!maskObj) continue;
            if (DisplayObject* target = childByName(spec.maskOf)) target->setMask(maskObj->shared_from_this());
        }
    }
}

std::shared_ptr<DisplayObject> makeChild(const ChildSpec& spec) {
    std::shared_ptr<DisplayObject> obj;
    switch (spec.kind) {
    case ChildSpec::Kind::Symbol: obj = rt().library().instantiate(spec.symbol); break;
    case ChildSpec::Kind::Svg: obj = rt().library().makeSvg(spec.svg, spec.svgSize); break;
    case ChildSpec::Kind::Shape: obj = std::make_shared<ShapeGraphic>(spec.shape); break;
    case ChildSpec::Kind::Text: {
        auto tf = std::make_shared<TextField>(spec.textBox, spec.textFormat);
        tf->setInput(spec.textInput);
        tf->setPassword(spec.textPassword);
        tf->setEmailInput(spec.textEmail);
        tf->setRestrict(spec.textRestrict);
        tf->setMaxChars(spec.textMaxChars);
        if (spec.textHtml) tf->setHtmlText(spec.textValue);
        else tf->setText(spec.textValue);
        obj = tf;
        break;
    }
    case ChildSpec::Kind::Empty: obj = std::make_shared<Sprite>(); break;
    }
    // Callers use the result without a null test, so a plain Sprite stands in if no case made an
    // object.
    if (!obj) obj = std::make_shared<Sprite>();
    obj->setName(spec.name);
    obj->setPosition(spec.x, spec.y);
    obj->setScaleX(spec.scaleX);
    obj->setScaleY(spec.scaleY);
    obj->setRotation(spec.rotation);
    obj->setRotationY(spec.rotationY);
    obj->setAlpha(spec.alpha);
    obj->setVisible(spec.visible);
    // Only ever switched on: a nested MovieClip may have taken blocker from its own symbol, and
    // passing false would clear it.
    if (spec.blocker) obj->setBlocker(true);
    obj->setMouseEnabled(spec.mouseEnabled);
    if (spec.tint) obj->setColorTransform(ColorTransform::tint(*spec.tint, 1));
    return obj;
}

}  // namespace qv
