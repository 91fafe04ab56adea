/*
 * When the player enters the trigger, swaps the sight objects, shows the spawnAI object and plays
 * the sound source found on the first frame.
 */
#include "interactions/CameraEye.h"

#include "frontend/FieldCheck.h"
#include "platform/audio/SoundSource.h"

namespace heist {

void CameraEye::onFirstFrame() {
    myaudio = Ref<SoundSource>(getComponent<SoundSource>());
    // Reported once at the start; the trigger then still switches the objects, without sound.
    if (!myaudio) reportSceneFault(*this, "the camera's object carries no SoundSource");
}

void CameraEye::onTriggerEnter(SceneObject& other) {
    // Other objects entering the trigger change nothing.
    if (!other.compareTag("Player")) return;
    setShown(activeRedSight, true, *this, "activeRedSight");
    setShown(DisableGreenSight, false, *this, "DisableGreenSight");
    setShown(spawnAI, true, *this, "spawnAI");
    if (SoundSource* s = myaudio.get()) s->play();  // from the start, also when playing
}

void CameraEye::reflect(TypeBuilder<CameraEye>& t) {
    t.field("activeRedSight", &CameraEye::activeRedSight)
        .field("DisableGreenSight", &CameraEye::DisableGreenSight)
        .field("spawnAI", &CameraEye::spawnAI);
}

}  // namespace heist
