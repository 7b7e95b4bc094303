#pragma once
// Registers the component types of visual/ with the component registry. Called once, from
// RegisterGameComponents(); a new component of this folder is added here, nowhere else.

void RegisterVisualComponents();
