#pragma once
// A backend's object behind an engine asset (a GL texture, a framebuffer). Assets own theirs,
// so GPU memory goes with the asset; the backend-free side only ever sees this base.

class GpuResource {
public:
    virtual ~GpuResource() = default;
};
