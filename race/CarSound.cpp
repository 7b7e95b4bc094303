#include "race/CarSound.h"

#include "platform/audio/AudioSource.h"
#include "platform/core/GameObject.h"
#include "platform/core/Reflector.h"
#include "platform/math/Mathf.h"

void CarSound::Reflect(Reflector& r) {
    r.Field("pitchMin", &CarSound::pitchMin);
    r.Field("pitchMax", &CarSound::pitchMax);
}

void CarSound::Awake() {
    if (!GetComponent<AudioSource>())
        gameObject()->AddComponent<AudioSource>();
}

void CarSound::InitData() {
    targetPicth = pitchMin;
    carAudioSource = Ref<AudioSource>(GetComponent<AudioSource>());
    deltaPitch = pitchMax - pitchMin;
    if (carAudioSource)
        carAudioSource->volume = 0;
    isInit = true;
}

void CarSound::UpdatePitch(float carMotor, float /*carSpeed*/) {
    // The pitch follows the torque asked for, not the speed: full throttle sounds full even
    // while the car is held at its top speed.
    targetPicth = pitchMin + (maxMotor != 0 ? carMotor / maxMotor : 0.0f) * deltaPitch;
}

void CarSound::EnableSound(bool isEnable) {
    if (carAudioSource)
        carAudioSource->mute = !isEnable;
}

void CarSound::Update() {
    if (!isInit)
        return;
    AudioSource* source = carAudioSource.Get();
    if (!source)
        return;
    source->pitch = Mathf::Lerp(source->pitch, targetPicth, 0.1f);
    source->volume = Mathf::Lerp(source->volume, targetVolume, 0.05f);
}
