#pragma once
// The persistent Node.js helper that runs the typesetting engine.
#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

#include "qv/error.hpp"
#include "qv/guides/typst_render.hpp"
#include "qv/pack.hpp"

namespace qv::guides::detail {

struct SidecarReply {
    bool ok = false;
    std::string error;
    std::uint64_t pages = 0;
    double engine_ms = 0;
    double world_ms = 0;  // mounting the files in the helper
    double after_ms = 0;  // page count and clean-up of the PDF
    std::string query;    // the asked-for query's answer (JSON), when one was asked
    Bytes pdf;
};

// Helpers that can typeset at once, each with its own engine; engine 0 is the
// one every document uses, the others only typeset parts of a large guide.
inline constexpr std::size_t kMaxEngines = 8;

// One request at a time per engine. Starts the helper on first use and
// starts it again when it has died or asked to be replaced. `query` (a Typst
// selector) asks for the values of the metadata it selects in the typeset
// document. Without `pdf` the document is laid out and queried but no PDF is
// written (the reply has neither PDF nor page count). An engine index at or
// past kMaxEngines is refused.
Result<SidecarReply> sidecar_render(std::string_view main, const std::vector<const VirtualFile*>& files,
                                    std::size_t engine = 0, std::string_view query = {}, bool pdf = true);

// The small page the warm-up typesets.
std::string_view warm_up_document();

// Starts the helper and typesets a small warm-up page, unless it is running or
// busy.
Result<bool> sidecar_warm(std::size_t engine = 0);

void set_sidecar_dir(std::filesystem::path dir);

}  // namespace qv::guides::detail
