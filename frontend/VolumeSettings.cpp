/*
 * Keeps every volume in the engine's settings and treats the stored value as the only state: a
 * raise or lower reads it, adds or subtracts the step and stores the cleaned result. Master and
 * interface effects reach the game through the sound manager, the mix groups through the audio
 * system's mix; if the receiver does not exist, the value is still stored. Every write ends by
 * refreshing the labels, which read the settings again.
 */
#include "frontend/VolumeSettings.h"

#include <algorithm>
#include <cmath>

#include "frontend/MainMenu_Manager.h"
#include "frontend/SoundManager.h"
#include "platform/audio/AudioSystem.h"
#include "platform/core/Codecs.h"
#include "platform/core/Engine.h"
#include "platform/core/Log.h"
#include "progress/SavedKeys.h"

namespace heist {

namespace {
// Rounds to the nearest whole number instead of truncating, so a product just under it does not
// show one percent low.
std::string percent(float v) {
    return std::to_string(static_cast<int>(std::lround(v * 100.f))) + "%";
}
// Clamped, and kept to whole percent so repeated steps do not drift off the grid.
float clean(float v) {
    // The finite check comes first because NaN would pass through clamp; NaN and both infinities
    // become full volume. For example 1.05 gives 1, and 0.504 gives 50.4, then 50, then 0.5, so a
    // step under half a percent changes nothing.
    return std::round(std::clamp(std::isfinite(v) ? v : 1.f, 0.f, 1.f) * 100.f) / 100.f;
}
std::string_view keyOf(AudioGroup g) {
    switch (g) {
        case AudioGroup::Music:
            return keys::MusicVol;
        case AudioGroup::Effects:
            return keys::EffectsVol;
        case AudioGroup::Voice:
            return keys::VoiceVol;
        case AudioGroup::Ambience:
            return keys::AmbienceVol;
    }
    // Reached only by a value outside the enumerators; the switch has no default, so compilers can
    // warn when a new group lacks a key.
    return keys::EffectsVol;
}
// The order must match groupLabels in refreshLabels, which pairs the two arrays by index.
constexpr AudioGroup kGroups[] = {AudioGroup::Music, AudioGroup::Effects, AudioGroup::Voice,
                                  AudioGroup::Ambience};
}  // namespace

float VolumeSettings::storedGroup(AudioGroup g) {
    return engine().settings().getFloat(keyOf(g), 1.f);
}

bool VolumeSettings::groupNamed(const std::string& name, AudioGroup& out) {
    // On failure `out` stays unwritten, so callers must test the result before using it.
    for (const auto& [n, g] : EnumNames<AudioGroup>::names())
        if (n == name) {
            out = g;
            return true;
        }
    Log::error("VolumeSettings on " + object().path() + ": no sound group '" + name +
               "' (music, effects, voice, ambience)");
    return false;
}

void VolumeSettings::raiseGroupVolume(const std::string& group) {
    if (AudioGroup g; groupNamed(group, g)) setGroupVolume(g, storedGroup(g) + step);
}

void VolumeSettings::lowerGroupVolume(const std::string& group) {
    if (AudioGroup g; groupNamed(group, g)) setGroupVolume(g, storedGroup(g) - step);
}

void VolumeSettings::setGroupVolume(AudioGroup g, float v) {
    const float c = clean(v);
    engine().settings().setFloat(keyOf(g), c);
    // The mix gets the cleaned value, the same one that was stored.
    if (AudioSystem* a = AudioSystem::of(engine())) a->mix().setGroupVolume(g, c);
    refreshLabels();
}

float VolumeSettings::stored(bool master) {
    return engine().settings().getFloat(master ? keys::Vol : keys::SFXVol, 1.f);
}

void VolumeSettings::store(bool master, float v) {
    engine().settings().setFloat(master ? keys::Vol : keys::SFXVol, clean(v));
    if (SoundManager* sound = SoundManager::_SoundManager.get()) {
        // With the menu's sound switch off the new master volume waits for the switch: it
        // must not make the game audible behind an "off" icon.
        const MainMenu_Manager* menu = MainMenu_Manager::mmsh.get();
        // Neither call is passed a volume, so the setting has to be written before this point.
        // Interface effects ignore the menu's switch; without a menu the switch counts as on.
        if (!master)
            sound->sfxVolume();
        else if (!menu || menu->soundIsOn())
            sound->changeVolume();
    }
    refreshLabels();
}

void VolumeSettings::setVolume(float v) {
    store(true, v);
}
void VolumeSettings::setSfxVolume(float v) {
    store(false, v);
}

void VolumeSettings::applyStored() {
    if (SoundManager* sound = SoundManager::_SoundManager.get()) {
        sound->changeVolume();
        sound->sfxVolume();
    }
    // A group with no stored value goes to the mix at 1, the default storedGroup supplies.
    if (AudioSystem* a = AudioSystem::of(engine()))
        for (AudioGroup g : kGroups) a->mix().setGroupVolume(g, storedGroup(g));
}

void VolumeSettings::refreshLabels() {
    if (TextLabel* l = volumeLabel.get()) l->setText(percent(stored(true)));
    if (TextLabel* l = sfxVolumeLabel.get()) l->setText(percent(stored(false)));
    const Ref<TextLabel>* groupLabels[] = {&musicLabel, &effectsLabel, &voiceLabel, &ambienceLabel};
    for (std::size_t i = 0; i < 4; ++i)
        if (TextLabel* l = groupLabels[i]->get()) l->setText(percent(storedGroup(kGroups[i])));
}

void VolumeSettings::onEnable() {
    // The settings may have changed while this component was disabled.
    refreshLabels();
}

void VolumeSettings::onFirstFrame() {
    if (applyOnStart) applyStored();
}

void VolumeSettings::reflect(TypeBuilder<VolumeSettings>& t) {
    using V = VolumeSettings;
    t.field("volumeLabel", &V::volumeLabel)
        .field("sfxVolumeLabel", &V::sfxVolumeLabel)
        .field("musicLabel", &V::musicLabel)
        .field("effectsLabel", &V::effectsLabel)
        .field("voiceLabel", &V::voiceLabel)
        .field("ambienceLabel", &V::ambienceLabel)
        .field("step", &V::step)
        .range(0, 1)
        .field("applyOnStart", &V::applyOnStart)
        .op("raiseVolume", &V::raiseVolume)
        .op("lowerVolume", &V::lowerVolume)
        .op("raiseSfxVolume", &V::raiseSfxVolume)
        .op("lowerSfxVolume", &V::lowerSfxVolume)
        .op("setVolume", &V::setVolume)
        .op("setSfxVolume", &V::setSfxVolume)
        .op("raiseGroupVolume", &V::raiseGroupVolume)
        .op("lowerGroupVolume", &V::lowerGroupVolume)
        .op("applyStored", &V::applyStored);
}

}  // namespace heist
