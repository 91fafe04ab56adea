/*
 * Plays voices through OpenAL on a real device, or on a loopback device whose mix is fetched with
 * render. start turns a clip into a cached buffer, takes a source from the pool or generates one,
 * and returns an id by which the other calls find the voice. Clips without a usable buffer run in
 * silent_, which keeps their time, so each voice has either a source or a silent id. advance has
 * to be called regularly: it moves the silent voices on and returns finished sources to the pool.
 * OpenAL acts on the current context, so the methods call makeCurrent before touching it.
 */
#include "platform/audio_openal/OpenAlOutput.h"

#include <AL/al.h>
#include <AL/alc.h>
#include <AL/alext.h>

#include <algorithm>
#include <cstdlib>

#include "platform/core/Log.h"

namespace heist {

namespace {
// OpenAL Soft prints its own backend failures to stderr; the game reports them once itself.
void quietLibraryLog() {
    // The last argument keeps a level already set in the environment. It has to run before the
    // first OpenAL call, since the library reads the variable when it initialises.
    setenv("ALSOFT_LOGLEVEL", "0", 0);
}
}  // namespace

std::unique_ptr<OpenAlOutput> OpenAlOutput::open(const char* deviceName, std::string& error) {
    quietLibraryLog();
    ALCdevice* dev = alcOpenDevice(deviceName);
    if (!dev) {
        error = deviceName ? std::string("sound device '") + deviceName + "' does not open"
                           : "no sound device opens";
        return nullptr;
    }
    ALCcontext* ctx = alcCreateContext(dev, nullptr);
    if (!ctx) {
        // No OpenAlOutput owns the device yet, so it must be closed by hand here; once the object
        // holds both handles, its destructor does that.
        alcCloseDevice(dev);
        error = "the sound device refuses a mixing context";
        return nullptr;
    }
    std::unique_ptr<OpenAlOutput> out(new OpenAlOutput());
    out->device_ = dev;
    out->context_ = ctx;
    // The distance model belongs to the context and the effects need a current one, so this comes
    // before both. The result of effects_.init is not needed: without the extension the output
    // works on, dry and unfiltered.
    out->makeCurrent();
    alDistanceModel(AL_INVERSE_DISTANCE_CLAMPED);
    out->effects_.init(dev);
    return out;
}

std::unique_ptr<OpenAlOutput> OpenAlOutput::openLoopback(int sampleRate, std::string& error) {
    quietLibraryLog();
    if (!alcIsExtensionPresent(nullptr, "ALC_SOFT_loopback")) {
        error = "this OpenAL has no loopback devices";
        return nullptr;
    }
    // Loopback functions belong to an extension and are looked up by name, with a null device
    // because none is open yet.
    auto openFn = reinterpret_cast<LPALCLOOPBACKOPENDEVICESOFT>(
        alcGetProcAddress(nullptr, "alcLoopbackOpenDeviceSOFT"));
    ALCdevice* dev = openFn ? openFn(nullptr) : nullptr;
    if (!dev) {
        error = "a loopback device does not open";
        return nullptr;
    }
    // Key and value pairs ended by a 0. They fix the format that render delivers, stereo floats at
    // the given rate, and turn HRTF off so that the mix is plain stereo.
    ALCint attrs[] = {ALC_FORMAT_CHANNELS_SOFT,
                      ALC_STEREO_SOFT,
                      ALC_FORMAT_TYPE_SOFT,
                      ALC_FLOAT_SOFT,
                      ALC_FREQUENCY,
                      sampleRate,
                      ALC_HRTF_SOFT,
                      ALC_FALSE,
                      0};
    ALCcontext* ctx = alcCreateContext(dev, attrs);
    if (!ctx) {
        alcCloseDevice(dev);
        error = "the loopback device refuses stereo float at " + std::to_string(sampleRate) + " Hz";
        return nullptr;
    }
    std::unique_ptr<OpenAlOutput> out(new OpenAlOutput());
    out->device_ = dev;
    out->context_ = ctx;
    out->loopback_ = true;
    out->makeCurrent();
    alDistanceModel(AL_INVERSE_DISTANCE_CLAMPED);
    out->effects_.init(dev);
    return out;
}

OpenAlOutput::~OpenAlOutput() {
    if (makeCurrent()) {
        effects_.release();
        for (auto& [id, v] : voices_)
            if (v.source) {
                // Sources go before buffers, because OpenAL refuses to delete a buffer that is
                // still attached to a source.
                alSourceStop(v.source);
                alDeleteSources(1, &v.source);
            }
        if (!freeSources_.empty())
            alDeleteSources(static_cast<ALsizei>(freeSources_.size()), freeSources_.data());
        for (auto& [path, b] : buffers_) {
            if (b.original) alDeleteBuffers(1, &b.original);
            // A mono clip uses one buffer under both names, and it must be deleted only once.
            if (b.mono && b.mono != b.original) alDeleteBuffers(1, &b.mono);
        }
    }
    // A context must not be current when it is destroyed, and it has to go before its device.
    // Another output sets its own context again through makeCurrent on its next call.
    alcMakeContextCurrent(nullptr);
    if (context_) alcDestroyContext(context_);
    if (device_) alcCloseDevice(device_);
}

bool OpenAlOutput::makeCurrent() const {
    // Tests may hold more than one output; each call works on its own context.
    if (!context_) return false;
    if (alcGetCurrentContext() != context_) alcMakeContextCurrent(context_);
    return true;
}

// Returns null for a clip without a path or one that gave no samples. The failure is cached as an
// entry whose original is 0, so a broken file is neither decoded nor reported again.
const OpenAlOutput::Buffer* OpenAlOutput::buffer(const SoundClip& clip) {
    if (clip.path.empty()) return nullptr;
    auto it = buffers_.find(clip.path);
    if (it == buffers_.end()) {
        Buffer b;
        PcmData pcm;
        std::string error;
        if (decodeClip(clip.path, pcm, error) && !pcm.samples.empty()) {
            auto upload = [](const PcmData& d) {
                ALuint id = 0;
                alGenBuffers(1, &id);
                // OpenAL copies the samples here, so the decoded data may be dropped once the
                // upload returns.
                alBufferData(
                    id, d.channels == 2 ? AL_FORMAT_STEREO16 : AL_FORMAT_MONO16, d.samples.data(),
                    static_cast<ALsizei>(d.samples.size() * sizeof(std::int16_t)), d.sampleRate);
                return id;
            };
            b.original = upload(pcm);
            // OpenAL positions only mono buffers, so a stereo clip gets a second, averaged buffer
            // for positional use, while flat voices keep the stereo one.
            b.mono = pcm.channels == 1 ? b.original : upload(pcm.toMono());
            b.seconds = pcm.seconds();
        } else {
            // Reported once per file; the clip then keeps time silently.
            Log::warning(error.empty() ? "sound " + clip.path + " is empty" : error);
        }
        it = buffers_.emplace(clip.path, b).first;
    }
    const Buffer& b = it->second;
    return b.original ? &b : nullptr;
}

// Used both at the start of a voice and for later updates. The relative flag, position and
// roll-off are written in both branches, because a pooled source still holds those of its previous
// voice.
void OpenAlOutput::apply(unsigned source, const VoiceParams& p, bool positional) {
    alSourcef(source, AL_GAIN, std::clamp(p.volume, 0.f, 1.f) * std::clamp(p.mixGain, 0.f, 1.f));
    effects_.route(source, positional, p.occlusion);
    // OpenAL needs a pitch above zero; 0 would mean "stand still", which a paused voice does.
    alSourcef(source, AL_PITCH, std::clamp(p.pitch, 0.01f, 8.f));
    alSourcei(source, AL_LOOPING, p.loop ? AL_TRUE : AL_FALSE);
    if (positional) {
        // With the inverse clamped model and a roll-off of 1 the gain is minD / distance: for 1
        // and 500 it is full up to 1, a quarter at 4, and stays at 0.002 beyond 500. The lower
        // bounds keep the reference above zero and the maximum from falling below it.
        float minD = std::max(p.minDistance, 0.01f);
        float maxD = std::max(p.maxDistance, minD);
        alSourcei(source, AL_SOURCE_RELATIVE, AL_FALSE);
        alSource3f(source, AL_POSITION, p.position.x, p.position.y, p.position.z);
        alSourcef(source, AL_REFERENCE_DISTANCE, minD);
        alSourcef(source, AL_MAX_DISTANCE, maxD);
        alSourcef(source, AL_ROLLOFF_FACTOR, 1);
    } else {
        // Pinned to the listener with no roll-off, so neither distance nor direction changes a
        // flat sound.
        alSourcei(source, AL_SOURCE_RELATIVE, AL_TRUE);
        alSource3f(source, AL_POSITION, 0, 0, 0);
        alSourcef(source, AL_ROLLOFF_FACTOR, 0);
    }
}

int OpenAlOutput::start(const SoundClip& clip, const VoiceParams& p) {
    if (!makeCurrent()) return -1;
    // The blend acts as a switch: 0.4 plays flat and 0.5 fully positional. The choice is stored in
    // the voice and holds for its life, because it also decides which buffer is attached.
    bool positional = p.spatialBlend >= 0.5f;
    const Buffer* b = buffer(clip);
    Voice v;
    v.positional = positional;
    v.occlusion = p.occlusion;
    if (!b) {
        v.silent = silent_.start(clip, p);
        if (v.silent < 0) return -1;
    } else {
        if (!freeSources_.empty()) {
            v.source = freeSources_.back();
            freeSources_.pop_back();
        } else if (liveSources() < kMaxSources) {
            alGetError();
            alGenSources(1, &v.source);
            if (alGetError() != AL_NO_ERROR) v.source = 0;
        }
        if (!v.source) return -1;
        alSourcei(v.source, AL_BUFFER, static_cast<ALint>(positional ? b->mono : b->original));
        // Set before playing, so that the first mixed samples already have the right gain, place
        // and filter.
        apply(v.source, p, positional);
        alSourcePlay(v.source);
    }
    // Ids count up and do not follow the reuse of sources, so an old id held by a caller finds no
    // voice instead of somebody else's.
    int id = nextId_++;
    voices_[id] = v;
    return id;
}

void OpenAlOutput::update(int voice, const VoiceParams& p) {
    auto it = voices_.find(voice);
    if (it == voices_.end()) return;
    it->second.occlusion = p.occlusion;
    if (it->second.source) {
        if (makeCurrent()) apply(it->second.source, p, it->second.positional);
    } else {
        silent_.update(it->second.silent, p);
    }
}

void OpenAlOutput::stop(int voice) {
    auto it = voices_.find(voice);
    if (it == voices_.end()) return;
    if (it->second.source) {
        if (makeCurrent()) {
            alSourceStop(it->second.source);
            // Detaches the buffer, so that a source waiting in the pool does not hold on to it.
            alSourcei(it->second.source, AL_BUFFER, 0);
        }
        freeSources_.push_back(it->second.source);
    } else {
        silent_.stop(it->second.silent);
    }
    voices_.erase(it);
}

void OpenAlOutput::setPaused(int voice, bool paused) {
    auto it = voices_.find(voice);
    if (it == voices_.end()) return;
    Voice& v = it->second;
    v.paused = paused;
    if (v.source) {
        if (!makeCurrent()) return;
        ALint state = 0;
        // The state is checked because alSourcePlay on a source that is playing or has finished
        // would start it from the beginning; only a paused one resumes where it was.
        alGetSourcei(v.source, AL_SOURCE_STATE, &state);
        if (paused && state == AL_PLAYING) alSourcePause(v.source);
        if (!paused && state == AL_PAUSED) alSourcePlay(v.source);
    } else {
        silent_.setPaused(v.silent, paused);
    }
}

bool OpenAlOutput::playing(int voice) const {
    auto it = voices_.find(voice);
    if (it == voices_.end()) return false;
    const Voice& v = it->second;
    if (!v.source) return silent_.playing(v.silent);
    if (v.paused || !makeCurrent()) return false;
    ALint state = 0;
    alGetSourcei(v.source, AL_SOURCE_STATE, &state);
    // False as soon as the source has run out, even before advance removes the voice.
    return state == AL_PLAYING;
}

float OpenAlOutput::position(int voice) const {
    auto it = voices_.find(voice);
    if (it == voices_.end()) return 0;
    const Voice& v = it->second;
    if (!v.source) return silent_.position(v.silent);
    if (!makeCurrent()) return 0;
    float t = 0;
    alGetSourcef(v.source, AL_SEC_OFFSET, &t);
    return t;
}

void OpenAlOutput::setListener(const Vec3& pos, const Quat& rot, float masterVolume) {
    if (!makeCurrent()) return;
    master_ = std::clamp(masterVolume, 0.f, 1.f);
    Vec3 at = rot * Vec3(0, 0, 1);
    Vec3 up = rot * Vec3(0, 1, 0);
    // OpenAL takes the forward vector followed by the up vector. Without rotation the listener
    // looks along +Z with +Y up.
    float orient[6] = {at.x, at.y, at.z, up.x, up.y, up.z};
    alListener3f(AL_POSITION, pos.x, pos.y, pos.z);
    alListenerfv(AL_ORIENTATION, orient);
    // master_ is stored even while suspended, so that setSuspended(false) can bring back the
    // latest volume.
    alListenerf(AL_GAIN, suspended_ ? 0.f : master_);
}

void OpenAlOutput::setEnvironment(const AudioEnvironment& env) {
    if (!makeCurrent()) return;
    // Has to come before the loop, since route connects sources according to the reverb state set
    // here.
    effects_.setEnvironment(env);
    // Sources take the slot when routed; re-route the positional ones at once.
    for (auto& [id, v] : voices_)
        if (v.source && v.positional) effects_.route(v.source, true, v.occlusion);
}

void OpenAlOutput::setSuspended(bool on) {
    suspended_ = on;
    // Only the listener's gain drops to 0; voices run on underneath and are heard further along
    // afterwards.
    if (makeCurrent()) alListenerf(AL_GAIN, suspended_ ? 0.f : master_);
}

void OpenAlOutput::advance(float realDelta) {
    // Moved on first, so that a silent voice ending in this step is removed by the loop below in
    // the same call.
    silent_.advance(realDelta);
    if (!makeCurrent()) return;
    // Finished one-shots give their source back to the pool (the id then reads "not playing").
    for (auto it = voices_.begin(); it != voices_.end();) {
        Voice& v = it->second;
        bool done = false;
        if (v.source) {
            ALint state = 0;
            alGetSourcei(v.source, AL_SOURCE_STATE, &state);
            // Paused sources report AL_PAUSED and looping ones do not run out, so neither is
            // collected here.
            done = state == AL_STOPPED;
            if (done) {
                alSourcei(v.source, AL_BUFFER, 0);
                freeSources_.push_back(v.source);
            }
        } else {
            done = !v.paused && !silent_.playing(v.silent);
            if (done) silent_.stop(v.silent);
        }
        it = done ? voices_.erase(it) : std::next(it);
    }
}

void OpenAlOutput::render(float* interleaved, int frames) {
    // Does nothing on a real device and then leaves the array untouched. The array needs two
    // floats per frame: 512 frames fill 1024.
    if (!loopback_ || !makeCurrent() || frames <= 0) return;
    static auto renderFn = reinterpret_cast<LPALCRENDERSAMPLESSOFT>(
        alcGetProcAddress(nullptr, "alcRenderSamplesSOFT"));
    if (renderFn) renderFn(device_, interleaved, frames);
}

// Counts the sources held by voices and those waiting in the pool; silent voices have none and do
// not count against the limit.
int OpenAlOutput::liveSources() const {
    int n = 0;
    for (const auto& [id, v] : voices_)
        if (v.source) ++n;
    return n + static_cast<int>(freeSources_.size());
}

// Does not return null: if no device opens, the reason is logged and a silent output takes its
// place, so callers need no separate case for a machine without sound.
std::unique_ptr<AudioOutput> makeAudioOutput(const char* deviceName) {
    std::string error;
    if (auto out = OpenAlOutput::open(deviceName, error)) return out;
    Log::warning(error + "; the game runs without sound");
    return std::make_unique<SilentAudioOutput>();
}

}  // namespace heist
