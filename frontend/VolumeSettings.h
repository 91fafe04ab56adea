#pragma once
// VolumeSettings: the volume controls of the settings dialog. Each control writes its stored
// volume ("Vol" for the master volume, "SFXVol" for the interface effects; floats 0..1) and
// applies it at once through the sound manager (changeVolume, sfxVolume). While the main
// menu's sound switch is off a new master volume is stored only; the switch applies it when
// it turns the sound back on.
//
// The mix's groups have a control each too ("MusicVol", "EffectsVol", "VoiceVol",
// "AmbienceVol"; floats 0..1), applied to the audio service's mix.
//
// With `applyOnStart` the stored volumes are applied on the first frame, so a volume chosen in
// an earlier run holds from the start of the game (the splash scene carries one such control).
#include <string>

#include "platform/audio/AudioMix.h"
#include "platform/core/Ref.h"
#include "platform/core/Registry.h"
#include "platform/core/ScriptComponent.h"
#include "platform/ui/TextLabel.h"

namespace heist {

class VolumeSettings : public ScriptComponent {
public:
    /// Read-outs of the two volumes in whole percent ("70%"); optional.
    Ref<TextLabel> volumeLabel;
    Ref<TextLabel> sfxVolumeLabel;
    /// Read-outs of the mix groups; optional.
    Ref<TextLabel> musicLabel, effectsLabel, voiceLabel, ambienceLabel;
    /// Change per press of a raise or lower button (0..1).
    float step = 0.1f;
    bool applyOnStart = false;

    void onEnable() override;
    void onFirstFrame() override;

    void raiseVolume() { setVolume(stored(true) + step); }
    void lowerVolume() { setVolume(stored(true) - step); }
    void raiseSfxVolume() { setSfxVolume(stored(false) + step); }
    void lowerSfxVolume() { setSfxVolume(stored(false) - step); }
    /// Stores `v` (clamped to 0..1) as "Vol" and applies it.
    void setVolume(float v);
    /// Stores `v` (clamped to 0..1) as "SFXVol" and applies it.
    void setSfxVolume(float v);
    /// A group by its name ("music", "effects", "voice", "ambience"): one step up or down.
    void raiseGroupVolume(const std::string& group);
    void lowerGroupVolume(const std::string& group);
    /// Stores `v` (clamped to 0..1) as the group's volume and applies it to the mix.
    void setGroupVolume(AudioGroup g, float v);
    /// Applies every stored volume without changing it.
    void applyStored();

    static void reflect(TypeBuilder<VolumeSettings>& t);

private:
    float storedGroup(AudioGroup g);
    bool groupNamed(const std::string& name, AudioGroup& out);
    float stored(bool master);
    void store(bool master, float v);
    void refreshLabels();
};

}  // namespace heist
