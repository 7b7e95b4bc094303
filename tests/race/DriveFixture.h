#pragma once
// A scripted driver on real races: full throttle through the keyboard axes, and in the air it
// turns the car to meet the road where the car will come down, wheels first. On the ground it
// only pushes the nose down when the car rears up. It is a careful player, not a fast one: the
// levels' medal limits are set from its times.

#include "RaceFixture.h"

#include "foundation/OrnEvents.h"
#include "platform/core/ProjectSettings.h"
#include "platform/core/Transform.h"
#include "platform/math/Mathf.h"
#include "platform/physics/Physics.h"
#include "platform/physics/RaycastHit.h"
#include "platform/physics/Rigidbody.h"
#include "race/GroundManager.h"
#include "race/MapInfo.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <limits>
#include <string>
#include <vector>

struct DriveResult {
    bool finished = false;
    float time = 0; // the race clock at the end
    int stars = 0;
    int grade = 0;    // medal grade of the time
    float bronze = 0; // the level's easiest medal limit
    std::string end;  // "finish", "crash", "fall" or "stuck"
};

class DriveTest : public RaceTest {
protected:
    static constexpr float kStep = 0.5f; // metres between samples of the road profile

    // Plays one level to its end with the scripted driver; gives up after maxSeconds of race.
    DriveResult Drive(int chapter, int level, int carId, float maxSeconds = 150) {
        StartLevel(chapter, level, carId);
        DriveResult r;
        const MapInfo* info = gc() && gc()->groundManager ? gc()->groundManager->GetMapInfo() : nullptr;
        if (!info || !car())
            return r;
        r.bronze = info->levelTime.empty() ? 0.0f : info->levelTime.front();
        SampleRoad(*info);
        const int failuresBefore = GameData::Instance().failureForCollision;
        s_failed = false;
        OrnEvents::Instance().AddAction(OrnGameConfig::N_GameFailure, &OnFailure);

        Input::SetAnalogAxis("Vertical", 1.0f);
        const int maxFrames = static_cast<int>(maxSeconds * 60);
        int slowFrames = 0;
        for (int frame = 0; frame < maxFrames; ++frame) {
            if (CarController* c = car()) {
                const float u = PitchInput(*c);
                Input::SetAnalogAxis("Horizontal", u);
                if (m_trace && frame % 6 == 0) {
                    const Vector3 p = c->CarPosition();
                    const Vector3 f = c->transform()->forward();
                    std::printf("t %.2f z %.1f y %.2f pitch %.1f road %.1f u %.2f %c%c v %.1f\n",
                                frame / 60.0f, p.z, p.y, std::atan2(f.y, f.z) * 57.3f, SlopeAt(p.z) * 57.3f,
                                u, c->isFrontGround ? 'F' : '-', c->isRearGround ? 'R' : '-', c->Speed());
                }
            }
            engine->RunFrames(1);
            if (frame > 60 && gc() && !gc()->isStartGame)
                break;
            CarController* c = car();
            slowFrames = c && c->Speed() < 2.0f ? slowFrames + 1 : 0;
            if (frame > 120 && slowFrames > 300)
                break;
        }
        Input::SetAnalogAxis("Vertical", 0.0f);
        Input::SetAnalogAxis("Horizontal", 0.0f);
        engine->RunFrames(1);
        OrnEvents::Instance().DeleteAction(OrnGameConfig::N_GameFailure, &OnFailure);
        const bool failed = s_failed;

        r.time = gc()->gameTime;
        r.stars = gc()->starNumber;
        r.grade = info->GetMedalLevel(r.time);
        r.finished = !failed && !gc()->isStartGame && !gc()->isFailed && slowFrames <= 300;
        if (r.finished)
            r.end = "finish";
        else if (GameData::Instance().failureForCollision > failuresBefore)
            r.end = "crash";
        else if (failed)
            r.end = "fall";
        else
            r.end = "stuck";
        return r;
    }

private:
    static void OnFailure(const PelArg&) { s_failed = true; }
    static inline bool s_failed = false;

    // The road's height every kStep metres along z (NaN over gaps), cast from above once.
    void SampleRoad(const MapInfo& info) {
        m_z0 = info.minZ;
        m_heights.clear();
        const int mask = static_cast<int>(LayerMask::GetMask({"Ground"}));
        const float top = info.maxY + 20.0f;
        for (float z = info.minZ; z <= info.maxZ + 40.0f; z += kStep) {
            RaycastHit hit;
            const bool ok =
                Physics::Raycast(Vector3(0, top, z), Vector3(0, -1, 0), top - info.minY + 20.0f, mask, hit);
            m_heights.push_back(ok ? hit.point.y : std::numeric_limits<float>::quiet_NaN());
        }
    }
    float HeightAt(float z) const {
        const long i = std::lround((z - m_z0) / kStep);
        if (i < 0 || i >= static_cast<long>(m_heights.size()))
            return std::numeric_limits<float>::quiet_NaN();
        return m_heights[static_cast<size_t>(i)];
    }
    // Road slope (radians, positive uphill) around z, or 0 where there is no road.
    float SlopeAt(float z) const {
        const float a = HeightAt(z - 1.0f);
        const float b = HeightAt(z + 1.0f);
        if (std::isnan(a) || std::isnan(b))
            return 0.0f;
        return std::atan2(b - a, 2.0f);
    }
    // Where a thrown body starting at (y, z) with velocity (vy, vz) meets the road again.
    float LandingZ(float y, float z, float vy, float vz) const {
        for (float t = 0.05f; t < 4.0f; t += 0.05f) {
            const float pz = z + vz * t;
            const float py = y + vy * t - 0.5f * 9.81f * t * t;
            const float h = HeightAt(pz);
            if (!std::isnan(h) && py - 0.9f <= h)
                return pz;
        }
        return z + vz * 0.5f;
    }

    float PitchInput(const CarController& c) const {
        const Rigidbody* rb = c.body();
        if (!rb)
            return 0.0f;
        const Vector3 f = c.transform()->forward();
        const Vector3 p = c.CarPosition();
        const float pitch = std::atan2(f.y, f.z);    // nose-up angle
        const float spin = -rb->angularVelocity().x; // nose-up rate
        const bool grounded = c.isFrontGround || c.isRearGround;
        if (grounded) {
            // Only rear wheels down and the nose well above the road: push it back down.
            const float rel = pitch - SlopeAt(p.z);
            if (!c.isFrontGround && rel > 0.35f)
                return std::clamp(2.0f * rel + 0.5f * spin, 0.0f, 1.0f);
            return 0.0f;
        }
        const Vector3 v = rb->velocity();
        const float target = SlopeAt(LandingZ(p.y, p.z, v.y, v.z));
        const float u = 1.2f * (pitch - target) + 0.4f * spin;
        return std::clamp(u, -1.0f, 1.0f);
    }

    bool m_trace = std::getenv("GR_DRIVE_TRACE") != nullptr;
    float m_z0 = 0;
    std::vector<float> m_heights;
};
