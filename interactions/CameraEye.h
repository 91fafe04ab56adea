#pragma once
// CameraEye: the sight volume of a security camera. The player walking in trips the alarm for
// good: the sight indicator turns from green to red, the guards that answer the alarm are woken
// (their holder object activated) and the alarm sound plays. Each later entry repeats the
// switches and plays the sound again from the start.
#include "platform/core/Codecs.h"
#include "platform/core/Ref.h"
#include "platform/core/ScriptComponent.h"

namespace heist {

class SoundSource;

class CameraEye : public ScriptComponent {
public:
    Ref<SceneObject> activeRedSight;
    Ref<SceneObject> DisableGreenSight;
    /// The object holding the guards that answer the alarm.
    Ref<SceneObject> spawnAI;
    /// The alarm: the sound source on the camera's own object, looked up on the first frame.
    Ref<SoundSource> myaudio;

    void onFirstFrame() override;
    void onTriggerEnter(SceneObject& other) override;
    static void reflect(TypeBuilder<CameraEye>& t);
};

}  // namespace heist
