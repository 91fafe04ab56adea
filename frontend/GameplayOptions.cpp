/*
 * Lets buttons change the difficulty and the subtitle settings, with the settings store as the
 * only place the values live. Setters clamp their argument, next and previous steps go through the
 * setters, and all of them end in store(), which saves the value, refreshes the running subtitles
 * and then the read-outs. No choice is cached here, so each step and each label starts from what
 * is stored.
 */
#include "frontend/GameplayOptions.h"

#include <algorithm>
#include <string>

#include "frontend/Subtitles.h"
#include "platform/core/Codecs.h"
#include "platform/core/Engine.h"
#include "progress/Difficulty.h"

namespace heist {

// A value outside 0..last falls back to the default rather than to the nearest end: a stored size
// of 7 with def 1 and last 2 reads as 1. refreshLabels() relies on this range when it indexes its
// name tables.
int GameplayOptions::stored(std::string_view key, int def, int last) {
    const int v = engine().settings().getInt(key, def);
    return v >= 0 && v <= last ? v : def;
}

// The value must be saved before the refreshes below, since the labels are read back from the
// settings. Both scene and persistent roots are walked, so subtitles under either are reached.
void GameplayOptions::store(std::string_view key, int value) {
    Engine& e = engine();
    e.settings().setInt(key, value);
    // Every subtitle line on screen takes the new look at once.
    for (const auto& roots : {e.sceneRoots(), e.persistentRoots()})
        for (SceneObject* root : roots)
            for (Subtitles* s : root->getComponentsInChildren<Subtitles>(false))
                if (s->running()) s->refresh();
    refreshLabels();
}

// Clamping makes the steps stop at the ends instead of wrapping: next at 2 asks for 3 and stores
// 2, previous at 0 asks for -1 and stores 0.
void GameplayOptions::setDifficulty(int level) {
    store(kDifficultyKey, std::clamp(level, 0, 2));
}
void GameplayOptions::nextDifficulty() {
    setDifficulty(static_cast<int>(storedDifficulty(engine().settings())) + 1);
}
void GameplayOptions::previousDifficulty() {
    setDifficulty(static_cast<int>(storedDifficulty(engine().settings())) - 1);
}
void GameplayOptions::toggleSubtitles() {
    // An out-of-range value counts as on, so the first toggle then stores 0.
    store(subtitlekeys::Enabled, stored(subtitlekeys::Enabled, 1, 1) == 1 ? 0 : 1);
}
void GameplayOptions::toggleSpeakerNames() {
    store(subtitlekeys::Speakers, stored(subtitlekeys::Speakers, 1, 1) == 1 ? 0 : 1);
}
void GameplayOptions::setSubtitleSize(int size) {
    store(subtitlekeys::Size, std::clamp(size, 0, 2));
}
void GameplayOptions::nextSubtitleSize() {
    setSubtitleSize(stored(subtitlekeys::Size, 1, 2) + 1);
}
void GameplayOptions::previousSubtitleSize() {
    setSubtitleSize(stored(subtitlekeys::Size, 1, 2) - 1);
}
void GameplayOptions::setSubtitleBackground(int background) {
    store(subtitlekeys::Background, std::clamp(background, 0, 2));
}
void GameplayOptions::nextSubtitleBackground() {
    setSubtitleBackground(stored(subtitlekeys::Background, 1, 2) + 1);
}
void GameplayOptions::previousSubtitleBackground() {
    setSubtitleBackground(stored(subtitlekeys::Background, 1, 2) - 1);
}

// Each label may be unset and is then skipped.
void GameplayOptions::refreshLabels() {
    static constexpr const char* kSizes[] = {"Small", "Medium", "Large"};
    static constexpr const char* kBackgrounds[] = {"None", "Dim", "Solid"};
    auto onOff = [](int v) { return std::string(v ? "On" : "Off"); };
    if (TextLabel* l = difficultyLabel.get())
        l->setText(std::string(difficultyName(storedDifficulty(engine().settings()))));
    if (TextLabel* l = subtitlesLabel.get()) l->setText(onOff(stored(subtitlekeys::Enabled, 1, 1)));
    if (TextLabel* l = speakersLabel.get()) l->setText(onOff(stored(subtitlekeys::Speakers, 1, 1)));
    // The index stays within the three names because stored() returns 0 to 2 here.
    if (TextLabel* l = sizeLabel.get()) l->setText(kSizes[stored(subtitlekeys::Size, 1, 2)]);
    if (TextLabel* l = backgroundLabel.get())
        l->setText(kBackgrounds[stored(subtitlekeys::Background, 1, 2)]);
}

// The settings may have changed while the page was closed, so the labels are read anew.
void GameplayOptions::onEnable() {
    refreshLabels();
}

void GameplayOptions::reflect(TypeBuilder<GameplayOptions>& t) {
    using G = GameplayOptions;
    t.field("difficultyLabel", &G::difficultyLabel)
        .field("subtitlesLabel", &G::subtitlesLabel)
        .field("speakersLabel", &G::speakersLabel)
        .field("sizeLabel", &G::sizeLabel)
        .field("backgroundLabel", &G::backgroundLabel)
        .op("setDifficulty", &G::setDifficulty)
        .op("nextDifficulty", &G::nextDifficulty)
        .op("previousDifficulty", &G::previousDifficulty)
        .op("toggleSubtitles", &G::toggleSubtitles)
        .op("toggleSpeakerNames", &G::toggleSpeakerNames)
        .op("setSubtitleSize", &G::setSubtitleSize)
        .op("nextSubtitleSize", &G::nextSubtitleSize)
        .op("previousSubtitleSize", &G::previousSubtitleSize)
        .op("setSubtitleBackground", &G::setSubtitleBackground)
        .op("nextSubtitleBackground", &G::nextSubtitleBackground)
        .op("previousSubtitleBackground", &G::previousSubtitleBackground);
}

}  // namespace heist
