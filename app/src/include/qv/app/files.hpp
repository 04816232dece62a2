#pragma once
// The file commands: bytes saved where the user chose, the proposed path of an
// exported guide, the last plan opened, and WAV recordings turned into AAC.
#include <string>
#include <string_view>

#include "qv/app/command.hpp"
#include "qv/app/state.hpp"
#include "qv/error.hpp"
#include "qv/pack.hpp"
#include "qv/rows.hpp"

namespace qv::app {

// A path the save dialog or export_path answered in this run; the only
// places the page may have a file written.
void grant_path(AppState& state, const std::string& path);
bool path_was_granted(const AppState& state, const std::string& path);
// The refusal for any other path.
Result<void> check_granted(const AppState& state, const std::string& path);

// "%" and two hex digits become that byte; any other "%" stays literal; the
// result read as UTF-8 with invalid sequences replaced.
std::string percent_decode_path(std::string_view value);

// Whether export_path may grant a file of this name: the guides and plans
// written there are PDFs.
bool exported_file_type(std::string_view file_name);

// Letters, digits, "-", "_" and "." of name in order; "guide.pdf" when none.
std::string guide_file_name(std::string_view name);

CommandReply save_bytes(AppState& state, const CommandRequest& request);
Result<Json> export_path(AppState& state, AppHandle* app, const std::string& name);
Result<Json> open_exported_plan(AppState& state, AppHandle* app);
inline constexpr const char* kFfmpeg = "/usr/bin/ffmpeg";
CommandReply encode_aac(const CommandRequest& request, const std::string& converter = kFfmpeg);

}  // namespace qv::app
