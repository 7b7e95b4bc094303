#pragma once
// A particle effect: particles emitted at a rate and in bursts from a cone along the object's
// +z, each living startLifetime seconds, moving at startSpeed and falling with gravity times
// gravityModifier, tinted from startColor through the colour-over-lifetime pair. Simulated in
// Update with the scaled frame time; drawn as camera-facing quads with the Particle shader (a
// material float "_Additive" = 1 blends additively). When nothing draws (headless) it keeps only
// its clock, so a system that does not loop still stops, and holds no particles.

#include "platform/math/Color.h"
#include "platform/math/Gradient.h"
#include "platform/math/Vector3.h"
#include "platform/render/Renderer.h"

#include <cstdint>
#include <vector>

enum class ParticleSystemSimulationSpace { Local = 0, World = 1 };

class ParticleSystem final : public Renderer {
public:
    // No system holds more, whatever maxParticles says (content asking for more is reported, and
    // a value set from code is held to it): the particles are memory and draw time.
    static constexpr int kMaxParticles = 10000;

    ParticleSystem();

    // Main
    float duration = 5.0f;
    bool loop = true;
    bool playOnAwake = true;
    float startLifetime = 5.0f;
    float startSpeed = 5.0f;
    float startSize = 1.0f;
    Color startColor = Color::white;
    float gravityModifier = 0.0f;
    int maxParticles = 1000;
    ParticleSystemSimulationSpace simulationSpace = ParticleSystemSimulationSpace::Local;
    // Emission: particles a second, plus bursts at times within each cycle of duration.
    float rateOverTime = 10.0f;
    std::vector<float> burstTimes;
    std::vector<int> burstCounts;
    // Shape: a cone of this half-angle around +z, from a disc of this radius.
    float shapeAngle = 25.0f;
    float shapeRadius = 0.0f;
    // Colour over lifetime, multiplied in: from the first colour at birth to the second at death.
    bool colorOverLifetime = false;
    Color colorOverLifetimeStart = Color::white;
    Color colorOverLifetimeEnd = Color(1, 1, 1, 0);
    // A gradient with keys takes the place of the start/end pair (set from code).
    Gradient colorOverLifetimeGradient;
    int randomSeed = 0; // 0 picks one per system

    struct Particle {
        Vector3 position;
        Vector3 velocity;
        float age = 0;
        float lifetime = 1;
        float size = 1;
        Color color;
    };

    void Play();
    // Stops emitting; live particles finish their lives unless clear is true.
    void Stop(bool clear = false);
    void Clear();
    // Emits count particles now, playing or not.
    void Emit(int count);
    bool isPlaying() const { return m_playing; }
    // Playing, or stopped with particles still alive.
    bool isAlive() const { return m_playing || !m_particles.empty(); }
    int particleCount() const { return static_cast<int>(m_particles.size()); }
    float time() const { return static_cast<float>(m_time); }
    const std::vector<Particle>& particles() const { return m_particles; }
    // A particle's colour now: its start colour times the colour over lifetime at its age.
    Color ParticleColor(const Particle& p) const;
    // Advances the simulation; Update calls it with the frame time.
    void Simulate(float deltaTime);

    void Awake() override;
    void Start() override;
    void Update() override;

    RendererKind kind() const override { return RendererKind::Particles; }
    Bounds bounds() const override;
    const std::shared_ptr<Mesh>& drawMesh() const override { return m_mesh; }
    Matrix4x4 drawMatrix() const override;
    void PrepareDraw() override;

    static void Reflect(Reflector& r);

private:
    float Random01();
    void ReserveParticles(); // room for maxParticles
    int Capacity() const;    // maxParticles, held to 0..kMaxParticles
    void EmitOne();
    void KeepTime(float deltaTime);

    std::vector<Particle> m_particles;
    std::shared_ptr<Mesh> m_mesh;
    bool m_playing = false;
    bool m_started = false;
    double m_time = 0; // double: a long-running emitter keeps exact counts
    double m_emitCarry = 0;
    uint32_t m_rng = 0;
};
