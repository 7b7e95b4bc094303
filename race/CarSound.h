#pragma once
// The engine sound of a car: a looping clip whose pitch follows the strongest motor torque and
// whose volume follows the race, both eased every frame.

#include "platform/core/Component.h"
#include "platform/core/Ref.h"

class AudioSource;
class Reflector;

class CarSound : public Component {
public:
    Ref<AudioSource> carAudioSource;
    float pitchMin = 0.6f;
    float pitchMax = 1.5f;
    float deltaPitch = 0.9f;
    float maxMotor = 0;
    float maxSpeed = 0;
    float targetPicth = 0.6f;
    float targetVolume = 0;
    bool isInit = false;

    void Awake() override; // an engine sound needs a source: one is added when missing
    void InitData();
    void UpdatePitch(float carMotor, float carSpeed);
    void UpdateVolume(float _volume) { targetVolume = _volume; }
    void EnableSound(bool isEnable);
    void Update() override;

    static void Reflect(Reflector& r);
};
