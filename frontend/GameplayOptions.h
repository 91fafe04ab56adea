#pragma once
// GameplayOptions: the game page of the options dialog - the difficulty and the subtitles. Each
// button stores the choice in the settings store and applies it at once: the guards read the
// difficulty whenever they use it (the countdown takes it when a mission starts), and every
// running Subtitles redraws with the new size, background and speaker names.
//   "Difficulty"          int 0 easy, 1 normal (default), 2 hard (progress/Difficulty.h)
//   "Subtitles", "SubtitleSpeakers", "SubtitleSize", "SubtitleBackground" (Subtitles.h)
#include <string_view>

#include "platform/core/Ref.h"
#include "platform/core/Registry.h"
#include "platform/core/ScriptComponent.h"
#include "platform/ui/TextLabel.h"

namespace heist {

class GameplayOptions : public ScriptComponent {
public:
    /// Read-outs ("Normal", "On", "Medium", "Dim"); optional.
    Ref<TextLabel> difficultyLabel;
    Ref<TextLabel> subtitlesLabel;
    Ref<TextLabel> speakersLabel;
    Ref<TextLabel> sizeLabel;
    Ref<TextLabel> backgroundLabel;

    /// 0 easy, 1 normal, 2 hard (clamped).
    void setDifficulty(int level);
    void nextDifficulty();
    void previousDifficulty();
    void toggleSubtitles();
    void toggleSpeakerNames();
    /// 0 small, 1 medium, 2 large (clamped).
    void setSubtitleSize(int size);
    void nextSubtitleSize();
    void previousSubtitleSize();
    /// 0 none, 1 dim, 2 solid (clamped).
    void setSubtitleBackground(int background);
    void nextSubtitleBackground();
    void previousSubtitleBackground();

    void onEnable() override;
    static void reflect(TypeBuilder<GameplayOptions>& t);

private:
    int stored(std::string_view key, int def, int last);
    void store(std::string_view key, int value);
    void refreshLabels();
};

}  // namespace heist
