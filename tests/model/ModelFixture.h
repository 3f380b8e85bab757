// Shared set-up for model tests: a media module with the five logos and the sounds, and a
// private registry store per test.
#pragma once

#include <gtest/gtest.h>

#include <cstdlib>
#include <memory>
#include <string>

#include "MyGameClasses.h"
#include "ResourceModule.h"
#include "TestUtil.h"

// Runs `f` and returns the message of the exception of type E it raises; fails the test when
// it raises nothing or something else.
template <class E, class F>
std::string MessageOf(F&& f)
{
  try {
    f();
  } catch (const E& e) {
    return e.Message();
  } catch (const std::exception& e) {
    ADD_FAILURE() << "unexpected exception: " << e.what();
    return "<other exception>";
  }
  ADD_FAILURE() << "no exception";
  return "<none>";
}

class MediaTest : public ::testing::Test {
protected:
  static void SetUpTestSuite()
  {
    Dir = new TempDir("media");
    std::string rc;
    for (int i = 1; i <= 5; ++i) {
      // Logo i is an (i+1) x 3 bitmap, so each logo is told apart by its width.
      WriteFileBytes(*Dir / ("logo" + std::to_string(i) + ".bmp"), MakeBmp24(i + 1, 3, 0x102030u * i));
      rc += std::to_string(i) + " BITMAP \"logo" + std::to_string(i) + ".bmp\"\n";
    }
    WriteFileBytes(*Dir / "click.wav", MakeWave(std::vector<short>(2205, 1000)));
    rc += "CLICK WAVE \"click.wav\"\n";
    ASSERT_TRUE(BuildResourceModule(Dir->Path(), rc, *Dir / "Media.dll"));
    MediaModule = LoadLibraryA((Dir->Str() + "/Media.dll").c_str());
    ASSERT_NE(MediaModule, nullptr);
  }

  static void TearDownTestSuite()
  {
    FreeLibrary(MediaModule);
    MediaModule = nullptr;
    delete Dir;
    Dir = nullptr;
  }

  void SetUp() override
  {
    Config = std::make_unique<TempDir>("reg");
    setenv("XDG_CONFIG_HOME", Config->Str().c_str(), 1);
  }

  static inline TempDir* Dir = nullptr;
  std::unique_ptr<TempDir> Config;
};
