#include "platform/input/Cursor.h"

#include <SDL.h>

namespace heist {

namespace {
bool gLocked = false;
}

void setCursorLocked(bool locked) {
    gLocked = locked;
    // Only a running video subsystem has a cursor; headless the flag is all there is.
    if (SDL_WasInit(SDL_INIT_VIDEO)) SDL_SetRelativeMouseMode(locked ? SDL_TRUE : SDL_FALSE);
}

bool cursorLocked() {
    return gLocked;
}

}  // namespace heist
