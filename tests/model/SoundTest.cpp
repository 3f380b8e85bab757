/*
 * Plays waves through SDL's disk audio driver and judges what was heard by counting sample values
 * in the raw file it writes. The waves built here hold one constant value each, so a count tells
 * how much of one was played. The fixture points SDL at that file, and its tests shut the sound
 * down before reading it. The last test names a driver that does not exist and expects playing to
 * succeed in silence.
 */
#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <thread>

#include "ModelFixture.h"
#include "Sound.h"

namespace {

using Clock = std::chrono::steady_clock;

void Sleep(int ms) { std::this_thread::sleep_for(std::chrono::milliseconds(ms)); }

// Counts the samples of the recorded output that equal `value`.
size_t CountSamples(const Bytes& raw, short value)
{
  size_t n = 0;
  // Samples are 16-bit, low byte first, and an odd last byte is skipped. The bytes 0x30 0xF8 join
  // to 0xF830 = 63536, which the cast turns into -2000.
  for (size_t i = 0; i + 1 < raw.size(); i += 2)
    if (static_cast<short>(raw[i] | raw[i + 1] << 8) == value) ++n;
  return n;
}

// The sound device writes what it plays to a file, in real time.
class Sound : public MediaTest {
protected:
  void SetUp() override
  {
    MediaTest::SetUp();
    // SDL reads these variables when its audio starts, so sound left from an earlier test is shut
    // down before they change.
    ShutdownSound();
    setenv("SDL_AUDIODRIVER", "disk", 1);
    setenv("SDL_DISKAUDIOFILE", Out().c_str(), 1);
  }
  void TearDown() override
  {
    ShutdownSound();
    setenv("SDL_AUDIODRIVER", "dummy", 1);
  }
  std::string Out() const { return (Config->Path() / "played.raw").string(); }
};

}  // namespace

TEST_F(Sound, PlaysAsynchronouslyAndANewSoundCutsOffTheOld)
{
  const Bytes first = MakeWave(std::vector<short>(22050, 1000));  // one second
  const Bytes second = MakeWave(std::vector<short>(4410, -2000)); // a fifth of a second

  auto start = Clock::now();
  ASSERT_TRUE(PlaySoundA(reinterpret_cast<LPCSTR>(first.data()), nullptr, SND_MEMORY | SND_ASYNC));
  EXPECT_LT(Clock::now() - start, std::chrono::milliseconds(200)) << "returns while the sound plays";
  EXPECT_TRUE(IsSoundPlaying());
  Sleep(250);
  ASSERT_TRUE(PlaySoundA(reinterpret_cast<LPCSTR>(second.data()), nullptr, SND_MEMORY | SND_ASYNC));
  // The second sound lasts 4410 / 22050 = 0.2 s and is over by now. At about 850 ms the first
  // would still be playing had it not been cut off.
  Sleep(600);
  EXPECT_FALSE(IsSoundPlaying());
  ShutdownSound();

  Bytes raw = ReadFileBytes(Out());
  size_t heardFirst = CountSamples(raw, 1000);
  EXPECT_GT(heardFirst, 0u);
  // About 250 ms of play gives some 5500 samples; the limit of 16537 leaves room for buffering and
  // late timers.
  EXPECT_LT(heardFirst, 22050u * 3 / 4) << "the first sound was cut off";
  EXPECT_EQ(CountSamples(raw, -2000), 4410u) << "the second sound played whole";
}

TEST_F(Sound, ResourceSoundsAndTheNullHandle)
{
  HRSRC res = FindResourceA(MediaModule, "click", "WAVE");
  ASSERT_NE(res, nullptr);
  HGLOBAL click = LoadResource(MediaModule, res);
  PlayResourceSound(click);
  EXPECT_TRUE(IsSoundPlaying());
  PlayResourceSound(nullptr);  // a sound that was not found only stops the one playing
  EXPECT_FALSE(IsSoundPlaying());
  ClickSound = click;
  PlayClickSound(nullptr);
  Sleep(300);
  ShutdownSound();
  ClickSound = nullptr;
  size_t heard = CountSamples(ReadFileBytes(Out()), 1000);
  EXPECT_GE(heard, 2205u) << "the click after the stop played whole";
  EXPECT_LT(heard, 2u * 2205) << "the stopped click did not";
}

TEST(SoundWithoutDevice, IsSilentAndSucceeds)
{
  ShutdownSound();
  setenv("SDL_AUDIODRIVER", "no-such-driver", 1);
  const Bytes wave = MakeWave(std::vector<short>(100, 5));
  EXPECT_TRUE(PlaySoundA(reinterpret_cast<LPCSTR>(wave.data()), nullptr, SND_MEMORY | SND_ASYNC));
  EXPECT_FALSE(IsSoundPlaying());
  ShutdownSound();
  setenv("SDL_AUDIODRIVER", "dummy", 1);
}
