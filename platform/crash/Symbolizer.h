#pragma once
// Names the frames of a crash report: function, source file and line, through backward-cpp
// with libdw (release builds keep their debug information for this).
//
// A frame is a module and an offset in it, so it is looked up in this process's own copy of
// that module: system libraries when they are loaded here too, and the executable only when
// it is the same build (the same GNU build id) as the one that wrote the report. Frames in
// other modules stay as module + offset.
#include <string>

#include "platform/crash/CrashStore.h"

namespace heist::crash {

/// Fills the frames' places. Returns true when every frame of the executable could be looked
/// up (report.symbolised is set then); false with `why` when the report came from another
/// build.
bool symbolise(Report& report, std::string& why);

}  // namespace heist::crash
