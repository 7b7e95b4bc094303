/*
 * Runs a particle effect on the CPU and rebuilds its quad mesh for drawing. Update does nothing
 * until Start has run; then each frame goes to Simulate, or to KeepTime when the engine draws
 * nothing. Simulate ages, moves and retires the live particles first and only then emits, so a new
 * particle is first seen at age zero. Bursts, the rate and outside calls all pass through Emit and
 * EmitOne, which hold the list to Capacity. Positions are kept in the space chosen by
 * simulationSpace, and drawMatrix, bounds and PrepareDraw must agree on it.
 */
#include "platform/render/ParticleSystem.h"

#include "platform/core/Engine.h"
#include "platform/core/Reflector.h"
#include "platform/core/Time.h"
#include "platform/core/Transform.h"
#include "platform/render/Camera.h"

#include <algorithm>
#include <cmath>

namespace {
constexpr float kGravity = -9.81f;
// Shared by every system without a randomSeed: each steps it once at its first draw, so their
// sequences differ from one another.
uint32_t g_seedCounter = 0x9E3779B9u;
} // namespace

ParticleSystem::ParticleSystem() : m_mesh(std::make_shared<Mesh>()) {}

float ParticleSystem::Random01() {
    // Zero means not seeded yet. Xorshift never turns a nonzero state into zero, so seeding is not
    // repeated and Clear or Play does not restart the sequence.
    if (m_rng == 0)
        m_rng = randomSeed != 0 ? static_cast<uint32_t>(randomSeed) : (g_seedCounter += 0x6D2B79F5u);
    // xorshift32: cheap, and the same sequence for the same seed.
    m_rng ^= m_rng << 13;
    m_rng ^= m_rng >> 17;
    m_rng ^= m_rng << 5;
    // The top 24 bits fit a float exactly, so the result is at least 0 and stays below 1.
    return static_cast<float>(m_rng >> 8) / static_cast<float>(1u << 24);
}

int ParticleSystem::Capacity() const {
    return std::clamp(maxParticles, 0, kMaxParticles);
}

void ParticleSystem::ReserveParticles() {
    m_particles.reserve(static_cast<size_t>(Capacity()));
}

void ParticleSystem::Awake() {
    // Reserved when the system is made, not when it first plays: an effect kept inactive until
    // its moment (a star's burst) then starts without allocating. Start reserves again for a
    // maximum raised in between.
    ReserveParticles();
}

void ParticleSystem::Start() {
    m_started = true;
    ReserveParticles();
    if (playOnAwake)
        Play();
}

void ParticleSystem::Play() {
    // Calling this on a playing system changes nothing; a stopped one restarts its clock, so
    // bursts come round again, while particles still alive are kept.
    if (!m_playing) {
        m_playing = true;
        m_time = 0;
        m_emitCarry = 0;
    }
}

void ParticleSystem::Stop(bool clear) {
    m_playing = false;
    if (clear)
        Clear();
}

void ParticleSystem::Clear() {
    m_particles.clear();
}

void ParticleSystem::EmitOne() {
    if (static_cast<int>(m_particles.size()) >= Capacity())
        return;
    // A direction inside the cone around +z, spread evenly over its solid angle.
    const float cosMax = std::cos(std::clamp(shapeAngle, 0.0f, 180.0f) * Mathf::Deg2Rad);
    // Equal steps in z cover equal areas of a sphere, so z is drawn evenly between cosMax and 1: a
    // 60 degree angle gives cosMax 0.5, and a draw of 0.5 gives z 0.75. Each particle takes four
    // draws in a fixed order; changing that changes what a given seed produces.
    const float cz = 1.0f - Random01() * (1.0f - cosMax);
    const float phi = Random01() * 2.0f * Mathf::PI;
    const float sz = std::sqrt(std::max(0.0f, 1.0f - cz * cz));
    Vector3 dir(sz * std::cos(phi), sz * std::sin(phi), cz);
    // The square root spreads points evenly over the disc's area: a draw of 0.25 lands at half the
    // radius, inside which a quarter of the area lies.
    const float r = shapeRadius * std::sqrt(Random01());
    const float a = Random01() * 2.0f * Mathf::PI;
    Vector3 pos(r * std::cos(a), r * std::sin(a), 0);
    // World particles are placed once, at birth, and no longer follow the object; local ones stay
    // in its space and move with it through drawMatrix.
    if (simulationSpace == ParticleSystemSimulationSpace::World) {
        pos = transform()->TransformPoint(pos);
        dir = transform()->TransformDirection(dir);
    }
    Particle p;
    p.position = pos;
    p.velocity = dir * startSpeed;
    // Kept above zero because ParticleColor divides by it.
    p.lifetime = std::max(startLifetime, 1e-3f);
    p.size = startSize;
    p.color = startColor;
    m_particles.push_back(p);
}

void ParticleSystem::Emit(int count) {
    // Never more attempts than there is room: a burst of two billion must not loop two billion times.
    const int room = Capacity() - static_cast<int>(m_particles.size());
    // A negative count, or a negative room after maxParticles was lowered below the live count,
    // runs no iterations.
    for (int i = 0; i < std::min(count, room); ++i)
        EmitOne();
}

void ParticleSystem::Simulate(float dt) {
    if (!(dt > 0))
        return;
    // Age, move and retire what lives.
    const Vector3 g(0, kGravity * gravityModifier * dt, 0);
    Vector3 gLocal = g;
    // Gravity points down in the world, so local particles need it turned into the object's space,
    // or a tilted object would make them fall sideways.
    if (simulationSpace == ParticleSystemSimulationSpace::Local)
        gLocal = transform()->InverseTransformDirection(g);
    for (Particle& p : m_particles) {
        p.age += dt;
        p.velocity += gLocal;
        p.position += p.velocity * dt;
    }
    std::erase_if(m_particles, [](const Particle& p) { return p.age >= p.lifetime; });

    if (!m_playing)
        return;
    const double before = m_time;
    m_time += dt;
    const double cycle = std::max(duration, 1e-3f);
    // Bursts whose time passed in this step, in every cycle the step crossed.
    for (size_t i = 0; i < burstTimes.size() && i < burstCounts.size(); ++i) {
        const double t = burstTimes[i];
        // The window includes its start and excludes its end, so a burst on a step boundary fires
        // once. With duration 5, a step from 4.9 to 5.1 and a burst at 0.05, cycle 0 gives 0.05,
        // which is past, and cycle 5 gives 5.05, which fires.
        for (double c = std::floor(before / cycle) * cycle; c <= m_time; c += cycle) {
            const double at = c + t;
            if (at >= before && at < m_time && (loop || c == 0.0))
                Emit(burstCounts[i]);
        }
    }
    // Without looping, the last step emits only for the part inside the duration: from 4.99 to
    // 5.01 with duration 5, that is 0.01 seconds.
    const double emitUntil = loop ? m_time : std::min(m_time, cycle);
    if (emitUntil > before) {
        // A rate from code may be anything (NaN, 1e30): only what fits in the system is ever due, so
        // the count is bounded before it becomes an int.
        const double rate =
            std::isfinite(rateOverTime) ? std::max(static_cast<double>(rateOverTime), 0.0) : 0.0;
        m_emitCarry =
            std::min(m_emitCarry + (emitUntil - before) * rate, static_cast<double>(kMaxParticles) + 1.0);
        // The frame times are floats: a hair of slack keeps 60 steps of 1/60 s at exactly one second.
        const int n = static_cast<int>(m_emitCarry + 1e-6);
        // The fraction waits for later steps: at 10 a second and 60 steps a second, one particle
        // is due every sixth step. The slack can make n slightly larger than the carry, hence the
        // floor at zero. Particles that find no room are dropped, not carried over.
        m_emitCarry = std::max(0.0, m_emitCarry - n);
        Emit(n);
    }
    if (!loop && m_time >= cycle)
        m_playing = false;
}

void ParticleSystem::Update() {
    if (!m_started)
        return;
    if (Engine::DrawsNothing())
        KeepTime(Time::deltaTime());
    else
        Simulate(Time::deltaTime());
}

void ParticleSystem::KeepTime(float dt) {
    // Also drops what Emit added from code, so isAlive depends on the clock alone here.
    m_particles.clear();
    if (!(dt > 0) || !m_playing)
        return;
    m_time += dt;
    if (!loop && m_time >= std::max(duration, 1e-3f))
        m_playing = false;
}

Matrix4x4 ParticleSystem::drawMatrix() const {
    return simulationSpace == ParticleSystemSimulationSpace::World ? Matrix4x4::identity
                                                                   : transform()->localToWorldMatrix();
}

Bounds ParticleSystem::bounds() const {
    const Matrix4x4 m = drawMatrix();
    Bounds b;
    if (m_particles.empty()) {
        b.center = transform()->position();
        return b;
    }
    // Starts from the first particle, which is why the empty case has to return earlier.
    Vector3 lo = m.MultiplyPoint3x4(m_particles[0].position), hi = lo;
    float size = 0;
    for (const Particle& p : m_particles) {
        const Vector3 w = m.MultiplyPoint3x4(p.position);
        lo = Vector3::Min(lo, w);
        hi = Vector3::Max(hi, w);
        size = std::max(size, p.size);
    }
    const Vector3 pad(size, size, size);
    b.SetMinMax(lo - pad * 0.5f, hi + pad * 0.5f);
    return b;
}

void ParticleSystem::PrepareDraw() {
    if (materials.empty())
        materials.push_back(std::make_shared<Material>(Shader::Get(BuiltinShader::Particle)));
    Mesh& m = *m_mesh;
    m.vertices.clear();
    m.colors.clear();
    m.uv.clear();
    m.normals.clear();
    m.triangles.clear();
    // Quads face the main camera: its right and up axes, in the particles' space.
    Vector3 right = Vector3::right, up = Vector3::up;
    if (const Camera* cam = Camera::main()) {
        right = cam->transform()->right();
        up = cam->transform()->up();
    }
    if (simulationSpace == ParticleSystemSimulationSpace::Local) {
        // Undoes the object's rotation and scale in advance, so that after drawMatrix the quads
        // still face the camera and keep their size.
        const Matrix4x4 inv = transform()->localToWorldMatrix().inverse();
        right = inv.MultiplyVector(right);
        up = inv.MultiplyVector(up);
    }
    for (const Particle& p : m_particles) {
        const Color c = ParticleColor(p);
        const Vector3 r = right * (p.size * 0.5f), u = up * (p.size * 0.5f);
        // Taken before the four corners are added: the second quad has base 4 and indices 4, 5, 6,
        // 4, 6, 7.
        const int base = m.vertexCount();
        m.vertices.push_back(p.position - r - u);
        m.vertices.push_back(p.position - r + u);
        m.vertices.push_back(p.position + r + u);
        m.vertices.push_back(p.position + r - u);
        m.uv.insert(m.uv.end(), {{0, 0}, {0, 1}, {1, 1}, {1, 0}});
        for (int k = 0; k < 4; ++k) {
            m.colors.push_back(c);
            m.normals.push_back(Vector3::back);
        }
        for (int k : {0, 1, 2, 0, 2, 3})
            m.triangles.push_back(base + k);
    }
    m.MarkChanged();
}

void ParticleSystem::Reflect(Reflector& r) {
    r.Base("Renderer");
    r.Field("duration", &ParticleSystem::duration);
    r.Field("loop", &ParticleSystem::loop);
    r.Field("playOnAwake", &ParticleSystem::playOnAwake);
    r.Field("startLifetime", &ParticleSystem::startLifetime);
    r.Field("startSpeed", &ParticleSystem::startSpeed);
    r.Field("startSize", &ParticleSystem::startSize);
    r.Field("startColor", &ParticleSystem::startColor);
    r.Field("gravityModifier", &ParticleSystem::gravityModifier);
    r.Field("maxParticles", &ParticleSystem::maxParticles).Range(0, kMaxParticles);
    r.Field("simulationSpace", &ParticleSystem::simulationSpace);
    r.Field("rateOverTime", &ParticleSystem::rateOverTime).Range(0, kMaxParticles * 60.0);
    r.Field("burstTimes", &ParticleSystem::burstTimes);
    r.Field("burstCounts", &ParticleSystem::burstCounts).Range(0, kMaxParticles);
    r.Field("shapeAngle", &ParticleSystem::shapeAngle);
    r.Field("shapeRadius", &ParticleSystem::shapeRadius);
    r.Field("colorOverLifetime", &ParticleSystem::colorOverLifetime);
    r.Field("colorOverLifetimeStart", &ParticleSystem::colorOverLifetimeStart);
    r.Field("colorOverLifetimeEnd", &ParticleSystem::colorOverLifetimeEnd);
    r.Field("randomSeed", &ParticleSystem::randomSeed);
}

Color ParticleSystem::ParticleColor(const Particle& p) const {
    if (!colorOverLifetime)
        return p.color;
    // Simulate removes particles once age reaches lifetime, so t stays below 1 for those it holds
    // and the lerp needs no clamp. At age 2 of 5, t is 0.4, and an alpha going from 1 to 0 stands
    // at 0.6.
    const float t = p.age / p.lifetime;
    if (!colorOverLifetimeGradient.empty())
        return p.color * colorOverLifetimeGradient.Evaluate(t);
    return p.color * Color::LerpUnclamped(colorOverLifetimeStart, colorOverLifetimeEnd, t);
}
