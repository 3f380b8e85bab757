// The ink of the sign on a flat button, read from a picture of the button's parent: what
// lies inside the button's frame and differs from its face.
#pragma once

#include <QImage>

#include <algorithm>
#include <cstdlib>

#include "ControlsFixture.h"

struct TButtonInk {
  TRect Box{1000, 1000, -1000, -1000};  // in the button's own coordinates
  int Pixels = 0;
  int Darkest = 255;     // the lowest channel mean of an ink pixel
  int Brightest = 0;     // the highest, to catch a highlight lighter than the face
  int FaceLevel = 0;     // the face's channel mean
  // Twice the distance of the ink box's centre from the button's centre, across and down.
  int OffX2 = 0, OffY2 = 0;
};

inline int ChannelMean(TColor c) { return ((c & 0xFF) + ((c >> 8) & 0xFF) + ((c >> 16) & 0xFF)) / 3; }

inline TButtonInk InkOf(const QImage& shot, const TRect& button, TColor face)
{
  TButtonInk ink;
  ink.FaceLevel = ChannelMean(face);
  for (int y = button.Top + 1; y < button.Bottom - 1; ++y)
    for (int x = button.Left + 1; x < button.Right - 1; ++x) {
      const TColor c = PixelOf(shot, x, y);
      if (c == face) continue;
      ++ink.Pixels;
      const int bx = x - button.Left, by = y - button.Top;
      ink.Box.Left = std::min(ink.Box.Left, bx);
      ink.Box.Top = std::min(ink.Box.Top, by);
      ink.Box.Right = std::max(ink.Box.Right, bx + 1);
      ink.Box.Bottom = std::max(ink.Box.Bottom, by + 1);
      ink.Darkest = std::min(ink.Darkest, ChannelMean(c));
      ink.Brightest = std::max(ink.Brightest, ChannelMean(c));
    }
  ink.OffX2 = ink.Box.Left + ink.Box.Right - button.Width();
  ink.OffY2 = ink.Box.Top + ink.Box.Bottom - button.Height();
  return ink;
}
