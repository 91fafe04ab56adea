/*
 * Enters the UI component types in the global registry under their names, and gives an engine a
 * service that opens the GUI phase from its beforeGui hook.
 */
#include "platform/ui/UiComponents.h"

#include "platform/core/Engine.h"
#include "platform/ui/Gui.h"
#include "platform/ui/KeyShortcut.h"
#include "platform/ui/TextLabel.h"
#include "platform/ui/UiButton.h"
#include "platform/ui/UiGroup.h"
#include "platform/ui/UiSkin.h"

namespace heist {

namespace {
class UiService final : public EngineService {
public:
    void beforeGui() override { Gui::beginPhase(); }
};
}  // namespace

void registerUiComponents() {
    auto& r = TypeRegistry::global();
    r.add<Canvas>("Canvas");
    r.add<Panel>("Panel");
    r.add<TextLabel>("TextLabel");
    r.add<ImageView>("ImageView");
    r.add<UiButton>("UiButton");
    r.add<KeyShortcut>("KeyShortcut");
    r.add<UiGroup>("UiGroup");
    r.add<UiSkin>("UiSkin");
}

void installUi(Engine& engine) {
    // The lookup makes a repeated call on one engine harmless: a second service would begin the
    // phase twice.
    if (!engine.service<UiService>()) engine.addService<UiService>(std::make_unique<UiService>());
}

}  // namespace heist
