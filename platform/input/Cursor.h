#pragma once
// The mouse cursor of a windowed run: locked (hidden and held in the window, for mouse look;
// "Mouse X" / "Mouse Y" keep reporting movement) or free (for menus). Headless runs only keep
// the flag. The lock lifts by itself while the window is in the background.
namespace heist {

void setCursorLocked(bool locked);
bool cursorLocked();

}  // namespace heist
