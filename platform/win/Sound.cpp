// PlaySoundA on SDL2 audio: memory WAVE images, played asynchronously, one at a time.
#include <SDL.h>

#include <cstdio>
#include <cstring>
#include <vector>

#include "ResourceExtent.h"
#include "Sound.h"
#include "Windows.h"

namespace {

// One output format for the whole program; every sound is converted to it.
constexpr int kRate = 22050;
constexpr SDL_AudioFormat kFormat = AUDIO_S16SYS;
constexpr Uint8 kChannels = 1;

struct Device {
  bool tried = false;
  SDL_AudioDeviceID id = 0;
};

Device& Dev()
{
  static Device d;
  return d;
}

// Opens the device on first use. No device (no driver, no sound card) leaves id 0: silence.
SDL_AudioDeviceID OpenDevice()
{
  Device& d = Dev();
  if (d.tried) return d.id;
  d.tried = true;
  SDL_SetHint(SDL_HINT_NO_SIGNAL_HANDLERS, "1");
  if (SDL_InitSubSystem(SDL_INIT_AUDIO) != 0) return 0;
  SDL_AudioSpec want{};
  want.freq = kRate;
  want.format = kFormat;
  want.channels = kChannels;
  want.samples = 1024;
  want.callback = nullptr;  // queued audio
  d.id = SDL_OpenAudioDevice(nullptr, 0, &want, nullptr, 0);
  if (d.id == 0) SDL_QuitSubSystem(SDL_INIT_AUDIO);
  return d.id;
}

// Size of a RIFF image as its header tells, bounded by what the memory is known to hold.
size_t WaveImageSize(const unsigned char* p)
{
  size_t known = ResourceBytesAvailable(p);
  if (known != 0 && known < 12) return 0;
  if (std::memcmp(p, "RIFF", 4) != 0 || std::memcmp(p + 8, "WAVE", 4) != 0) return 0;
  Uint32 riff = static_cast<Uint32>(p[4]) | static_cast<Uint32>(p[5]) << 8 |
                static_cast<Uint32>(p[6]) << 16 | static_cast<Uint32>(p[7]) << 24;
  size_t size = static_cast<size_t>(riff) + 8;
  if (known != 0 && size > known) size = known;
  return size;
}

bool Queue(SDL_AudioDeviceID dev, const unsigned char* image, size_t size)
{
  SDL_AudioSpec wav{};
  Uint8* buf = nullptr;
  Uint32 len = 0;
  SDL_RWops* rw = SDL_RWFromConstMem(image, static_cast<int>(size));
  if (!rw || !SDL_LoadWAV_RW(rw, 1, &wav, &buf, &len)) return false;
  SDL_AudioCVT cvt;
  int need = SDL_BuildAudioCVT(&cvt, wav.format, wav.channels, wav.freq, kFormat, kChannels, kRate);
  bool ok = need >= 0;
  if (ok && need > 0) {
    std::vector<Uint8> work(static_cast<size_t>(len) * static_cast<size_t>(cvt.len_mult));
    std::memcpy(work.data(), buf, len);
    cvt.buf = work.data();
    cvt.len = static_cast<int>(len);
    ok = SDL_ConvertAudio(&cvt) == 0 && SDL_QueueAudio(dev, work.data(), static_cast<Uint32>(cvt.len_cvt)) == 0;
  } else if (ok) {
    ok = SDL_QueueAudio(dev, buf, len) == 0;
  }
  SDL_FreeWAV(buf);
  return ok;
}

std::function<void(const void*)>& Observer()
{
  static std::function<void(const void*)> observer;
  return observer;
}

}  // namespace

void SetSoundObserver(std::function<void(const void* sound)> observer) { Observer() = std::move(observer); }

BOOL PlaySoundA(LPCSTR sound, HMODULE module, DWORD flags)
{
  if (Observer()) Observer()(sound);
  SDL_AudioDeviceID dev = OpenDevice();
  // Whatever comes next, the sound that plays now stops.
  if (dev) SDL_ClearQueuedAudio(dev);
  if (!sound) return TRUE;
  if (!(flags & SND_MEMORY)) return FALSE;
  const auto* image = reinterpret_cast<const unsigned char*>(sound);
  size_t size = WaveImageSize(image);
  if (size == 0) return FALSE;
  if (!dev) return TRUE;  // no audio device: silence
  if (!Queue(dev, image, size)) return FALSE;
  SDL_PauseAudioDevice(dev, 0);
  if (!(flags & SND_ASYNC)) {
    while (SDL_GetQueuedAudioSize(dev) > 0) SDL_Delay(5);
  }
  return TRUE;
}

bool IsSoundPlaying()
{
  Device& d = Dev();
  return d.id != 0 && SDL_GetQueuedAudioSize(d.id) > 0;
}

void ShutdownSound()
{
  Device& d = Dev();
  if (d.id) {
    SDL_ClearQueuedAudio(d.id);
    SDL_CloseAudioDevice(d.id);
    SDL_QuitSubSystem(SDL_INIT_AUDIO);
  }
  d = Device{};
}
