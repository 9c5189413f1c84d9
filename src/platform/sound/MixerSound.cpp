/*
 * Forwards each call on a sound's handle to the shared device together with its voice. The
 * destructor releases the voice, so a paused or waiting sound frees its channel when its handle
 * goes.
 */
#include "platform/sound/MixerSound.h"

#include <utility>

MixerSound::MixerSound(std::shared_ptr<MixerDevice> device, MixerVoice voice)
    : _device(std::move(device)), _voice(voice) {}

MixerSound::~MixerSound() { _device->release(_voice); }

void MixerSound::SetPan(float pan) { _device->setPan(_voice, pan); }
void MixerSound::SetVolume(float volume) { _device->setVolume(_voice, volume); }
void MixerSound::SetPaused(bool paused) { _device->setPaused(_voice, paused); }
bool MixerSound::IsFinished() { return _device->isFinished(_voice); }
void MixerSound::Stop() { _device->stop(_voice); }
