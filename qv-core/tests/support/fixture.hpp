#pragma once
// Builders of test databases and pack containers, made fresh by each test.
#include <cstdint>
#include <string>
#include <string_view>

#include "qv/pack.hpp"

namespace qv::testing {

// Runs the SQL script on a new in-memory database and returns its file image.
Bytes sqlite_image(std::string_view sql);

// A well-formed container for the image (zstd level 3 by default).
Bytes make_pack(ByteView image, std::uint16_t year = 2026, int level = 3);

// A new in-memory database, writable, with the SQL script run on it.
Db memory_db(std::string_view sql);

// The standard output of a shell command (tools such as pdftotext).
std::string run_command(const std::string& command);

}  // namespace qv::testing
