// Layer-internal view of the sound device, for tests and shutdown.
#pragma once

// Stops any sound and closes the audio device. Safe to call more than once.
void ShutdownSound();
// True while a sound started by PlaySoundA is still being heard.
bool IsSoundPlaying();
