#pragma once
namespace heist {
/// Registers the front-end component types.
void registerFrontendComponents();
}  // namespace heist
