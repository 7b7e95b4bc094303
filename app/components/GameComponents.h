#pragma once
// Registers every component type of the game with the component registry, so templates and
// scenes can name them. Call once at start, before the first scene loads.

void RegisterGameComponents();

// The engine modules' component types (physics, rendering, audio, UI) and then the game's: what
// the game, its tests and benchmarks register before loading content.
void RegisterAllComponents();
