/*
 * Advances the time of one clip and writes its pose to the bound object whenever evaluate() runs.
 * play() only picks the clip and resets the playing state; binding and writing wait for the next
 * evaluate(), which AnimationSystem calls while the component is in its list. A change of files
 * drops the binding, and evaluate() rebuilds it over the clips of all the files.
 */
#include "platform/anim/AnimationPlayer.h"

#include <algorithm>
#include <cmath>
#include <set>

#include "platform/anim/AnimLibrary.h"
#include "platform/anim/AnimationSystem.h"
#include "platform/core/Engine.h"
#include "platform/core/Log.h"
#include "platform/core/SceneObject.h"

namespace heist {

namespace {
const std::string kNoName;
}

// Does nothing more when the component has already been disabled, as slot_ is then below 0.
AnimationPlayer::~AnimationPlayer() {
    onDisable();
}

void AnimationPlayer::onEnable() {
    AnimationSystem::of(engine()).add(*this);
}

void AnimationPlayer::onFirstFrame() {
    if (!autoPlay.empty()) play(autoPlay);
}

void AnimationPlayer::onDisable() {
    if (slot_ < 0) return;
    // Looked up without adding it, unlike of(), so a stopping component does not create the
    // service. Clip and time are kept.
    if (auto* sys = engine().service<AnimationSystem>()) sys->remove(*this);
    slot_ = -1;
}

void AnimationPlayer::addClipFile(std::shared_ptr<const AnimFile> file) {
    if (!file) return;
    files_.push_back(std::move(file));
    binding_.unbind();
}

// Files are searched in the order they were added, so the first one holding a name hides the same
// name in later ones.
const AnimClip* AnimationPlayer::find(std::string_view name) const {
    for (const auto& f : files_)
        if (const AnimClip* c = f->clip(name)) return c;
    return nullptr;
}

const std::string& AnimationPlayer::currentClip() const {
    return clip_ ? clip_->name : kNoName;
}

// An unknown name leaves the current clip as it is. The set of given warnings is shared by all
// players and keyed by object path and clip name, so a call repeated every frame logs once.
bool AnimationPlayer::play(std::string_view clipName) {
    const AnimClip* c = find(clipName);
    if (!c) {
        static std::set<std::string> said;
        std::string key = object().path() + "\n" + std::string(clipName);
        if (said.insert(key).second)
            Log::warning("AnimationPlayer on " + object().path() + ": no clip '" +
                         std::string(clipName) + "' in its clip files");
        return false;
    }
    clip_ = c;
    // The index belongs to the binding, which may not exist yet, so evaluate() looks it up.
    clipIndex_ = -1;
    time_ = 0;
    playing_ = true;
    posePending_ = true;
    return true;
}

void AnimationPlayer::evaluate(float dt) {
    // play() followed at once by stop() still writes one pose, because posePending_ lets that
    // evaluation through.
    if (!clip_ || (!playing_ && !posePending_)) return;
    if (!binding_.bound()) {
        std::vector<const AnimClip*> all;
        for (const auto& f : files_) all.insert(all.end(), f->clips.begin(), f->clips.end());
        std::string source = files_.empty() ? std::string("AnimationPlayer") : files_.front()->path;
        binding_.bind(object(), all, source);
        clipIndex_ = -1;
    }
    if (clipIndex_ < 0) clipIndex_ = binding_.clipIndex(clip_);
    if (playing_) {
        // A speed of 2 with dt 0.1 adds 0.2 seconds; a negative, infinite or NaN speed adds
        // nothing.
        const float rate = std::isfinite(speed) ? std::max(speed, 0.f) : 0.f;
        time_ += static_cast<double>(std::max(dt, 0.f)) * rate;
    }
    binding_.applyClip(clipIndex_, clipTime(*clip_, time_, clip_->loop));
    posePending_ = false;
    // Checked after the pose is written, so the frame that reaches the end is still applied before
    // later calls return early.
    if (!clip_->loop && time_ >= clip_->length) playing_ = false;
}

void AnimationPlayer::reflect(TypeBuilder<AnimationPlayer>& t) {
    t.fieldWith("clips", "animation file[]",
                [](AnimationPlayer& p, const DataNode& n, LoadContext& ctx) {
                    // A single path counts as a list of one, and null as an empty list.
                    std::vector<const DataNode*> items;
                    if (n.isScalar())
                        items.push_back(&n);
                    else if (n.isSequence())
                        for (const DataNode& i : n.items) items.push_back(&i);
                    else if (!n.isNull()) {
                        ctx.error(n, "clips: expected a list of animation file paths");
                        return false;
                    }
                    p.clips.clear();
                    p.files_.clear();
                    p.binding_.unbind();
                    AnimLibrary& lib = AnimLibrary::global();
                    lib.setContentDir(ctx.contentDir());
                    bool ok = true;
                    // A bad item does not end the loop, so one load reports the faults of the
                    // whole list. A decoded path stays in clips even when its file fails, so clips
                    // can be longer than files_.
                    for (const DataNode* item : items) {
                        std::string path;
                        if (!detail::decodeString(*item, path, ctx)) {
                            ok = false;
                            continue;
                        }
                        p.clips.push_back(path);
                        const auto& e = lib.load(ctx.contentDir(), path);
                        for (const auto& f : e.faults) ctx.error(*item, f);
                        if (!e.file) {
                            ok = false;
                            continue;
                        }
                        if (e.file->clips.empty()) {
                            ctx.error(*item, path + " holds no clips");
                            ok = false;
                            continue;
                        }
                        p.files_.push_back(e.file);
                    }
                    return ok;
                })
        .field("speed", &AnimationPlayer::speed)
        .field("autoPlay", &AnimationPlayer::autoPlay)
        .op("Play", &AnimationPlayer::Play)
        .op("Stop", &AnimationPlayer::stop);
}

}  // namespace heist
