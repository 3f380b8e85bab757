// Exceptions, formatting, conversions and file-name functions of the class library.
#pragma once

#include <exception>
#include <initializer_list>
#include <type_traits>

#include "System.h"

// One argument of Format: a whole number or a text.
class TVarRec {
public:
  enum Kind { vtInteger, vtString };

  template <class T>
    requires(std::is_integral_v<T> && !std::is_same_v<T, bool> && !std::is_same_v<T, char>)
  TVarRec(T v) : FKind(vtInteger), FInt(static_cast<Int64>(v))
  {
  }
  TVarRec(const AnsiString& s) : FKind(vtString), FStr(s) {}
  TVarRec(const char* s) : FKind(vtString), FStr(s ? s : "") {}

  Kind GetKind() const { return FKind; }
  Int64 AsInteger() const { return FInt; }
  const AnsiString& AsString() const { return FStr; }

private:
  Kind FKind;
  Int64 FInt = 0;
  AnsiString FStr;
};

using TVarRecs = std::initializer_list<TVarRec>;

// Formats like the class library's Format. Conversions: %d, %i (signed), %u, %x (hex), %s
// (text) and %% (a percent sign), each with optional index "n:", "-" (left justify),
// width and precision. A conversion that has no argument, or an argument of the wrong kind,
// raises EConvertError: a format string can never read past its arguments.
AnsiString Format(const AnsiString& fmt, TVarRecs args);

// Base of all exceptions of the class library and the game.
class Exception : public std::exception {
public:
  explicit Exception(const AnsiString& msg) : FMessage(msg) {}
  Exception(const AnsiString& fmt, TVarRecs args);
  ~Exception() override = default;

  const AnsiString& Message() const { return FMessage; }
  void SetMessage(const AnsiString& msg) { FMessage = msg; }
  // The message in the 1251 code page, as the rest of the game's text.
  const char* what() const noexcept override { return FMessage.c_str(); }

private:
  AnsiString FMessage;
};

#define TAZ_EXCEPTION_CLASS(Name, Base) \
  class Name : public Base {            \
  public:                               \
    using Base::Base;                   \
  }

TAZ_EXCEPTION_CLASS(EAbort, Exception);
TAZ_EXCEPTION_CLASS(EConvertError, Exception);
TAZ_EXCEPTION_CLASS(ERangeError, Exception);
TAZ_EXCEPTION_CLASS(EInOutError, Exception);
TAZ_EXCEPTION_CLASS(EOutOfMemory, Exception);

// Conversions. StrToInt raises EConvertError "'%s' is not a valid integer value" for text
// that is not a whole number in the 32-bit range; decimal, and hexadecimal with "$" or "0x"
// (also after a sign), are accepted; leading blanks are skipped.
AnsiString IntToStr(Int64 value);
Integer StrToInt(const AnsiString& s);
Integer StrToIntDef(const AnsiString& s, Integer def);
bool TryStrToInt(const AnsiString& s, Integer& value);

AnsiString Trim(const AnsiString& s);
AnsiString TrimLeft(const AnsiString& s);
AnsiString TrimRight(const AnsiString& s);

// File names. Game code writes Windows-style paths ("dir\Data\file"); these functions accept
// both "\" and "/" as separators. Existence tests map the path to the file system (see
// FilePaths.h): a name that does not exist as written is found without regard to case.
AnsiString ExtractFilePath(const AnsiString& fileName);  // with the trailing separator
AnsiString ExtractFileDir(const AnsiString& fileName);   // without it
AnsiString ExtractFileName(const AnsiString& fileName);
AnsiString ExtractFileExt(const AnsiString& fileName);
AnsiString IncludeTrailingPathDelimiter(const AnsiString& dir);
AnsiString ExcludeTrailingPathDelimiter(const AnsiString& dir);
bool FileExists(const AnsiString& fileName);
bool DirectoryExists(const AnsiString& dir);
bool DeleteFile(const AnsiString& fileName);
AnsiString GetCurrentDir();

// ParamStr(0): the full file name of the running program. Other indexes: the command-line
// arguments, or an empty text.
AnsiString ParamStr(int index);
int ParamCount();
// Called by the program's main() so ParamStr can answer; optional (ParamStr(0) works without).
void SetCommandLine(int argc, char** argv);
