#pragma once
// Whole-file reads and writes. Errors carry the operating system's message.
#include <filesystem>

#include "qv/error.hpp"
#include "qv/pack.hpp"

namespace qv {

Result<Bytes> read_file(const std::filesystem::path& path);

// Writes through a temporary file beside the target and a rename, so a failed
// write never leaves a half-written file where a good one was.
Result<void> write_file_atomic(const std::filesystem::path& path, ByteView bytes);

// Removes the temporary files of write_file_atomic for this path whose
// writing process is gone (it died before its rename). Best effort.
void remove_abandoned_temp_files(const std::filesystem::path& path);

}  // namespace qv
