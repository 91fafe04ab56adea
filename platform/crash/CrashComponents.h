#pragma once
namespace heist {
/// Registers the crash reporter's component types (CrashNotice).
void registerCrashComponents();
}  // namespace heist
