// qvpack: wraps an SQLite database file into a Quorvel pack container.
//
//   qvpack --year YEAR [--format N] [--pack-id ID] [--created-at TEXT]
//          [--level N] INPUT.sqlite OUTPUT.qvpack
#include <zstd.h>

#include <charconv>
#include <cstdio>
#include <cstring>
#include <ctime>
#include <iostream>
#include <optional>
#include <string>
#include <string_view>

#include "qv/file.hpp"
#include "qv/pack.hpp"

namespace {

// Packs an SQLite file by checking its signature, hashing and compressing its bytes, and joining a
// JSON header to the compressed body. The arguments are parsed in full before any file is read,
// and the finished container is read back in memory before the output is written. Bad usage
// returns 2, and a failure while processing returns 1.
constexpr std::string_view kUsage =
    "usage: qvpack --year YEAR [--format N] [--pack-id ID] [--created-at TEXT] [--level N]\n"
    "              INPUT.sqlite OUTPUT.qvpack\n"
    "  --year        data year of the pack, 0 to 65535 (required)\n"
    "  --format      container format number (default 1)\n"
    "  --pack-id     pack identifier (default us-YEAR)\n"
    "  --created-at  creation time text (default: now, UTC, ISO 8601)\n"
    "  --level       zstd compression level (default 19)\n";

// Accepts a number only if from_chars consumes the whole text and the value fits T. For uint16_t,
// "2024" parses, while "2024x" stops early, "70000" is out of range and "-1" has no valid digits
// for an unsigned type; these give nullopt.
template <class T>
std::optional<T> parse_number(std::string_view s) {
    T v{};
    auto [end, ec] = std::from_chars(s.data(), s.data() + s.size(), v);
    if (ec != std::errc() || end != s.data() + s.size() || s.empty()) return std::nullopt;
    return v;
}

// gmtime_r fills a local tm, so the trailing Z is true whatever the local time zone. The result,
// such as 2024-05-01T09:30:00Z, takes 20 characters plus the terminator and fits the buffer.
std::string utc_now() {
    const std::time_t t = std::time(nullptr);
    std::tm tm{};
    gmtime_r(&t, &tm);
    char buf[32];
    std::strftime(buf, sizeof buf, "%Y-%m-%dT%H:%M:%SZ", &tm);
    return buf;
}

int usage_error(const std::string& why) {
    std::cerr << "qvpack: " << why << "\n" << kUsage;
    return 2;
}

}  // namespace

int main(int argc, char** argv) {
    // Stays optional because 0 is a valid year and so can't mark a missing option.
    std::optional<std::uint16_t> year;
    std::uint32_t format = 1;
    std::optional<std::string> pack_id, created_at;
    int level = 19;
    std::vector<std::string> files;

    for (int i = 1; i < argc; ++i) {
        const std::string_view arg = argv[i];
        if (arg == "-h" || arg == "--help") {
            std::cout << kUsage;
            return 0;
        }
        if (arg.starts_with("--")) {
            if (i + 1 >= argc) return usage_error(std::string(arg) + " needs a value");
            // The next argument is taken as the value even if it starts with dashes, so "--pack-id
            // --help" sets the ID to "--help". The increment keeps the loop from seeing it again,
            // and a repeated option overwrites the earlier value.
            const std::string_view value = argv[++i];
            if (arg == "--year") {
                year = parse_number<std::uint16_t>(value);
                if (!year) return usage_error("--year must be a whole number from 0 to 65535, not \"" + std::string(value) + "\"");
            } else if (arg == "--format") {
                auto f = parse_number<std::uint32_t>(value);
                if (!f) return usage_error("--format must be a whole number from 0 to 4294967295, not \"" + std::string(value) + "\"");
                format = *f;
            } else if (arg == "--pack-id") {
                pack_id = value;
            } else if (arg == "--created-at") {
                created_at = value;
            } else if (arg == "--level") {
                auto l = parse_number<int>(value);
                // The upper bound comes from the linked zstd library, so the accepted range
                // follows it. Zero and negative levels are refused here.
                if (!l || *l < 1 || *l > ZSTD_maxCLevel()) {
                    return usage_error("--level must be from 1 to " + std::to_string(ZSTD_maxCLevel()) + ", not \"" + std::string(value) + "\"");
                }
                level = *l;
            } else {
                return usage_error("unknown option " + std::string(arg));
            }
        } else {
            // Anything without a leading double dash lands here, including a single-dash word
            // other than -h. Order matters: the first is the input and the second the output.
            files.emplace_back(arg);
        }
    }
    if (!year) return usage_error("--year is required");
    if (files.size() != 2) return usage_error("give one input database and one output file");

    auto image = qv::read_file(files[0]);
    if (!image) {
        std::cerr << "qvpack: cannot read " << files[0] << ": " << image.error().message << "\n";
        return 1;
    }
    // The explicit length keeps the NUL that ends the 16-byte signature; built from the literal
    // alone, the view would stop at 15.
    constexpr std::string_view sqlite_magic{"SQLite format 3\0", 16};
    // The size test must come first, or memcmp could read past the end of a short or empty file.
    if (image->size() < sqlite_magic.size() ||
        std::memcmp(image->data(), sqlite_magic.data(), sqlite_magic.size()) != 0) {
        std::cerr << "qvpack: " << files[0] << " is not an SQLite database file\n";
        return 1;
    }

    qv::PackHeader header;
    header.format = format;
    header.year = *year;
    header.pack_id = pack_id.value_or("us-" + std::to_string(*year));
    header.created_at = created_at.value_or(utc_now());
    // The digest covers the uncompressed database, so changing the compression level leaves it the
    // same.
    header.plaintext_sha256 = qv::sha256_hex(*image);

    // Compression starts from the same unmodified bytes that were hashed, which keeps the header's
    // digest matched to the body.
    auto body = qv::zstd_compress(*image, level);
    if (!body) {
        std::cerr << "qvpack: " << body.error().describe() << "\n";
        return 1;
    }
    const qv::Bytes pack = qv::assemble_pack(qv::pack_header_json(header), *body);

    // Refuse to write anything the reader would not open.
    if (auto check = qv::container_image(pack); !check) {
        std::cerr << "qvpack: the container does not read back: " << check.error().describe() << "\n";
        return 1;
    }
    if (auto w = qv::write_file_atomic(files[1], pack); !w) {
        std::cerr << "qvpack: cannot write " << files[1] << ": " << w.error().message << "\n";
        return 1;
    }
    std::cout << files[1] << ": year " << header.year << ", image " << image->size() << " bytes, pack "
              << pack.size() << " bytes, sha256 " << header.plaintext_sha256 << "\n";
    return 0;
}
