#pragma once
// SoundManager: the long-lived owner of the music and the interface sounds. Three sources on
// its own object (music, looping; interface effects; result jingles), five clips, one
// operation per sound. The first manager created registers in `_SoundManager` and is kept
// across scene loads; a later copy removes the object it sits on. Sounds inside the levels
// are not its business.
#include "platform/audio/SoundClip.h"
#include "platform/audio/SoundSource.h"
#include "platform/core/Ref.h"
#include "platform/core/Registry.h"
#include "platform/core/ScriptComponent.h"

namespace heist {

class SoundManager : public ScriptComponent {
public:
    ClipRef mainMenuSound;
    ClipRef gamePlaySound;
    ClipRef buttonClick;
    ClipRef levelFailed;
    ClipRef levelComplete;

    /// The live sound manager (null before it is created or once it is gone).
    static inline Ref<SoundManager> _SoundManager;

    void onCreate() override;

    /// Music: the menu clip, from the start.
    void playMainMenuSounds();
    /// As above, then music volume = `temp` (0..1; passed on as given).
    void playMainMenuSounds(float temp);
    /// Music: the gameplay clip, from the start.
    void playGameplaySounds();
    void playGameplaySounds(float temp);
    /// Effects: the click, from the start (a click during a click restarts it).
    void playButtonClickSound();
    void playLevelFailedSound();
    void playLevelCompleteSound();
    /// Effects volume = "SFXVol" (default 1).
    void sfxVolume();
    /// Listener master volume = "Vol" (default 1).
    void changeVolume();

    /// The sources (null on a copy that removed itself).
    SoundSource* musicSourceForTests() const { return musicSource.get(); }
    SoundSource* sfxSourceForTests() const { return sfxSource.get(); }
    SoundSource* jingleSourceForTests() const { return levelFail_CompleteSource.get(); }

    static void reflect(TypeBuilder<SoundManager>& t);

private:
    static void playOn(SoundSource* source, const ClipRef& clip);
    Ref<SoundSource> musicSource;
    Ref<SoundSource> sfxSource;
    Ref<SoundSource> levelFail_CompleteSource;
};

}  // namespace heist
