#pragma once
// Registers the audio component types with the component registry and the clip loaders with
// Resources, so templates can name AudioSource and point its "clip" at a resource path.

void RegisterAudioComponents();
