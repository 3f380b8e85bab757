// Layer-internal hooks of the message box and the shell.
#pragma once

#include <functional>
#include <vector>

#include "Windows.h"

class QMessageBox;
class QUrl;
class QWidget;

// The widget of a window handle, for message boxes that have an owner. Set by the widget
// layer; without it every box is shown without an owner.
using TWindowWidgetResolver = std::function<QWidget*(HWND wnd)>;
void SetWindowWidgetResolver(TWindowWidgetResolver resolver);

// Called with each box MessageBoxA shows, once it is on screen and its loop runs. A test
// answers it by clicking one of its buttons (box.button(QMessageBox::Yes)->click()) or by
// closing it. An empty function removes the hook.
//
// With no hook on a platform where nobody can answer (offscreen, minimal) the box is not
// shown: the text goes to the error output and MessageBoxA returns the default button's ID.
using TMessageBoxHook = std::function<void(QMessageBox& box)>;
void SetMessageBoxHook(TMessageBoxHook hook);

// Opens a URL in the desktop's default program for it; true when one was started. The
// default is QDesktopServices::openUrl; tests put their own. An empty function restores the
// default.
using TOpenUrlHandler = std::function<bool(const QUrl& url)>;
void SetOpenUrlHandler(TOpenUrlHandler handler);

// Takes every ShellExecuteA request in place of the shell while set: a scripted shell for
// tests, which sees the request as the caller made it and answers its result. An empty
// function gives the requests back to the shell.
struct TShellRequest {
  AnsiString Operation, File, Parameters, Directory;  // empty for a null argument
  INT ShowCmd = 0;
};
using TShellExecuteHook = std::function<HINSTANCE(const TShellRequest& request)>;
void SetShellExecuteHook(TShellExecuteHook hook);

// The arguments of a Windows command line (the part after the program): blanks separate,
// double quotes group, 2n backslashes before a quote are n backslashes and the quote counts,
// 2n+1 are n and a literal quote, "" inside quotes is a literal quote.
std::vector<AnsiString> SplitCommandLine(const AnsiString& parameters);
