/*
 * Wraps the effects extension of OpenAL: one auxiliary slot with one reverb effect for the
 * listener's surroundings, and one low-pass filter for each source that has played positionally.
 * init has to succeed first; until then ok_ is false and setEnvironment and route return at once.
 * setEnvironment loads a preset into the effect and the effect into the slot, and records in
 * reverbOn_ whether there is a reverb. route reads that flag when it connects a source, so sources
 * routed earlier must be routed again after the room changes between dry and reverberant.
 */
#include "platform/audio_openal/OpenAlEffects.h"

#include <AL/al.h>
#include <AL/alc.h>
#include <AL/efx-presets.h>
#include <AL/efx.h>

#include <algorithm>

namespace heist {

namespace {

// Entry points of the extension, looked up once (they are the same for every context of
// OpenAL Soft).
struct Efx {
    LPALGENEFFECTS genEffects = nullptr;
    LPALDELETEEFFECTS deleteEffects = nullptr;
    LPALEFFECTI effecti = nullptr;
    LPALEFFECTF effectf = nullptr;
    LPALEFFECTFV effectfv = nullptr;
    LPALGENAUXILIARYEFFECTSLOTS genSlots = nullptr;
    LPALDELETEAUXILIARYEFFECTSLOTS deleteSlots = nullptr;
    LPALAUXILIARYEFFECTSLOTI sloti = nullptr;
    LPALAUXILIARYEFFECTSLOTF slotf = nullptr;
    LPALGENFILTERS genFilters = nullptr;
    LPALDELETEFILTERS deleteFilters = nullptr;
    LPALFILTERI filteri = nullptr;
    LPALFILTERF filterf = nullptr;
};

// One table shared by all OpenAlEffects objects. Its pointers stay null until an init loads them,
// which is why release tests those it uses.
Efx& efx() {
    static Efx e;
    return e;
}

template <class F>
bool load(F& fn, const char* name) {
    fn = reinterpret_cast<F>(alGetProcAddress(name));
    return fn != nullptr;
}

// The EFX preset macros expand to brace lists, which can initialise a returned struct but cannot
// stand alone as expressions; hence one return per case. The last return is reached only by a
// value outside the enum.
EFXEAXREVERBPROPERTIES presetOf(ReverbPreset p) {
    switch (p) {
        case ReverbPreset::Room:
            return EFX_REVERB_PRESET_ROOM;
        case ReverbPreset::SmallRoom:
            return EFX_REVERB_PRESET_LIVINGROOM;
        case ReverbPreset::Hall:
            return EFX_REVERB_PRESET_HALLWAY;
        case ReverbPreset::Warehouse:
            return EFX_REVERB_PRESET_HANGAR;
        case ReverbPreset::Vault:
            return EFX_REVERB_PRESET_STONEROOM;
        case ReverbPreset::Stairwell:
            return EFX_REVERB_PRESET_STONECORRIDOR;
        case ReverbPreset::Alley:
            return EFX_REVERB_PRESET_ALLEY;
        case ReverbPreset::Street:
            return EFX_REVERB_PRESET_CITY_STREETS;
    }
    return EFX_REVERB_PRESET_ROOM;
}

// How much a wall takes off: the whole sound a little, the highs a lot.
constexpr float kOccludedGain = 0.55f;
// Both factors are blended by occlusion in route. At 0 the sound passes unchanged; at 0.5 the
// overall gain is 1 - 0.45 * 0.5 = 0.775 and the high-frequency gain is 1 - 0.88 * 0.5 = 0.56; at
// 1 they are 0.55 and 0.12.
constexpr float kOccludedGainHF = 0.12f;

}  // namespace

bool OpenAlEffects::init(ALCdevice* device) {
    ok_ = false;
    if (!device || !alcIsExtensionPresent(device, "ALC_EXT_EFX")) return false;
    Efx& e = efx();
    // The chain stops at the first name that is not found, so later pointers may still be null;
    // nothing may be called through the table before the test below.
    bool all = load(e.genEffects, "alGenEffects") && load(e.deleteEffects, "alDeleteEffects") &&
               load(e.effecti, "alEffecti") && load(e.effectf, "alEffectf") &&
               load(e.effectfv, "alEffectfv") && load(e.genSlots, "alGenAuxiliaryEffectSlots") &&
               load(e.deleteSlots, "alDeleteAuxiliaryEffectSlots") &&
               load(e.sloti, "alAuxiliaryEffectSloti") && load(e.slotf, "alAuxiliaryEffectSlotf") &&
               load(e.genFilters, "alGenFilters") && load(e.deleteFilters, "alDeleteFilters") &&
               load(e.filteri, "alFilteri") && load(e.filterf, "alFilterf");
    if (!all) return false;
    // Clears any error left by earlier calls, so that the check below speaks only for the three
    // calls in between.
    alGetError();
    e.genSlots(1, &slot_);
    e.genEffects(1, &effect_);
    e.effecti(effect_, AL_EFFECT_TYPE, AL_EFFECT_EAXREVERB);
    if (alGetError() != AL_NO_ERROR) {
        release();
        return false;
    }
    ok_ = true;
    return true;
}

// Skips ids that are 0 and functions that were not loaded, so it can also undo an init that failed
// halfway, and a second call finds nothing left to delete.
void OpenAlEffects::release() {
    Efx& e = efx();
    if (e.deleteFilters)
        for (auto& [source, filter] : filters_) e.deleteFilters(1, &filter);
    filters_.clear();
    if (slot_ && e.deleteSlots) e.deleteSlots(1, &slot_);
    if (effect_ && e.deleteEffects) e.deleteEffects(1, &effect_);
    slot_ = effect_ = 0;
    ok_ = false;
}

void OpenAlEffects::setEnvironment(const AudioEnvironment& env) {
    if (!ok_) return;
    Efx& e = efx();
    // Recorded before the dry case returns, because route uses it to decide whether positional
    // sources send to the slot.
    reverbOn_ = env.reverb;
    if (!env.reverb) {
        e.sloti(slot_, AL_EFFECTSLOT_EFFECT, AL_EFFECT_NULL);
        return;
    }
    const EFXEAXREVERBPROPERTIES r = presetOf(env.preset);
    e.effectf(effect_, AL_EAXREVERB_DENSITY, r.flDensity);
    e.effectf(effect_, AL_EAXREVERB_DIFFUSION, r.flDiffusion);
    e.effectf(effect_, AL_EAXREVERB_GAIN, r.flGain);
    e.effectf(effect_, AL_EAXREVERB_GAINHF, r.flGainHF);
    e.effectf(effect_, AL_EAXREVERB_GAINLF, r.flGainLF);
    e.effectf(effect_, AL_EAXREVERB_DECAY_TIME, r.flDecayTime);
    e.effectf(effect_, AL_EAXREVERB_DECAY_HFRATIO, r.flDecayHFRatio);
    e.effectf(effect_, AL_EAXREVERB_DECAY_LFRATIO, r.flDecayLFRatio);
    e.effectf(effect_, AL_EAXREVERB_REFLECTIONS_GAIN, r.flReflectionsGain);
    e.effectf(effect_, AL_EAXREVERB_REFLECTIONS_DELAY, r.flReflectionsDelay);
    e.effectfv(effect_, AL_EAXREVERB_REFLECTIONS_PAN, r.flReflectionsPan);
    e.effectf(effect_, AL_EAXREVERB_LATE_REVERB_GAIN, r.flLateReverbGain);
    e.effectf(effect_, AL_EAXREVERB_LATE_REVERB_DELAY, r.flLateReverbDelay);
    e.effectfv(effect_, AL_EAXREVERB_LATE_REVERB_PAN, r.flLateReverbPan);
    e.effectf(effect_, AL_EAXREVERB_ECHO_TIME, r.flEchoTime);
    e.effectf(effect_, AL_EAXREVERB_ECHO_DEPTH, r.flEchoDepth);
    e.effectf(effect_, AL_EAXREVERB_MODULATION_TIME, r.flModulationTime);
    e.effectf(effect_, AL_EAXREVERB_MODULATION_DEPTH, r.flModulationDepth);
    e.effectf(effect_, AL_EAXREVERB_AIR_ABSORPTION_GAINHF, r.flAirAbsorptionGainHF);
    e.effectf(effect_, AL_EAXREVERB_HFREFERENCE, r.flHFReference);
    e.effectf(effect_, AL_EAXREVERB_LFREFERENCE, r.flLFReference);
    e.effectf(effect_, AL_EAXREVERB_ROOM_ROLLOFF_FACTOR, r.flRoomRolloffFactor);
    e.effecti(effect_, AL_EAXREVERB_DECAY_HFLIMIT, r.iDecayHFLimit);
    // The effect is copied into the slot when attached: attach after setting it.
    e.sloti(slot_, AL_EFFECTSLOT_EFFECT, static_cast<ALint>(effect_));
    // The wet level is the gain of the slot, so it scales the reverb for all sources at once and
    // leaves their direct sound alone.
    e.slotf(slot_, AL_EFFECTSLOT_GAIN, std::clamp(env.wet, 0.f, 1.f));
}

void OpenAlEffects::route(unsigned source, bool positional, float occlusion) {
    if (!ok_) return;
    Efx& e = efx();
    if (!positional) {
        // Sources are pooled by the output and keep their settings between voices. Without this
        // reset, music on a source that last played behind a wall would stay muffled and keep its
        // reverb send.
        alSourcei(source, AL_DIRECT_FILTER, AL_FILTER_NULL);
        alSource3i(source, AL_AUXILIARY_SEND_FILTER, AL_EFFECTSLOT_NULL, 0, AL_FILTER_NULL);
        return;
    }
    // A new entry starts at 0, which marks a filter still to be made. The filter then stays with
    // the source id until release, so reusing a source makes no second one.
    unsigned& filter = filters_[source];
    if (!filter) {
        e.genFilters(1, &filter);
        e.filteri(filter, AL_FILTER_TYPE, AL_FILTER_LOWPASS);
    }
    const float occ = std::clamp(occlusion, 0.f, 1.f);
    e.filterf(filter, AL_LOWPASS_GAIN, 1.f - (1.f - kOccludedGain) * occ);
    e.filterf(filter, AL_LOWPASS_GAINHF, 1.f - (1.f - kOccludedGainHF) * occ);
    // The filter's settings are copied into the source when attached: attach after each change.
    alSourcei(source, AL_DIRECT_FILTER, static_cast<ALint>(filter));
    // The send carries no filter of its own: occlusion muffles only the direct path, while the
    // room's reverb still gets the full sound. The 0 selects the first auxiliary send.
    alSource3i(source, AL_AUXILIARY_SEND_FILTER,
               reverbOn_ ? static_cast<ALint>(slot_) : AL_EFFECTSLOT_NULL, 0, AL_FILTER_NULL);
}

}  // namespace heist
