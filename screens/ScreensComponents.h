#pragma once
// Registers the component types of screens/ with the component registry. Called once, from
// RegisterGameComponents(); a new component of this folder is added here, nowhere else.

void RegisterScreensComponents();
