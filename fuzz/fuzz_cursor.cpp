// The bytes as a cursor file (.cur, or .ico). A malformed one gives a null handle; a good one
// a cursor whose hot spot lies on its image, and which destroys once.
#include <QGuiApplication>
#include <QPixmap>

#include <cstdlib>
#include <string>

#include "CursorHandle.h"
#include "FuzzUtil.h"
#include "Windows.h"

namespace {

const char kName[] = "fuzz_cursor";

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
  // A cursor's image is a pixmap, which needs the application object.
  setenv("QT_QPA_PLATFORM", "offscreen", 0);
  static int argc = 1;
  static char arg0[] = "fuzz_cursor";
  static char* argv[] = {arg0, nullptr};
  static QGuiApplication app(argc, argv);
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
  static const std::string path = (fuzz::ScratchDir() / "cursor.cur").string();
  fuzz::WriteFile(path, data, size);
  try {
    HCURSOR cursor = LoadCursorFromFileA(path.c_str());
    fuzz::Count(cursor ? "cursor loaded" : "cursor refused");
    if (!cursor) return 0;
    const QPixmap image = cursor->Cursor.pixmap();
    fuzz::Check(!image.isNull() && image.width() <= 256 && image.height() <= 256, kName,
                "a loaded cursor has an image of at most 256 x 256");
    fuzz::Check(cursor->HotX >= 0 && cursor->HotX < image.width() && cursor->HotY >= 0 &&
                    cursor->HotY < image.height(),
                kName, "the hot spot lies on the image");
    fuzz::Check(DestroyCursor(cursor) == TRUE, kName, "a loaded cursor destroys");
    fuzz::Check(DestroyCursor(cursor) == FALSE, kName, "a destroyed cursor does not destroy again");
  } catch (const std::exception& e) {
    fuzz::Unexpected(kName, e);
  } catch (...) {
    fuzz::UnexpectedUnknown(kName);
  }
  return 0;
}
