// Animation files (clips and state machines) as outside data: the reader must report faults,
// never crash, and whatever it accepts must play: every clip through an AnimationPlayer and
// the state machine through an Animator whose parameters the input also drives.
//   fuzz_anim fuzz/anim/corpus -dict=fuzz/anim/anim.dict
#include <cstddef>
#include <cstdint>
#include <random>
#include <string>
#include <vector>

#include "platform/anim/AnimComponents.h"
#include "platform/anim/AnimFileReader.h"
#include "platform/anim/AnimationPlayer.h"
#include "platform/anim/Animator.h"
#include "platform/core/Codecs.h"
#include "platform/core/Engine.h"
#include "platform/core/Log.h"
#include "platform/scene/YamlReader.h"

using namespace heist;

namespace {

// Field tracks name registered component types; these give them something to write.
struct FuzzProbe : ScriptComponent {
    // A number, a vector and a string, so field tracks of different value types each find a
    // target.
    float amount = 0;
    Vec3 offset{0};
    std::string label;
    static void reflect(TypeBuilder<FuzzProbe>& t) {
        t.field("amount", &FuzzProbe::amount)
            .field("offset", &FuzzProbe::offset)
            .field("label", &FuzzProbe::label);
    }
};
struct CameraControl : ScriptComponent {  // stands in for the rig the shipped camera clips name
    Vec3 CameraAnglesAnim{0};
    static void reflect(TypeBuilder<CameraControl>& t) {
        t.field("CameraAnglesAnim", &CameraControl::CameraAnglesAnim);
    }
};

constexpr std::size_t kMaxInput = 1 << 16;
constexpr int kMaxParts = 64;
constexpr int kFrames = 24;

/// Objects along a track's path below `root` (at most kMaxParts in all).
void addPath(Engine& engine, SceneObject& root, const std::string& path, int& parts) {
    SceneObject* at = &root;
    std::size_t start = 0;
    // A start one past the size marks the end. For "A/B" the segments begin at 0 and 2, then start
    // becomes 4, which exceeds the size of 3.
    while (start <= path.size() && parts < kMaxParts) {
        std::size_t slash = path.find('/', start);
        std::string seg =
            path.substr(start, slash == std::string::npos ? std::string::npos : slash - start);
        start = slash == std::string::npos ? path.size() + 1 : slash + 1;
        // These segments create nothing and leave the position where it is, so "A//B" builds the
        // same objects as "A/B".
        if (seg.empty() || seg == "." || seg == "..") continue;
        SceneObject* next = at->find(seg);
        // A match counts only as a direct child of the current object; anything else gets a new
        // object here, so the hierarchy follows the path exactly.
        if (!next || next->parent() != at) {
            next = engine.createObject(seg, at);
            next->addComponent<FuzzProbe>();
            next->addComponent<CameraControl>();
            // Only new objects count. The caller passes one counter for all tracks of all clips,
            // so the limit holds for the whole input.
            ++parts;
        }
        at = next;
    }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    // Runs once per process, since the type registry is global and outlives each input. The sink
    // drops log lines, which would otherwise slow the run.
    static const bool ready = [] {
        Log::setSink([](LogLevel, std::string_view) {});
        registerAnimComponents();
        TypeRegistry::global().add<FuzzProbe>("FuzzProbe");
        TypeRegistry::global().add<CameraControl>("CameraControl");
        return true;
    }();
    (void)ready;
    if (size > kMaxInput) return 0;
    const std::string text(reinterpret_cast<const char*>(data), size);
    YamlResult y = readYamlText(text, "fuzz.yaml");
    if (!y.ok) return 0;
    std::vector<std::string> faults;
    // Refuses every reference to another file, so the result depends on the input alone.
    AnimImporter noFiles = [](const std::string&, std::string& error) {
        error = "no files while fuzzing";
        return std::shared_ptr<const AnimFile>();
    };
    auto file = readAnimFile(y.root, "fuzz.yaml", noFiles, faults);
    if (!file) return 0;

    // A fresh engine for each input keeps objects and playback state from leaking into the next
    // one.
    Engine engine;
    installAnim(engine);
    SceneObject* root = engine.createObject("Root");
    root->addComponent<FuzzProbe>();
    root->addComponent<CameraControl>();
    int parts = 0;
    // The objects are built before playback starts, so the tracks have something to move and write
    // to.
    for (const AnimClip* c : file->clips) {
        for (const AnimTrack& t : c->tracks) addPath(engine, *root, t.path, parts);
        for (const AnimFieldTrack& t : c->fields) addPath(engine, *root, t.path, parts);
    }
    auto* player = root->addComponent<AnimationPlayer>();
    // The player and the animator share the one parsed file.
    player->addClipFile(file);
    Animator* animator = nullptr;
    if (file->isController()) {
        animator = root->addComponent<Animator>();
        animator->setControllerFile(file);
    }

    // Seeded from the input text, so a failing input repeats the same choices when it is run
    // again.
    std::mt19937 rng(static_cast<std::uint32_t>(std::hash<std::string>{}(text)));
    std::size_t clip = 0;
    for (int frame = 0; frame < kFrames; ++frame) {
        // Starts the next clip in file order whenever nothing is playing, and wraps round at the
        // end of the list.
        if (!file->clips.empty() && !player->isPlaying())
            player->play(file->clips[clip++ % file->clips.size()]->name);
        if (animator && !file->parameters.empty()) {
            const AnimParam& p = file->parameters[rng() % file->parameters.size()];
            switch (p.type) {
                case AnimParamType::Int:
                    // Gives -2 to 4, so negative numbers and zero are covered too.
                    animator->setInteger(p.name, static_cast<int>(rng() % 7) - 2);
                    break;
                case AnimParamType::Float:
                    // Gives -2 to 1.98 in steps of 0.02.
                    animator->setFloat(p.name, static_cast<float>(rng() % 200) / 50.f - 2.f);
                    break;
                case AnimParamType::Bool:
                    animator->setBool(p.name, rng() & 1);
                    break;
                case AnimParamType::Trigger:
                    animator->setTrigger(p.name);
                    break;
            }
        }
        // About one frame in sixteen forces a state directly, reaching states whose transitions
        // may not fire in so few frames.
        if (animator && rng() % 16 == 0 && !file->layers.empty()) {
            // Must stay a reference into the vector: the layer's index is found below by
            // subtracting the vector's start from its address.
            const AnimLayer& l = file->layers[rng() % file->layers.size()];
            animator->play(l.states[rng() % l.states.size()].name,
                           static_cast<int>(&l - file->layers.data()),
                           static_cast<float>(rng() % 3));
        }
        // About one frame in eight is three times as long as the rest, so playback also meets
        // uneven steps.
        engine.step(rng() % 8 == 0 ? 0.1 : 1.0 / 30);
        if (animator) {
            // Queries every layer after each step, to exercise the read side in whatever state the
            // step left.
            for (std::size_t l = 0; l < file->layers.size(); ++l) {
                (void)animator->normalizedTime(static_cast<int>(l));
                (void)animator->currentStateName(static_cast<int>(l));
            }
        }
    }
    return 0;
}
