#pragma once
// Registers the level-interaction component types for scene files. Safe to call more than once.
namespace heist {

void registerInteractionsComponents();

}  // namespace heist
