/*
 * Listens for clips starting on the audio system, looks each one up in the lines catalogue and
 * keeps the matches in shown_ with a real-time expiry. Both heard and showLine end in say, which
 * adds or extends an entry; onUpdate removes expired ones. Each change of the list goes through
 * redraw, which rebuilds the label and backing from shown_ and the player's settings, so nothing
 * on screen is edited piecemeal.
 */
#include "frontend/Subtitles.h"

#include <algorithm>

#include "platform/audio/AudioSystem.h"
#include "platform/audio/SoundSource.h"
#include "platform/core/Codecs.h"
#include "platform/core/Engine.h"
#include "platform/core/Log.h"
#include "platform/ui/UiElement.h"

namespace heist {

namespace {
// Values outside 0 to last count as unset: a stored size of 7 with last 2 and default 1 gives 1.
int choice(Engine& e, const char* key, int def, int last) {
    const int v = e.settings().getInt(key, def);
    return v >= 0 && v <= last ? v : def;
}
}  // namespace

void Subtitles::onEnable() {
    // The callback captures this object, so onDisable must remove it before the object goes away.
    // A listener_ of 0 stands for no registration.
    if (AudioSystem* a = AudioSystem::of(engine()))
        listener_ =
            a->addClipListener([this](const SoundSource& s, const SoundClip& c) { heard(s, c); });
    // Lines left from before a disable are dropped, since no update ran to expire them.
    shown_.clear();
    redraw();
}

void Subtitles::onDisable() {
    if (AudioSystem* a = AudioSystem::of(engine()); a && listener_)
        a->removeClipListener(listener_);
    listener_ = 0;
}

void Subtitles::heard(const SoundSource& source, const SoundClip& clip) {
    const SubtitleLines* catalogue = lines.lines.get();
    const SpokenLine* line = catalogue ? catalogue->find(clip) : nullptr;
    if (!line) return;
    // Only sources with some spatial blend are tested for distance; a flat sound shows its line
    // wherever the listener is.
    if (source.spatialBlend > 0)
        if (AudioSystem* a = AudioSystem::of(engine()))
            if (glm::distance(a->listenerPosition(), source.object().position()) >
                source.maxDistance)
                return;  // too far off to be heard
    // Pitch changes how long a clip lasts: 3 seconds at pitch 1.5 play in 2, and a hold of 1 gives
    // 3. A pitch near zero or negative is treated as 1, which avoids dividing by zero or getting a
    // negative time.
    const float pitch = source.pitch > 0.01f ? source.pitch : 1.f;
    say(line->name, line->text, clip.length / pitch + holdSeconds);
}

void Subtitles::say(const std::string& name, const std::string& text, float seconds) {
    if (choice(engine(), subtitlekeys::Enabled, 1, 1) == 0) return;
    const double until = engine().time().realTime + std::max(seconds, minSeconds);
    for (Shown& s : shown_)
        if (s.name == name && s.text == text) {
            // Takes the later of the two ends, so a short repeat can't cut a longer showing short.
            s.until = std::max(s.until, until);
            redraw();
            return;
        }
    shown_.push_back({name, text, until});
    const auto keep = static_cast<std::size_t>(std::max(1, maxLines));
    // New lines go to the back, so the surplus is cut from the front: with a limit of 3, a fourth
    // line removes the oldest. The limit is held to at least 1, so the new line always survives.
    if (shown_.size() > keep) shown_.erase(shown_.begin(), shown_.end() - static_cast<long>(keep));
    redraw();
}

void Subtitles::showLine(const std::string& clipPath) {
    const SubtitleLines* catalogue = lines.lines.get();
    const SpokenLine* line = catalogue ? catalogue->find(clipPath) : nullptr;
    if (!line) {
        Log::error("Subtitles on " + object().path() + ": no line for '" + clipPath + "' in " +
                   (lines.path.empty() ? std::string("(no lines file)") : lines.path));
        return;
    }
    // No clip is playing, so only the hold time is passed; with the defaults, 1 second is raised
    // by say to the 2-second minimum.
    say(line->name, line->text, holdSeconds);
}

void Subtitles::onUpdate() {
    const double now = engine().time().realTime;
    const auto before = shown_.size();
    std::erase_if(shown_, [now](const Shown& s) { return s.until <= now; });
    // Redraws only when something expired, so quiet frames leave the label alone.
    if (shown_.size() != before) redraw();
}

void Subtitles::refresh() {
    // Turning subtitles off also removes lines already on screen, not just later ones.
    if (choice(engine(), subtitlekeys::Enabled, 1, 1) == 0) shown_.clear();
    redraw();
}

void Subtitles::redraw() {
    Engine& e = engine();
    const bool names = choice(e, subtitlekeys::Speakers, 1, 1) == 1;
    const int size = choice(e, subtitlekeys::Size, 1, 2);
    const int background = choice(e, subtitlekeys::Background, 1, 2);
    std::string text;
    for (const Shown& s : shown_) {
        if (!text.empty()) text += "\n";
        text += (names && !s.name.empty() ? s.name + ": " : std::string()) + s.text;
    }
    const float font = size == 0 ? smallSize : size == 2 ? largeSize : mediumSize;
    if (TextLabel* l = label.get()) {
        l->fontSize = font;
        // Without a background the words keep a dark rim, to read over the world.
        l->outline = background == 0 ? Color{0, 0, 0, 0.9f} : Color{0, 0, 0, 0};
        l->setText(text);
    }
    if (SceneObject* b = backing.get()) {
        if (Panel* p = b->getComponent<Panel>())
            p->color.a = background == 0 ? 0.f : background == 2 ? solidAlpha : dimAlpha;
        if (UiElement* el = b->getComponent<UiElement>()) {
            // Counts entries, not wrapped rows. Two lines at size 30 give 2 x 30 x 1.3 + 24 = 102
            // pixels above the lower edge; an empty list is sized as one line.
            const float lineCount = static_cast<float>(std::max<std::size_t>(shown_.size(), 1));
            el->offsetMax.y = el->offsetMin.y + lineCount * font * 1.3f + 24;
        }
        // Calls setActive only when the state differs, so repeated redraws don't switch the object
        // needlessly.
        if (b->activeSelf() != !shown_.empty()) b->setActive(!shown_.empty());
    }
}

void Subtitles::reflect(TypeBuilder<Subtitles>& t) {
    using S = Subtitles;
    t.field("lines", &S::lines)
        .field("label", &S::label)
        .field("backing", &S::backing)
        .field("minSeconds", &S::minSeconds)
        .range(0, 60)
        .field("holdSeconds", &S::holdSeconds)
        .range(0, 60)
        .field("maxLines", &S::maxLines)
        .range(1, 10)
        .field("smallSize", &S::smallSize)
        .range(1, 200)
        .field("mediumSize", &S::mediumSize)
        .range(1, 200)
        .field("largeSize", &S::largeSize)
        .range(1, 200)
        .field("dimAlpha", &S::dimAlpha)
        .range(0, 1)
        .field("solidAlpha", &S::solidAlpha)
        .range(0, 1)
        .op("refresh", &S::refresh)
        .op("showLine", &S::showLine);
}

}  // namespace heist
