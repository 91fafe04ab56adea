#include "platform/audio/AudioSystem.h"

#include <algorithm>
#include <sstream>

#include "platform/audio/SoundSource.h"
#include "platform/core/Engine.h"
#include "platform/core/Log.h"

namespace heist {

// ---- Silent output ----

int SilentAudioOutput::start(const SoundClip& clip, const VoiceParams& p) {
    Voice v{clip.length, p.pitch > 0 ? p.pitch : 1.f, 0.f, p.loop, true, false};
    for (std::size_t i = 0; i < voices_.size(); ++i)
        if (!voices_[i].live) {
            voices_[i] = v;
            return static_cast<int>(i);
        }
    voices_.push_back(v);
    return static_cast<int>(voices_.size() - 1);
}

void SilentAudioOutput::update(int voice, const VoiceParams& p) {
    if (voice >= 0 && voice < static_cast<int>(voices_.size())) {
        voices_[voice].pitch = p.pitch > 0 ? p.pitch : 1.f;
        voices_[voice].loop = p.loop;
    }
}

void SilentAudioOutput::stop(int voice) {
    if (voice >= 0 && voice < static_cast<int>(voices_.size())) voices_[voice].live = false;
}

void SilentAudioOutput::setPaused(int voice, bool paused) {
    if (voice >= 0 && voice < static_cast<int>(voices_.size())) voices_[voice].paused = paused;
}

bool SilentAudioOutput::playing(int voice) const {
    return voice >= 0 && voice < static_cast<int>(voices_.size()) && voices_[voice].live &&
           !voices_[voice].paused;
}

float SilentAudioOutput::position(int voice) const {
    return (voice >= 0 && voice < static_cast<int>(voices_.size())) ? voices_[voice].t : 0.f;
}

void SilentAudioOutput::advance(float dt) {
    for (auto& v : voices_) {
        if (!v.live || v.paused) continue;
        v.t += dt * v.pitch;
        if (v.t >= v.length) {
            if (v.loop && v.length > 0)
                v.t = std::fmod(v.t, v.length);
            else
                v.live = false;
        }
    }
}

// ---- Service ----

AudioSystem::AudioSystem(Engine& engine, std::unique_ptr<AudioOutput> output)
    : engine_(engine),
      output_(output ? std::move(output) : std::make_unique<SilentAudioOutput>()) {}

AudioSystem* AudioSystem::of(Engine& engine) {
    return engine.service<AudioSystem>();
}

void AudioSystem::setMasterVolume(float v) {
    master_ = std::clamp(v, 0.f, 1.f);
    std::ostringstream os;
    os << "master volume " << master_;
    Log::trace(os.str());
}

void AudioSystem::playClipAtPoint(const ClipRef& clip, const Vec3& position, float volume) {
    if (!clip) return;
    VoiceParams p;
    p.volume = std::clamp(volume, 0.f, 1.f);
    p.spatialBlend = 1;
    p.position = position;
    output_->start(*clip, p);
    std::ostringstream os;
    os << "plays '" << clip->name << "' at (" << position.x << ", " << position.y << ", "
       << position.z << ")";
    Log::trace(os.str());
}

void AudioSystem::track(SoundSource* source) {
    for (auto& r : tracked_)
        if (r.get() == source) return;
    tracked_.emplace_back(source);
}

void AudioSystem::endUpdate() {
    const Time& t = engine_.time();
    output_->advance(static_cast<float>(t.realTime - lastReal_));
    lastReal_ = t.realTime;
    std::erase_if(tracked_, [](const Ref<SoundSource>& r) {
        SoundSource* s = r.get();
        if (!s || s->voice() < 0) return true;
        s->refreshVoice();
        return false;
    });
    SceneObject* cam = engine_.mainCamera();
    if (cam)
        output_->setListener(cam->position(), cam->rotation(), master_);
    else
        output_->setListener(Vec3(0), identityQuat(), master_);
}

}  // namespace heist
