/*
 * Registers the sound source and reverb zone types by name and puts the audio service on an
 * engine.
 */
#include "platform/audio/AudioComponents.h"

#include "platform/audio/AudioSystem.h"
#include "platform/audio/ReverbZone.h"
#include "platform/audio/SoundSource.h"
#include "platform/core/Engine.h"

namespace heist {

void registerAudioComponents() {
    TypeRegistry::global().add<SoundSource>("SoundSource");
    TypeRegistry::global().add<ReverbZone>("ReverbZone");
}

void installAudio(Engine& engine) {
    // A repeated call keeps the existing service with its output and mix.
    if (!engine.service<AudioSystem>())
        engine.addService<AudioSystem>(std::make_unique<AudioSystem>(engine));
}

}  // namespace heist
