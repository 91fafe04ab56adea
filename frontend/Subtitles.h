#pragma once
// Subtitles: the words of every spoken line, on screen while it is heard. Whenever a sound
// source starts a clip that the lines file knows (a guard's alert or taunt, a companion's
// reply), the line shows in `label` - "Guard: Hey! Stop right there!" - on `backing`, for the
// clip's length plus `holdSeconds` (at least `minSeconds`; real time, so a line spoken as the
// game pauses still reads to its end). A positional source farther from the listener than its
// own reach (maxDistance) is not heard, and shows nothing. Up to `maxLines` lines stack, the
// newest at the bottom; a line said again while it shows only stays longer.
//
// Put it on an object that stays active (the canvas), above `backing`, which it shows and
// hides. The player's choices, in the settings store (applied at once through refresh()):
//   "Subtitles"           int 0/1, default 1: show subtitles
//   "SubtitleSpeakers"    int 0/1, default 1: name who speaks
//   "SubtitleSize"        int 0 small, 1 medium (default), 2 large: the text's size
//   "SubtitleBackground"  int 0 none (the text is outlined instead), 1 dim (default), 2 solid
#include <string>
#include <vector>

#include "frontend/SubtitleLines.h"
#include "platform/core/Ref.h"
#include "platform/core/Registry.h"
#include "platform/core/ScriptComponent.h"
#include "platform/ui/TextLabel.h"

namespace heist {

class SoundSource;

namespace subtitlekeys {
inline constexpr const char* Enabled = "Subtitles";
inline constexpr const char* Speakers = "SubtitleSpeakers";
inline constexpr const char* Size = "SubtitleSize";
inline constexpr const char* Background = "SubtitleBackground";
}  // namespace subtitlekeys

class Subtitles : public ScriptComponent {
public:
    SubtitleLinesRef lines;
    Ref<TextLabel> label;
    /// Shown while a line shows; a Panel on it takes the background's opacity, and its
    /// height follows the number of lines.
    Ref<SceneObject> backing;
    float minSeconds = 2;   ///< real seconds
    float holdSeconds = 1;  ///< real seconds after the clip ends
    int maxLines = 3;
    /// Font sizes of the three size choices, canvas pixels.
    float smallSize = 24, mediumSize = 30, largeSize = 38;
    /// Background opacity of the dim and solid choices.
    float dimAlpha = 0.55f, solidAlpha = 0.9f;

    struct Shown {
        std::string name;
        std::string text;
        double until = 0;  ///< real time
    };
    const std::vector<Shown>& showing() const { return shown_; }

    /// Shows `text` said by `name` for `seconds` (real time), as a clip of the lines file would.
    void say(const std::string& name, const std::string& text, float seconds);
    /// Shows the line of the clip at `clipPath` (under content/) as if it had just played
    /// (scripts, tests); an unknown clip is logged.
    void showLine(const std::string& clipPath);
    /// Re-reads the player's choices and redraws.
    void refresh();

    void onEnable() override;
    void onDisable() override;
    void onUpdate() override;
    static void reflect(TypeBuilder<Subtitles>& t);

private:
    void heard(const SoundSource& source, const SoundClip& clip);
    void redraw();
    int listener_ = 0;
    std::vector<Shown> shown_;
};

}  // namespace heist
