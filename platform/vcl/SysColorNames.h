// The class library's names of the system colours, and their resolution to RGB.
//
// A system colour is a reference, 0x80000000 | the element's index, that follows the
// application's table of system colours (GetSysColor/SetSysColors): a control painted in
// clBtnFace changes when the button face colour does.
#pragma once

#include <cstdint>

using TColor = std::int32_t;  // as in Graphics.h

constexpr TColor clSystemColorBase = static_cast<TColor>(0x80000000u);
constexpr TColor SysColorRef(int index) { return static_cast<TColor>(0x80000000u | static_cast<unsigned>(index)); }

constexpr TColor clScrollBar = SysColorRef(0);
constexpr TColor clBackground = SysColorRef(1);
constexpr TColor clActiveCaption = SysColorRef(2);
constexpr TColor clInactiveCaption = SysColorRef(3);
constexpr TColor clMenu = SysColorRef(4);
constexpr TColor clWindow = SysColorRef(5);
constexpr TColor clWindowFrame = SysColorRef(6);
constexpr TColor clMenuText = SysColorRef(7);
constexpr TColor clWindowText = SysColorRef(8);
constexpr TColor clCaptionText = SysColorRef(9);
constexpr TColor clActiveBorder = SysColorRef(10);
constexpr TColor clInactiveBorder = SysColorRef(11);
constexpr TColor clAppWorkSpace = SysColorRef(12);
constexpr TColor clHighlight = SysColorRef(13);
constexpr TColor clHighlightText = SysColorRef(14);
constexpr TColor clBtnFace = SysColorRef(15);
constexpr TColor clBtnShadow = SysColorRef(16);
constexpr TColor clGrayText = SysColorRef(17);
constexpr TColor clBtnText = SysColorRef(18);
constexpr TColor clInactiveCaptionText = SysColorRef(19);
constexpr TColor clBtnHighlight = SysColorRef(20);
constexpr TColor cl3DDkShadow = SysColorRef(21);
constexpr TColor cl3DLight = SysColorRef(22);
constexpr TColor clInfoText = SysColorRef(23);
constexpr TColor clInfoBk = SysColorRef(24);
constexpr TColor clHotLight = SysColorRef(26);
constexpr TColor clGradientActiveCaption = SysColorRef(27);
constexpr TColor clGradientInactiveCaption = SysColorRef(28);
constexpr TColor clMenuHighlight = SysColorRef(29);
constexpr TColor clMenuBar = SysColorRef(30);

// True for a system colour reference (any colour with the top bit set).
constexpr bool IsSysColorRef(TColor color) { return color < 0; }

// A system colour reference resolved through the application's current table (its low byte
// is the element; an element outside the table gives black); any other colour, clNone and
// clDefault included, is returned as it is.
std::int32_t ColorToRGB(TColor color);
