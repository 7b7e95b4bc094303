#pragma once
// Registers every component type of the game with the component registry, so templates and
// scenes can name them. Call once at start, before the first scene loads.

void RegisterGameComponents();
