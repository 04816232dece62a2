#pragma once
// The maker's web API: its address, one GET, and the systems guides it hands out.
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>

#include "qv/app/state.hpp"
#include "qv/error.hpp"
#include "qv/pack.hpp"
#include "qv/rows.hpp"

namespace qv::app {

// QUORVEL_API when it is set to valid UTF-8, else the build's default.
// Reads the environment on every call.
std::string api_base_url();

// The origin of a plain-HTTP web API on this machine (http://127.0.0.1:PORT,
// localhost or [::1]), which the pages' content policy must admit for the
// interface to reach it; nullopt for any other address (HTTPS is admitted
// already, and plain HTTP elsewhere never is).
std::optional<std::string> loopback_http_origin(std::string_view address);

inline constexpr const char* kUserAgent = "QuorvelDesktop/0.1.0";
inline constexpr long kRequestSeconds = 600;

// The standard reason phrase of an HTTP status, or "<unknown status code>".
std::string reason_phrase(long status);

// One GET of api_base_url() + path; the body of a 2xx answer, else
// "download failed (HTTP <code> <reason>)" or the client's message.
Result<Bytes> server_get(const std::string& path);
// The same for a whole address, with its own time limit.
Result<Bytes> http_get(const std::string& url, long timeout_seconds = kRequestSeconds);

// A GET for a download: started once with the announced length (or none),
// then each piece's size as it arrives.
struct DownloadEvents {
    std::function<void(std::optional<std::uint64_t> length)> started;
    std::function<void(std::size_t chunk)> chunk;
};
Result<Bytes> http_download(const std::string& url, const DownloadEvents& events,
                            long timeout_seconds = kRequestSeconds);

// The systems guide of slug as a local PDF, downloaded once into
// data_dir/guides; answers {"path": ...}.
Result<Json> systems_guide(AppState& state, const std::string& slug);

}  // namespace qv::app
