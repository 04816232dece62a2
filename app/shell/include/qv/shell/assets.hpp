#pragma once
// Answers the window's requests for the interface's files from the
// compiled-in table.
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "qv/error.hpp"
#include "qv/pack.hpp"
#include "qv/shell/asset_table.hpp"
#include "qv/shell/config.hpp"

namespace qv::shell {

using Headers = std::vector<std::pair<std::string, std::string>>;

struct HttpAnswer {
    int status = 200;
    std::string mime;  // without parameters
    Headers headers;   // Content-Type (with charset for text) among them
    Bytes body;
};

// The MIME type of a file by its extension; application/octet-stream when unknown.
std::string_view mime_for(std::string_view key);
// The Content-Type header value: the MIME type, with "; charset=utf-8" for text kinds.
std::string content_type_header(std::string_view mime);

// The path of a request target without query and fragment, percent-decoded.
std::string request_path(std::string_view target);

struct PageOptions {
    std::vector<CspDirective> csp;      // the base policy of HTML answers
    std::string first_script_src;       // when set, an external script placed first in every page
};

class Assets {
public:
    explicit Assets(const AssetTable& table) : table_(table) {}

    const AssetEntry* find(std::string_view key) const;
    // The path as it is, then path + ".html", path + "/index.html", then "/index.html".
    const AssetEntry* resolve(std::string_view path) const;
    Result<Bytes> bytes(const AssetEntry& entry) const;
    std::size_t size() const { return table_.entries.size(); }

    // The whole answer to a request target ("/plan?x=1#y"): the file, its
    // type, and for pages the policy with the script hashes and a fresh style
    // nonce. A damaged entry answers 500 with the shell's text.
    HttpAnswer answer(std::string_view target, const PageOptions& page) const;

private:
    const AssetTable& table_;
};

// A fresh random nonce (base64 of 16 bytes).
std::string make_nonce();

}  // namespace qv::shell
