// The subset of the Windows API that the game calls: modules and resources, sound.
#pragma once

#include <cstddef>
#include <cstdint>

#include "../vcl/System.h"

struct HINSTANCE__;
using HINSTANCE = HINSTANCE__*;
using HMODULE = HINSTANCE;
struct HRSRC__;
using HRSRC = HRSRC__*;
using HGLOBAL = void*;
using LPCSTR = const char*;
using LPSTR = char*;
using LPVOID = void*;
struct HICON__;
using HICON = HICON__*;
using HCURSOR = HICON;

// A resource name or type is a text or a number below 0x10000 carried in the pointer.
inline LPCSTR MAKEINTRESOURCEA(unsigned id)
{
  return reinterpret_cast<LPCSTR>(static_cast<std::uintptr_t>(static_cast<Word>(id)));
}
#define MAKEINTRESOURCE MAKEINTRESOURCEA
inline bool IS_INTRESOURCE(LPCSTR p) { return (reinterpret_cast<std::uintptr_t>(p) >> 16) == 0; }

#define RT_CURSOR MAKEINTRESOURCEA(1)
#define RT_BITMAP MAKEINTRESOURCEA(2)
#define RT_ICON MAKEINTRESOURCEA(3)
#define RT_STRING MAKEINTRESOURCEA(6)
#define RT_RCDATA MAKEINTRESOURCEA(10)
#define RT_GROUP_CURSOR MAKEINTRESOURCEA(12)

// Opens a resource module (a PE32 or PE32+ file). A bare name is looked for in the
// program's own folder first, then in the current directory. Null when the file is missing
// or is not a well-formed module; a malformed module never causes a read out of bounds.
HMODULE LoadLibraryA(LPCSTR fileName);
BOOL FreeLibrary(HMODULE module);

// Finds a resource by name or number (MAKEINTRESOURCE) and type; names compare without
// regard to case. Null when there is none.
HRSRC FindResourceA(HMODULE module, LPCSTR name, LPCSTR type);
// The resource's data; it stays valid until the module is freed.
HGLOBAL LoadResource(HMODULE module, HRSRC res);
LPVOID LockResource(HGLOBAL data);
DWORD SizeofResource(HMODULE module, HRSRC res);
BOOL FreeResource(HGLOBAL data);
// Copies string `id` of the module's string tables into the buffer as 1251 text, cut to
// bufferMax - 1 characters and terminated; returns the number of characters copied
// (0 when there is no such string).
int LoadStringA(HINSTANCE instance, UINT id, LPSTR buffer, int bufferMax);

// Sound.
constexpr DWORD SND_SYNC = 0x0000;
constexpr DWORD SND_ASYNC = 0x0001;
constexpr DWORD SND_NODEFAULT = 0x0002;
constexpr DWORD SND_MEMORY = 0x0004;
constexpr DWORD SND_LOOP = 0x0008;
constexpr DWORD SND_NOSTOP = 0x0010;
constexpr DWORD SND_PURGE = 0x0040;
constexpr DWORD SND_FILENAME = 0x00020000;

// With SND_MEMORY, `sound` points at a complete WAVE file image. Playback is asynchronous:
// the call returns at once. A new sound cuts off the one playing; a null sound only stops
// it. Without an audio device the call is silent and still succeeds. Only memory images are
// played; other requests only stop the current sound and return false.
BOOL PlaySoundA(LPCSTR sound, HMODULE module, DWORD flags);

constexpr BOOL TRUE = 1;
constexpr BOOL FALSE = 0;
