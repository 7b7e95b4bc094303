/*
 * Registers the clip loaders, which skips itself when already done, then AudioSource by name.
 */
#include "platform/audio/AudioComponents.h"

#include "platform/audio/AudioClipLoader.h"
#include "platform/audio/AudioSource.h"
#include "platform/core/ComponentRegistry.h"

void RegisterAudioComponents() {
    AudioClipLoader::RegisterLoaders();
    ComponentRegistry::Register<AudioSource>("AudioSource");
}
