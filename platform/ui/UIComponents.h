#pragma once
// Registers the UI's component types and asset loaders with the engine; call once at start-up
// (again is harmless).

void RegisterUIComponents();
