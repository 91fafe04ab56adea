#pragma once
// BotScreen: the screen as the player sees it. Which panels and buttons show, where a button
// sits (the point a finger or the mouse would press) and whether anything covers it, what a
// label reads.
#include <optional>
#include <string>
#include <string_view>

#include "platform/core/Math.h"

namespace heist {

class Engine;
class SceneObject;
class UiButton;

namespace botscreen {

/// The object at `path` exists and is active in the hierarchy.
[[nodiscard]] bool showing(Engine& engine, std::string_view path);
[[nodiscard]] bool showing(const SceneObject* object);
/// The screen point (pixels, origin bottom-left) a tap presses `button` at: its centre, when
/// the button shows, can be pressed and nothing covers it there.
[[nodiscard]] std::optional<Vec2> tapPoint(Engine& engine, const UiButton* button);
/// Why `button` cannot be tapped now ("hidden", "not interactable", "covered by X"), or empty.
[[nodiscard]] std::string whyNoTap(Engine& engine, const UiButton* button);
/// The same for the button on the object at `path`.
[[nodiscard]] std::optional<Vec2> tapPoint(Engine& engine, std::string_view path);
/// The text of the label on `object` (empty when it has none).
[[nodiscard]] std::string text(const SceneObject* object);

}  // namespace botscreen
}  // namespace heist
