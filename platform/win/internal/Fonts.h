// Layer-internal: the family a face name stands for, and the widget layer's message hook.
#pragma once

#include <QString>

#include <functional>

#include "Windows.h"

// The family to give a QFont for a face name the game asks for (1251 text):
// - the face itself when the system or the application has a family of that name;
// - for a face that an added font file stands in for (the file "comic.ttf" for
//   "Comic Sans MS"), the family that file provides;
// - for "Comic Sans MS" otherwise, the family of the font file added last, if any;
// - else the face itself, left to the font system's own substitution.
QString FontFamilyFor(const AnsiString& faceName);

// Routes SendMessageA to the widget layer's windows (HWND_BROADCAST included). Without a
// handler SendMessageA does nothing and returns 0. An empty function removes the handler.
using TSendMessageHandler = std::function<LRESULT(HWND wnd, UINT msg, WPARAM wParam, LPARAM lParam)>;
void SetSendMessageHandler(TSendMessageHandler handler);
