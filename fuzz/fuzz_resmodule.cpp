// The bytes as the resource module file. The module either does not load (a null handle)
// or every resource the game asks for is found or not found cleanly: found data lies wholly
// inside the module, bitmaps decode or raise EInvalidGraphic, strings fit their buffer.
#include <cstring>
#include <string>

#include "FuzzUtil.h"
#include "Graphics.h"
#include "Windows.h"

namespace {

const char kName[] = "fuzz_resmodule";

const char* const kWaves[] = {"CLICK", "ERROR", "LEVELUP", "TRUEANSWER", "FALSEANSWER"};
const char* const kBitmaps[] = {
    "StartScreen", "GAMEPANEL", "TEXTURE", "ListPanel", "texture", "QUESTION", "TRUEANSWERB",
    "FALSEANSWERB", "LEVELUP", "DIFF1", "DIFF2", "DIFF3", "mDIFF1", "mDIFF2", "mDIFF3",
    "COST10", "COST20", "COST30", "COST40", "PRICE", "S1", "S2",
};

// Reads every byte of a found resource, so the sanitizer sees a size that overstates it.
void Touch(HMODULE module, HRSRC res)
{
  HGLOBAL loaded = LoadResource(module, res);
  const DWORD size = SizeofResource(module, res);
  fuzz::Check(loaded != nullptr, kName, "a found resource loads");
  const auto* p = static_cast<const unsigned char*>(LockResource(loaded));
  fuzz::Check(p != nullptr, kName, "a loaded resource locks");
  unsigned sum = 0;
  for (DWORD i = 0; i < size; ++i) sum += p[i];
  volatile unsigned sink = sum;
  (void)sink;
  FreeResource(loaded);
}

void LoadBitmap(HMODULE module, const char* name, int id)
{
  TBitmap bmp;
  try {
    if (name)
      bmp.LoadFromResourceName(module, name);
    else
      bmp.LoadFromResourceID(module, id);
    fuzz::Count("bitmap decoded");
  } catch (const EInvalidGraphic&) {
    fuzz::Count("bitmap EInvalidGraphic");
  } catch (const EResNotFound&) {
    fuzz::Count("bitmap EResNotFound");
  }
}

void LookUpEverything(HMODULE module)
{
  for (const char* wave : kWaves)
    if (HRSRC res = FindResourceA(module, wave, "WAVE")) {
      fuzz::Count("wave found");
      Touch(module, res);
    }
  for (const char* name : kBitmaps) {
    if (HRSRC res = FindResourceA(module, name, RT_BITMAP)) Touch(module, res);
    LoadBitmap(module, name, 0);
  }
  for (int id = 1; id <= 5; ++id) {
    if (HRSRC res = FindResourceA(module, MAKEINTRESOURCEA(id), RT_BITMAP)) Touch(module, res);
    LoadBitmap(module, nullptr, id);
  }
  for (UINT id = 1; id <= 5; ++id) {
    // Guard bytes after the buffer: a string may never be written past bufferMax.
    char buf[256 + 8];
    std::memset(buf, 0x5A, sizeof buf);
    const int n = LoadStringA(module, id, buf, 256);
    if (n > 0) fuzz::Count("string found");
    fuzz::Check(n >= 0 && n < 256 && buf[n] == '\0', kName, "a string and its zero fit the buffer");
    for (std::size_t k = 256; k < sizeof buf; ++k)
      fuzz::Check(buf[k] == 0x5A, kName, "nothing is written past the buffer");
    std::string tiny(2, 'x');
    const int m = LoadStringA(module, id, tiny.data(), 1);
    fuzz::Check(m == 0 && tiny[0] == '\0' && tiny[1] == 'x', kName, "a one-byte buffer holds only the zero");
  }
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) { return 0; }

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
  static const std::string path = (fuzz::ScratchDir() / "Media.dll").string();
  fuzz::WriteFile(path, data, size);
  try {
    HMODULE module = LoadLibraryA(path.c_str());
    fuzz::Count(module ? "module loaded" : "module refused");
    if (!module) return 0;
    LookUpEverything(module);
    fuzz::Check(FreeLibrary(module) == TRUE, kName, "a loaded module frees");
    // A freed handle finds nothing; it must not reach the freed bytes.
    fuzz::Check(FindResourceA(module, "CLICK", "WAVE") == nullptr, kName, "a freed module finds nothing");
  } catch (const std::exception& e) {
    fuzz::Unexpected(kName, e);
  } catch (...) {
    fuzz::UnexpectedUnknown(kName);
  }
  return 0;
}
