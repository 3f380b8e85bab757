// Test programs run headless and never touch the user's own store or sound card.
#include <gtest/gtest.h>

#include <QApplication>
#include <cstdlib>
#include <filesystem>
#include <string>

#include "SysUtils.h"
#include "TestUtil.h"

int main(int argc, char** argv)
{
  setenv("QT_QPA_PLATFORM", "offscreen", 0);
  setenv("SDL_AUDIODRIVER", "dummy", 0);
  // A private configuration folder for this run: the registry store lives there.
  static TempDir config("config");
  setenv("XDG_CONFIG_HOME", config.Path().c_str(), 1);
  SetCommandLine(argc, argv);
  QApplication app(argc, argv);
  ::testing::InitGoogleTest(&argc, argv);
  return RUN_ALL_TESTS();
}
