// Layer-internal: what a cursor handle holds, the decoder of cursor files and the hook through
// which the widget layer keeps window-class cursors.
#pragma once

#include <QCursor>
#include <QImage>

#include <cstddef>
#include <functional>

#include "Windows.h"

struct HICON__ {
  QCursor Cursor;  // carries the image and the hot spot
  int HotX = 0;
  int HotY = 0;
  bool Shared = false;  // a system cursor from LoadCursorA: DestroyCursor leaves it alone
};

// Stores `cursor` as the cursor of the window's class and returns the previous one (null when
// there was none). SetClassLongA(wnd, GCL_HCURSOR, ...) calls it; without a handler the call
// returns 0. An empty function removes the handler.
using TClassCursorHandler = std::function<HCURSOR(HWND wnd, HCURSOR cursor)>;
void SetClassCursorHandler(TClassCursorHandler handler);

// Decodes the bytes of a .cur (or .ico) file into a 32-bit ARGB image with its hot spot.
// Every count, offset and size is checked against `size`: false for anything malformed.
bool DecodeCursorFile(const unsigned char* data, std::size_t size, QImage& image, int& hotX, int& hotY);
