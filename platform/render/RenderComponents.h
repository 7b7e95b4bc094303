#pragma once
// Registers the render components with the component registry and the loaders of render
// assets (materials from JSON, textures from PNG) with Resources. Call once at start;
// headless runs call it too, so templates build the same objects with or without GL.

void RegisterRenderComponents();
