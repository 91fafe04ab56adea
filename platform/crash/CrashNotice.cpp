/*
 * Fills the label before activating the dialog, so the path is in place when it appears.
 */
#include "platform/crash/CrashNotice.h"

#include "platform/core/Codecs.h"
#include "platform/crash/CrashSession.h"

namespace heist {

void CrashNotice::onFirstFrame() {
    auto path = takeUnexpectedCloseNotice();
    if (!path) return;
    // Tested separately, so a missing label still lets the dialog open.
    if (TextLabel* label = pathLabel.get()) label->setText(*path);
    if (SceneObject* d = dialog.get()) d->setActive(true);
}

void CrashNotice::reflect(TypeBuilder<CrashNotice>& t) {
    t.field("dialog", &CrashNotice::dialog).field("pathLabel", &CrashNotice::pathLabel);
}

}  // namespace heist
