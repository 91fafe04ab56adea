/*
 * Drives one main voice of the audio output from the fields of a sound source, and starts
 * one-shots beside it. Each start or update builds a VoiceParams snapshot from the current fields,
 * the mix gain of the group and the occlusion, and hands it to the output under the id in voice_.
 * That id is -1 when there is no voice, and the calls that act on a voice check it first. Changing
 * a field directly is heard only after refreshVoice, setVolume or a new play.
 */
#include "platform/audio/SoundSource.h"

#include <algorithm>
#include <sstream>

#include "platform/audio/AudioSystem.h"
#include "platform/core/Codecs.h"
#include "platform/core/Engine.h"
#include "platform/core/Log.h"

namespace heist {

AudioSystem* SoundSource::audio() const {
    return AudioSystem::of(engine());
}

namespace {
// Muting sends volume 0 and leaves the voice running, so unmuting picks the clip up further on.
// The clamp comes after scaling: volume 0.8 at scale 0.5 gives 0.4, and at scale 2 gives 1. The
// group's gain travels separately in mixGain.
VoiceParams paramsOf(const SoundSource& s, float volumeScale = 1) {
    VoiceParams p;
    p.volume = s.mute ? 0.f : std::clamp(s.volume * volumeScale, 0.f, 1.f);
    p.pitch = s.pitch;
    p.loop = s.loop;
    p.spatialBlend = s.spatialBlend;
    p.minDistance = s.minDistance;
    p.maxDistance = s.maxDistance;
    p.position = s.object().position();
    if (AudioSystem* a = AudioSystem::of(const_cast<Engine&>(s.engine())))
        p.mixGain = a->mix().gainOf(s.group);
    p.occlusion = s.occlusion();
    return p;
}
std::string describe(const SoundSource& s, const SoundClip& c, float volume) {
    std::ostringstream os;
    os << "plays '" << c.name << "' on " << s.object().path() << " (volume " << volume;
    if (s.loop) os << ", loop";
    os << ")";
    return os.str();
}
}  // namespace

void SoundSource::play() {
    AudioSystem* a = audio();
    if (!a || !clip || !running()) return;
    // The old voice has to be stopped before its id is overwritten, or nothing could reach it
    // again. A paused clip therefore starts over from its beginning.
    if (voice_ >= 0) a->output().stop(voice_);
    VoiceParams p = paramsOf(*this);
    voice_ = a->output().start(*clip, p);
    paused_ = false;
    a->track(this);
    Log::trace(describe(*this, *clip, p.volume));
    a->clipStarted(*this, *clip);
}

void SoundSource::stop() {
    AudioSystem* a = audio();
    if (a && voice_ >= 0) a->output().stop(voice_);
    voice_ = -1;
    paused_ = false;
}

void SoundSource::pause() {
    AudioSystem* a = audio();
    if (a && voice_ >= 0) {
        a->output().setPaused(voice_, true);
        paused_ = true;
    }
}

void SoundSource::playOneShot(const ClipRef& c, float volumeScale) {
    AudioSystem* a = audio();
    if (!a || !c || !running()) return;
    VoiceParams p = paramsOf(*this, volumeScale);
    // The id of a one-shot is not kept, so stop() and refreshVoice() cannot reach it; looping, it
    // would go on with no way for this source to end it.
    p.loop = false;
    a->output().start(*c, p);
    Log::trace("plays '" + c->name + "' once on " + object().path());
    a->clipStarted(*this, *c);
}

bool SoundSource::isPlaying() const {
    AudioSystem* a = audio();
    return a && voice_ >= 0 && !paused_ && a->output().playing(voice_);
}

float SoundSource::playbackTime() const {
    AudioSystem* a = audio();
    return (a && voice_ >= 0) ? a->output().position(voice_) : 0.f;
}

void SoundSource::setVolume(float v) {
    // Compared before the field is overwritten. The voice is updated in either case, but only a
    // real change on an audible voice is traced, so setting the same volume repeatedly does not
    // fill the log.
    bool changed = v != volume;
    volume = v;
    AudioSystem* a = audio();
    if (a && voice_ >= 0) {
        a->output().update(voice_, paramsOf(*this));
        if (changed && isPlaying()) {
            std::ostringstream os;
            os << "volume of " << object().path() << " = " << v;
            Log::trace(os.str());
        }
    }
}

void SoundSource::refreshVoice() {
    AudioSystem* a = audio();
    if (a && voice_ >= 0) a->output().update(voice_, paramsOf(*this));
}

void SoundSource::onEnable() {
    if (playOnCreate && clip) play();
}

void SoundSource::onDisable() {
    stop();
}

void SoundSource::onDestroy() {
    stop();
}

void SoundSource::reflect(TypeBuilder<SoundSource>& t) {
    t.field("clip", &SoundSource::clip)
        .field("volume", &SoundSource::volume)
        .range(0, 1)
        .field("pitch", &SoundSource::pitch)
        .range(0, 10)
        .field("loop", &SoundSource::loop)
        .field("playOnCreate", &SoundSource::playOnCreate)
        .field("mute", &SoundSource::mute)
        .field("spatialBlend", &SoundSource::spatialBlend)
        .range(0, 1)
        .field("group", &SoundSource::group)
        .field("occludable", &SoundSource::occludable)
        .field("minDistance", &SoundSource::minDistance)
        .range(0, 100000)
        .field("maxDistance", &SoundSource::maxDistance)
        .range(0, 100000)
        .op("Play", &SoundSource::play)
        .op("Stop", &SoundSource::stop);
}

}  // namespace heist
