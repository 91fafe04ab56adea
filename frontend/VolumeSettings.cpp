#include "frontend/VolumeSettings.h"

#include <algorithm>
#include <cmath>

#include "frontend/MainMenu_Manager.h"
#include "frontend/SoundManager.h"
#include "platform/core/Codecs.h"
#include "platform/core/Engine.h"
#include "progress/SavedKeys.h"

namespace heist {

namespace {
std::string percent(float v) {
    return std::to_string(static_cast<int>(std::lround(v * 100.f))) + "%";
}
}  // namespace

float VolumeSettings::stored(bool master) {
    return engine().settings().getFloat(master ? keys::Vol : keys::SFXVol, 1.f);
}

void VolumeSettings::store(bool master, float v) {
    // Clamped, and kept to whole percent so repeated steps do not drift off the grid.
    float clean = std::round(std::clamp(std::isfinite(v) ? v : 1.f, 0.f, 1.f) * 100.f) / 100.f;
    engine().settings().setFloat(master ? keys::Vol : keys::SFXVol, clean);
    if (SoundManager* sound = SoundManager::_SoundManager.get()) {
        // With the menu's sound switch off the new master volume waits for the switch: it
        // must not make the game audible behind an "off" icon.
        const MainMenu_Manager* menu = MainMenu_Manager::mmsh.get();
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
}

void VolumeSettings::refreshLabels() {
    if (TextLabel* l = volumeLabel.get()) l->setText(percent(stored(true)));
    if (TextLabel* l = sfxVolumeLabel.get()) l->setText(percent(stored(false)));
}

void VolumeSettings::onEnable() {
    refreshLabels();
}

void VolumeSettings::onFirstFrame() {
    if (applyOnStart) applyStored();
}

void VolumeSettings::reflect(TypeBuilder<VolumeSettings>& t) {
    using V = VolumeSettings;
    t.field("volumeLabel", &V::volumeLabel)
        .field("sfxVolumeLabel", &V::sfxVolumeLabel)
        .field("step", &V::step)
        .range(0, 1)
        .field("applyOnStart", &V::applyOnStart)
        .op("raiseVolume", &V::raiseVolume)
        .op("lowerVolume", &V::lowerVolume)
        .op("raiseSfxVolume", &V::raiseSfxVolume)
        .op("lowerSfxVolume", &V::lowerSfxVolume)
        .op("setVolume", &V::setVolume)
        .op("setSfxVolume", &V::setSfxVolume)
        .op("applyStored", &V::applyStored);
}

}  // namespace heist
