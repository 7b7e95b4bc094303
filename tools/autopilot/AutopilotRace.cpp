#include "tools/autopilot/AutopilotRace.h"

#include "app/components/GameComponents.h"
#include "foundation/GameData.h"
#include "foundation/OrnGameConfig.h"
#include "foundation/OwnLevels.h"
#include "platform/audio/AudioModule.h"
#include "platform/core/Application.h"
#include "platform/core/Debug.h"
#include "platform/core/Engine.h"
#include "platform/core/ProjectSettings.h"
#include "platform/core/Resources.h"
#include "platform/core/Template.h"
#include "platform/core/Transform.h"
#include "platform/input/Input.h"
#include "platform/input/InputModule.h"
#include "platform/physics/Physics.h"
#include "platform/physics/PhysicsModule.h"
#include "platform/physics/RaycastHit.h"
#include "platform/physics/Rigidbody.h"
#include "platform/ui/UIModule.h"
#include "race/CarController.h"
#include "race/CarManager.h"
#include "race/FinishPointCon.h"
#include "race/GameCon.h"
#include "race/GroundManager.h"
#include "race/MapInfo.h"
#include "race/StarCon.h"
#include "tools/InputTrack.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace {
constexpr float kStep = 0.5f; // metres between samples of the road profile
// How far (radians) the car's pitch may be from the road it is on or about to meet before the
// score minds: the springs take a landing 20 degrees off without trouble.
constexpr double kPitchSlack = 0.35;

} // namespace

AutopilotRace::AutopilotRace() = default;

AutopilotRace::~AutopilotRace() {
    Close();
}

void AutopilotRace::Close() {
    m_stars.clear();
    m_race.Close();
}

bool AutopilotRace::Open(int chapter, int level, int car, const std::string& dataDir, std::string& error) {
    Close();
    RegisterAllComponents();
    // A map file of the editor's races in place of the shipped map (Calibrate).
    auto useMapFile = [chapter, level](std::string& why) {
        if (s_mapFile.empty())
            return true;
        std::string text;
        std::shared_ptr<Template> tpl;
        if (OwnLevels::ReadMap(s_mapFile, text, why) && !(tpl = Template::Parse(text, s_mapFile)))
            why = "not a map (see the content errors above)";
        if (!tpl) {
            why = s_mapFile + ": " + why;
            return false;
        }
        Resources::Override(typeid(Template), HeadlessRace::MapPath(chapter, level), tpl);
        return true;
    };
    if (!m_race.Open(chapter, level, car, dataDir, error, useMapFile))
        return false;
    m_frame = 0;
    const MapInfo* info = GameCon::Instance()->groundManager->GetMapInfo();
    m_z0 = info->minZ;
    m_maxZ = info->maxZ;
    SampleRoad();
    for (StarCon* s : FindObjectsOfType<StarCon>())
        m_stars.push_back({Ref<StarCon>(s), s->transform()->position().z});
    m_finishZ = m_maxZ;
    for (FinishPointCon* f : FindObjectsOfType<FinishPointCon>())
        if (f->isEnableTrigger)
            m_finishZ = f->transform()->position().z;
    return true;
}

void AutopilotRace::Step(float throttle, float pitch) {
    Input::SetAnalogAxis("Vertical", throttle);
    Input::SetAnalogAxis("Horizontal", pitch);
    m_race.Step();
    ++m_frame;
}

RunEnd AutopilotRace::DriveTrack(const InputTrack& track) {
    RunWatch watch;
    const int frames = track.FrameCount();
    const InputRun last = frames > 0 ? track.At(frames - 1) : InputRun{};
    RunEnd end;
    for (int f = 0;; ++f) {
        const InputRun r = f < frames ? track.At(f) : last;
        Step(r.throttle, r.pitch);
        end.state = State();
        end.frames = f + 1;
        end.dead = watch.Dead(end.state, m_frame);
        if (end.dead || end.state.finished)
            return end;
    }
}

RaceState AutopilotRace::State() const {
    RaceState s;
    const GameCon* gc = GameCon::Instance();
    if (!gc || !gc->carManager)
        return s;
    const CarController* c = gc->carManager->roleCar.Get();
    s.started = gc->carManager->isStartGame || gc->gameTime > 0;
    s.failed = gc->isFailed;
    // The finish is derived: the race has started, gc's own start flag is off and nothing failed.
    // That flag is separate from carManager's, read above.
    s.finished = s.started && !gc->isStartGame && !gc->isFailed;
    s.stars = gc->starNumber;
    s.time = gc->gameTime;
    if (!c || !c->body())
        return s;
    s.position = c->CarPosition();
    s.velocity = c->body()->velocity();
    const Vector3 f = c->transform()->forward();
    s.pitch = std::atan2(f.y, f.z);
    // Positive rotation about x turns the nose down, hence the minus.
    s.spin = -c->body()->angularVelocity().x;
    s.grounded = c->isFrontGround || c->isRearGround;
    s.frontGrounded = c->isFrontGround;
    s.speed = s.velocity.magnitude() * 3.6f;
    for (const Star& star : m_stars) {
        const StarCon* sc = star.star.Get();
        // An empty reference counts as taken. A star at z 100 is missed once the car is beyond
        // 104.
        const bool taken = !sc || sc->isDestroy;
        if (!taken && star.z < s.position.z - 4.0f)
            ++s.missedStars;
    }
    return s;
}

// Casts straight down at x = 0, from 20 above the map's top to 20 below its bottom, and goes 40 m
// past its end so landings there can be predicted. Misses are stored too, because HeightAt turns z
// into an index.
void AutopilotRace::SampleRoad() {
    const GameCon* gc = GameCon::Instance();
    const MapInfo* info = gc->groundManager->GetMapInfo();
    m_heights.clear();
    const int mask = static_cast<int>(LayerMask::GetMask({"Ground"}));
    const float top = info->maxY + 20.0f;
    for (float z = info->minZ; z <= info->maxZ + 40.0f; z += kStep) {
        RaycastHit hit;
        const bool ok =
            Physics::Raycast(Vector3(0, top, z), Vector3(0, -1, 0), top - info->minY + 20.0f, mask, hit);
        m_heights.push_back(ok ? hit.point.y : std::numeric_limits<float>::quiet_NaN());
    }
}

// Takes the nearest sample: with m_z0 = -10 and z = 3.2, 26.4 rounds to index 26, the height at z
// = 3.
float AutopilotRace::HeightAt(float z) const {
    const long i = std::lround((z - m_z0) / kStep);
    if (i < 0 || i >= static_cast<long>(m_heights.size()))
        return std::numeric_limits<float>::quiet_NaN();
    return m_heights[static_cast<size_t>(i)];
}

float AutopilotRace::SlopeAt(float z) const {
    const float a = HeightAt(z - 1.0f);
    const float b = HeightAt(z + 1.0f);
    if (std::isnan(a) || std::isnan(b))
        return 0.0f;
    return std::atan2(b - a, 2.0f);
}

float AutopilotRace::LandingZ(float y, float z, float vy, float vz, bool* lands) const {
    for (float t = 0.05f; t < 4.0f; t += 0.05f) {
        const float pz = z + vz * t;
        const float py = y + vy * t - 0.5f * 9.81f * t * t;
        const float h = HeightAt(pz);
        if (!std::isnan(h) && py - 0.9f <= h) {
            if (lands)
                *lands = true;
            return pz;
        }
        if (py < -4.0f)
            break; // below the world: the car falls out
    }
    if (lands)
        *lands = false;
    return z + vz * 0.5f;
}

float AutopilotRace::AutoPitch(const RaceState& s) const {
    if (s.grounded) {
        const float rel = s.pitch - SlopeAt(s.position.z);
        if (!s.frontGrounded && rel > 0.35f)
            return std::clamp(2.0f * rel + 0.5f * s.spin, 0.0f, 1.0f);
        return 0.0f;
    }
    const float target = SlopeAt(LandingZ(s.position.y, s.position.z, s.velocity.y, s.velocity.z));
    return std::clamp(1.2f * (s.pitch - target) + 0.4f * s.spin, -1.0f, 1.0f);
}

double AutopilotRace::Score(const RaceState& s, bool dead) const {
    const int potential = 3 - s.missedStars;
    if (dead)
        return -1e9 + m_frame;
    if (s.finished)
        return potential * 1e7 + 1e6 - s.time * 1000.0;
    double score = potential * 1e7 + s.position.z * 10.0 + s.velocity.z;
    float target = SlopeAt(s.position.z);
    if (!s.grounded) {
        bool lands = true;
        target = SlopeAt(LandingZ(s.position.y, s.position.z, s.velocity.y, s.velocity.z, &lands));
        if (!lands)
            return -5e8 + m_frame; // flying into a gap or off the world: doomed, if not dead yet
    }
    const double error = std::fabs(s.pitch - target);
    score -= 2000.0 * std::fmax(0.0, error - kPitchSlack);
    return score;
}

int AutopilotRace::Medal(float time) const {
    const GameCon* gc = GameCon::Instance();
    const MapInfo* info = gc && gc->groundManager ? gc->groundManager->GetMapInfo() : nullptr;
    return info ? info->GetMedalLevel(time) : 0;
}
