/*
 * Creates three sound sources on one surviving object and routes each play call to one of them
 * through playOn, which swaps the clip and starts it. Because a source holds one clip at a time, a
 * new sound replaces the previous one on the same source but leaves the other two playing. Volumes
 * are separate from playing: they change only when a volume method or a play overload with a
 * volume is called.
 */
#include "frontend/SoundManager.h"

#include "platform/audio/AudioSystem.h"
#include "platform/audio/SoundSource.h"
#include "platform/core/Engine.h"
#include "progress/SavedKeys.h"

namespace heist {

namespace {
// Turns off playing on creation because the source has no clip yet; playOn starts it later.
Ref<SoundSource> makeSource(SceneObject& on, bool loop) {
    auto* s = on.addComponent<SoundSource>();
    s->playOnCreate = false;
    s->loop = loop;
    return Ref<SoundSource>(s);
}
}  // namespace

void SoundManager::onCreate() {
    // The copy returns before any source is made, so its references stay null and play calls on it
    // do nothing.
    if (SoundManager* live = _SoundManager.get(); live && live != this) {
        // A copy in a scene loaded again: the first manager keeps playing.
        engine().destroy(&object());
        return;
    }
    _SoundManager = Ref<SoundManager>(this);
    engine().keepAcrossLoads(&object());
    musicSource = makeSource(object(), true);
    musicSource->group = AudioGroup::Music;
    sfxSource = makeSource(object(), false);
    levelFail_CompleteSource = makeSource(object(), false);
}

// The clip is set before play so that the new sound starts, not the one the source held before.
void SoundManager::playOn(SoundSource* source, const ClipRef& clip) {
    if (!source) return;
    source->setClip(clip);
    source->play();
}

void SoundManager::playMainMenuSounds() {
    playOn(musicSource.get(), mainMenuSound);
}

void SoundManager::playMainMenuSounds(float temp) {
    playMainMenuSounds();
    // The level stays on the source: after a call with 0.4, a later call without a volume sets
    // none of its own. The gameplay overload acts on the same source.
    if (auto* s = musicSource.get()) s->setVolume(temp);
}

void SoundManager::playGameplaySounds() {
    playOn(musicSource.get(), gamePlaySound);
}

void SoundManager::playGameplaySounds(float temp) {
    playGameplaySounds();
    if (auto* s = musicSource.get()) s->setVolume(temp);
}

void SoundManager::playButtonClickSound() {
    playOn(sfxSource.get(), buttonClick);
}
// Shares its source with the level-complete jingle, so whichever is asked for last replaces the
// other.
void SoundManager::playLevelFailedSound() {
    playOn(levelFail_CompleteSource.get(), levelFailed);
}
void SoundManager::playLevelCompleteSound() {
    playOn(levelFail_CompleteSource.get(), levelComplete);
}

// Reads the setting only when called, so a changed value takes effect at the next call. The music
// and jingle sources are not touched.
void SoundManager::sfxVolume() {
    if (auto* s = sfxSource.get()) s->setVolume(engine().settings().getFloat(keys::SFXVol, 1.f));
}

void SoundManager::changeVolume() {
    if (auto* a = AudioSystem::of(engine()))
        a->setMasterVolume(engine().settings().getFloat(keys::Vol, 1.f));
}

void SoundManager::reflect(TypeBuilder<SoundManager>& t) {
    using S = SoundManager;
    // The casts pick the overloads without a parameter; the versions taking a volume are not
    // registered as operations.
    t.field("mainMenuSound", &S::mainMenuSound)
        .field("gamePlaySound", &S::gamePlaySound)
        .field("buttonClick", &S::buttonClick)
        .field("levelFailed", &S::levelFailed)
        .field("levelComplete", &S::levelComplete)
        .op("playMainMenuSounds", static_cast<void (S::*)()>(&S::playMainMenuSounds))
        .op("playGameplaySounds", static_cast<void (S::*)()>(&S::playGameplaySounds))
        .op("playButtonClickSound", &S::playButtonClickSound)
        .op("playLevelFailedSound", &S::playLevelFailedSound)
        .op("playLevelCompleteSound", &S::playLevelCompleteSound)
        .op("sfxVolume", &S::sfxVolume)
        .op("changeVolume", &S::changeVolume);
}

}  // namespace heist
