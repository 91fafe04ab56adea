/*
 * Gives scene wiring a single operation that loads the menu scene through the engine.
 */
#include "frontend/SceneLoad.h"

#include "platform/core/Engine.h"

namespace heist {

void SceneLoad::LoadScene() {
    engine().loadScene(kMenuScene);
}

void SceneLoad::reflect(TypeBuilder<SceneLoad>& t) {
    t.op("LoadScene", &SceneLoad::LoadScene);
}

}  // namespace heist
