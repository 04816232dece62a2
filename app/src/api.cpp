#include "qv/app/api.hpp"

#include <curl/curl.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <mutex>
#include <system_error>

#include "qv/file.hpp"
#include "qv/utf8.hpp"

#ifndef QV_API_DEFAULT_URL
#error "QV_API_DEFAULT_URL must be set by the build"
#endif

namespace fs = std::filesystem;

namespace qv::app {
namespace {

void init_curl_once() {
    static std::once_flag once;
    std::call_once(once, [] { curl_global_init(CURL_GLOBAL_DEFAULT); });
}


bool valid_slug(const std::string& slug) {
    if (slug.empty()) return false;  // would fetch ".../systems_guides//download" and cache ".pdf"
    for (char c : slug) {
        if (!((c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '-')) return false;
    }
    return true;
}

}  // namespace

std::string api_base_url() {
    if (const char* v = std::getenv("QUORVEL_API"); v != nullptr && is_valid_utf8(v)) return v;
    return QV_API_DEFAULT_URL;
}

std::optional<std::string> loopback_http_origin(std::string_view address) {
    constexpr std::string_view kScheme = "http://";
    if (!address.starts_with(kScheme)) return std::nullopt;
    std::string_view rest = address.substr(kScheme.size());
    rest = rest.substr(0, rest.find_first_of("/?#"));
    std::string_view host = rest;
    std::string_view port;
    if (rest.starts_with("[::1]")) {
        host = rest.substr(0, 5);
        if (rest.size() > 5) {
            if (rest[5] != ':') return std::nullopt;
            port = rest.substr(6);
        }
    } else if (auto colon = rest.find(':'); colon != std::string_view::npos) {
        host = rest.substr(0, colon);
        port = rest.substr(colon + 1);
    }
    if (host != "127.0.0.1" && host != "localhost" && host != "[::1]") return std::nullopt;
    if (rest.size() > host.size() && port.empty()) return std::nullopt;
    if (port.size() > 5 || !std::all_of(port.begin(), port.end(), [](char c) { return c >= '0' && c <= '9'; }) ||
        (!port.empty() && std::stoul(std::string(port)) > 65535)) {
        return std::nullopt;
    }
    std::string origin = "http://" + std::string(host);
    if (!port.empty()) origin += ":" + std::string(port);
    return origin;
}

std::string reason_phrase(long status) {
    switch (status) {
        case 100: return "Continue";
        case 101: return "Switching Protocols";
        case 102: return "Processing";
        case 103: return "Early Hints";
        case 200: return "OK";
        case 201: return "Created";
        case 202: return "Accepted";
        case 203: return "Non Authoritative Information";
        case 204: return "No Content";
        case 205: return "Reset Content";
        case 206: return "Partial Content";
        case 207: return "Multi-Status";
        case 208: return "Already Reported";
        case 226: return "IM Used";
        case 300: return "Multiple Choices";
        case 301: return "Moved Permanently";
        case 302: return "Found";
        case 303: return "See Other";
        case 304: return "Not Modified";
        case 305: return "Use Proxy";
        case 307: return "Temporary Redirect";
        case 308: return "Permanent Redirect";
        case 400: return "Bad Request";
        case 401: return "Unauthorized";
        case 402: return "Payment Required";
        case 403: return "Forbidden";
        case 404: return "Not Found";
        case 405: return "Method Not Allowed";
        case 406: return "Not Acceptable";
        case 407: return "Proxy Authentication Required";
        case 408: return "Request Timeout";
        case 409: return "Conflict";
        case 410: return "Gone";
        case 411: return "Length Required";
        case 412: return "Precondition Failed";
        case 413: return "Payload Too Large";
        case 414: return "URI Too Long";
        case 415: return "Unsupported Media Type";
        case 416: return "Range Not Satisfiable";
        case 417: return "Expectation Failed";
        case 418: return "I'm a teapot";
        case 421: return "Misdirected Request";
        case 422: return "Unprocessable Entity";
        case 423: return "Locked";
        case 424: return "Failed Dependency";
        case 426: return "Upgrade Required";
        case 428: return "Precondition Required";
        case 429: return "Too Many Requests";
        case 431: return "Request Header Fields Too Large";
        case 451: return "Unavailable For Legal Reasons";
        case 500: return "Internal Server Error";
        case 501: return "Not Implemented";
        case 502: return "Bad Gateway";
        case 503: return "Service Unavailable";
        case 504: return "Gateway Timeout";
        case 505: return "HTTP Version Not Supported";
        case 506: return "Variant Also Negotiates";
        case 507: return "Insufficient Storage";
        case 508: return "Loop Detected";
        case 510: return "Not Extended";
        case 511: return "Network Authentication Required";
        default: return "<unknown status code>";
    }
}

namespace {

struct Sink {
    Bytes body;
    const DownloadEvents* events = nullptr;
    CURL* curl = nullptr;
    bool started = false;

    void start() {
        if (started) return;
        started = true;
        long status = 0;
        curl_easy_getinfo(curl, CURLINFO_RESPONSE_CODE, &status);
        if (status < 200 || status > 299) events = nullptr;  // an error page is no download
        if (!events || !events->started) return;
        curl_off_t length = -1;
        curl_easy_getinfo(curl, CURLINFO_CONTENT_LENGTH_DOWNLOAD_T, &length);
        events->started(length >= 0 ? std::optional<std::uint64_t>(static_cast<std::uint64_t>(length)) : std::nullopt);
    }
};

std::size_t collect_into(char* data, std::size_t size, std::size_t count, void* user) {
    auto* sink = static_cast<Sink*>(user);
    sink->start();
    sink->body.insert(sink->body.end(), data, data + size * count);
    if (sink->events && sink->events->chunk) sink->events->chunk(size * count);
    return size * count;
}

Result<Bytes> perform_get(const std::string& url, const DownloadEvents* events, long timeout_seconds) {
    init_curl_once();
    CURL* curl = curl_easy_init();
    if (curl == nullptr) return fail("cannot start the HTTP client");
    Sink sink;
    sink.events = events;
    sink.curl = curl;
    char message[CURL_ERROR_SIZE] = {};
    curl_easy_setopt(curl, CURLOPT_URL, url.c_str());
    curl_easy_setopt(curl, CURLOPT_USERAGENT, kUserAgent);
    curl_easy_setopt(curl, CURLOPT_TIMEOUT, timeout_seconds);
    curl_easy_setopt(curl, CURLOPT_FOLLOWLOCATION, 1L);
    curl_easy_setopt(curl, CURLOPT_MAXREDIRS, 10L);
    curl_easy_setopt(curl, CURLOPT_PROTOCOLS_STR, "http,https");
    curl_easy_setopt(curl, CURLOPT_REDIR_PROTOCOLS_STR, "http,https");
    curl_easy_setopt(curl, CURLOPT_NOSIGNAL, 1L);
    curl_easy_setopt(curl, CURLOPT_FAILONERROR, 0L);
    curl_easy_setopt(curl, CURLOPT_ERRORBUFFER, message);
    curl_easy_setopt(curl, CURLOPT_WRITEFUNCTION, collect_into);
    curl_easy_setopt(curl, CURLOPT_WRITEDATA, &sink);
    const CURLcode rc = curl_easy_perform(curl);
    long status = 0;
    curl_easy_getinfo(curl, CURLINFO_RESPONSE_CODE, &status);
    if (rc == CURLE_OK && status >= 200 && status <= 299) sink.start();
    curl_easy_cleanup(curl);
    if (rc != CURLE_OK) {
        return fail(message[0] != '\0' ? std::string(message) : std::string(curl_easy_strerror(rc)));
    }
    if (status < 200 || status > 299) {
        return fail("download failed (HTTP " + std::to_string(status) + " " + reason_phrase(status) + ")");
    }
    return std::move(sink.body);
}

}  // namespace

Result<Bytes> http_get(const std::string& url, long timeout_seconds) { return perform_get(url, nullptr, timeout_seconds); }

Result<Bytes> http_download(const std::string& url, const DownloadEvents& events, long timeout_seconds) {
    return perform_get(url, &events, timeout_seconds);
}

Result<Bytes> server_get(const std::string& path) { return http_get(api_base_url() + path); }

Result<Json> systems_guide(AppState& state, const std::string& slug) {
    if (!valid_slug(slug)) return fail("invalid guide");
    const fs::path folder = state.data_dir / "guides";
    const fs::path file = folder / (slug + ".pdf");
    std::error_code ec;
    if (fs::exists(file, ec)) return Json{{"path", file.string()}};

    auto body = server_get("/api/v1/systems_guides/" + slug + "/download");
    if (!body) return std::unexpected(body.error());
    static constexpr unsigned char kPdf[] = {'%', 'P', 'D', 'F'};
    if (body->size() < 4 || !std::equal(kPdf, kPdf + 4, body->begin())) return fail("The guide download was not a PDF");
    fs::create_directories(folder, ec);
    if (ec) return fail(ec.message());
    // Through a temporary file: a cache file only ever holds a whole guide.
    remove_abandoned_temp_files(file);
    if (auto written = write_file_atomic(file, *body); !written) return fail(written.error().message);
    return Json{{"path", file.string()}};
}

}  // namespace qv::app
