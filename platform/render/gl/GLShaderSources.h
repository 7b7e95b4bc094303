#pragma once
// GLSL 3.30 sources of the built-in shaders, one vertex and fragment pair per pass.

#include "platform/render/Shader.h"

struct GLShaderSource {
    const char* vertex;
    const char* fragment;
};

// Pass index within the shader; passes past the shader's count give the first pass.
GLShaderSource BuiltinShaderSource(BuiltinShader shader, int pass);
// Lit for renderers with baked light: the lightmap (sampler _Lightmap) through the second uv set
// (scale-offset uLightmapST) instead of the realtime light.
GLShaderSource LitLightmapShaderSource();
// The sky gradient, drawn behind everything by cameras that clear to Skybox.
GLShaderSource SkyShaderSource();
// The editor's solid sphere markers, instanced: per instance a centre and radius (location 5) and
// a colour (location 6); four vertices an instance (a triangle strip), no vertex buffer.
GLShaderSource GizmoSphereShaderSource();
// The variant a shader's keyword switches to (Shader::variantKeyword); the plain source for
// shaders without one.
GLShaderSource BuiltinShaderVariantSource(BuiltinShader shader, int pass);
// The water: without and with "DEPTH_ON" (the variant that samples "_CameraDepthTexture").
GLShaderSource WaterShaderSource(bool depth);
