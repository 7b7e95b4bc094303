#pragma once
// Registers the component types of tools/ with the component registry. Called once, from
// RegisterGameComponents(); a new component of this folder is added here, nowhere else.

void RegisterToolsComponents();
