// Shared pieces of the fuzz harnesses: a private scratch folder, whole-file writes, and the
// report of an exception that a reader must never raise.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <exception>
#include <filesystem>
#include <string>

// Every harness defines both; the fuzzing engine or the replay main calls them.
extern "C" int LLVMFuzzerInitialize(int* argc, char*** argv);
extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size);

namespace fuzz {

// This process's own scratch folder, made on first use in a memory file system when there
// is one (the harnesses that go through files write one per input), removed at exit.
const std::filesystem::path& ScratchDir();

// Replaces the file with exactly these bytes; aborts when that cannot be done, since a
// harness that cannot write its input tests nothing.
void WriteFile(const std::filesystem::path& path, const void* data, std::size_t size);

// Where the harness's own reports go: a copy of standard error taken at start-up, so they
// still reach the engine's log when a run closes standard error to quieten the readers.
std::FILE* Log();

// Reports an exception the reader's contract does not allow and aborts, so that the engine
// records the input as a crash.
[[noreturn]] void Unexpected(const char* harness, const std::exception& e);
[[noreturn]] void UnexpectedUnknown(const char* harness);

// Aborts with the message when the condition does not hold: a reader broke its own promise.
void Check(bool condition, const char* harness, const char* what);

// Counts an outcome of the harness (a load that worked, an error of a kind). With FUZZ_STATS
// set in the environment the counts are printed at exit: a quick look at whether the seeds
// reach the paths they are meant to.
void Count(const char* outcome);

// Folder of the committed fuzz material (corpora, dictionaries, the harness media module).
std::filesystem::path SourceDir();

}  // namespace fuzz
