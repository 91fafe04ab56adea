#pragma once
namespace heist {
/// Registers the saved-progress component types (the coin ledger).
void registerProgressComponents();
}  // namespace heist
