// Layer-internal view of the sound device, for tests and shutdown.
#pragma once

#include <functional>

// Stops any sound and closes the audio device. Safe to call more than once.
void ShutdownSound();
// True while a sound started by PlaySoundA is still being heard.
bool IsSoundPlaying();
// Tests: called with every sound PlaySoundA is asked for (the memory image, or null for a
// stop), before it plays. An empty function (the default) observes nothing.
void SetSoundObserver(std::function<void(const void* sound)> observer);
