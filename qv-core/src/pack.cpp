#include "qv/pack.hpp"

#include "memory.hpp"

#include <openssl/evp.h>
#include <zstd.h>

#include <algorithm>
#include <array>
#include <cstring>
#include <memory>
#include <nlohmann/json.hpp>
#include <optional>
#include <set>
#include <utility>

namespace qv {
namespace {

// Strict reader of the header object: exactly one object with the five keys,
// no key twice, integers written as plain non-negative JSON integers that fit
// their field. Values of other keys are skipped whatever their type.
class HeaderSax : public nlohmann::json_sax<nlohmann::json> {
public:
    using Json = nlohmann::json;

    bool null() override { return scalar(); }
    bool boolean(bool) override { return scalar(); }
    bool number_integer(Json::number_integer_t v) override {
        if (v < 0) return scalar();
        return number_unsigned(static_cast<Json::number_unsigned_t>(v));
    }
    bool number_unsigned(Json::number_unsigned_t v) override {
        if (depth_ != 1) return true;
        switch (field_) {
            case Field::Format:
                if (v > UINT32_MAX) return false;
                header_.format = static_cast<std::uint32_t>(v);
                return seen(Field::Format);
            case Field::Year:
                if (v > UINT16_MAX) return false;
                header_.year = static_cast<std::uint16_t>(v);
                return seen(Field::Year);
            case Field::Other: return true;
            default: return false;
        }
    }
    bool number_float(Json::number_float_t, const Json::string_t&) override {
        return scalar();
    }
    bool string(Json::string_t& s) override {
        if (depth_ != 1) return true;
        switch (field_) {
            case Field::PackId: header_.pack_id = std::move(s); return seen(Field::PackId);
            case Field::CreatedAt: header_.created_at = std::move(s); return seen(Field::CreatedAt);
            case Field::Sha: header_.plaintext_sha256 = std::move(s); return seen(Field::Sha);
            case Field::Other: return true;
            default: return false;
        }
    }
    bool binary(Json::binary_t&) override { return false; }
    bool start_object(std::size_t) override {
        if (depth_ == 0 && done_) return false;
        if (depth_ == 1 && field_ != Field::Other) return false;
        ++depth_;
        return true;
    }
    bool key(Json::string_t& k) override {
        if (depth_ != 1) return true;
        if (!keys_.insert(k).second) return false;
        field_ = k == "format"             ? Field::Format
                 : k == "year"             ? Field::Year
                 : k == "pack_id"          ? Field::PackId
                 : k == "created_at"       ? Field::CreatedAt
                 : k == "plaintext_sha256" ? Field::Sha
                                           : Field::Other;
        return true;
    }
    bool end_object() override {
        if (--depth_ == 0) done_ = true;
        return true;
    }
    bool start_array(std::size_t) override {
        if (depth_ == 0) return false;
        if (depth_ == 1 && field_ != Field::Other) return false;
        ++depth_;
        return true;
    }
    bool end_array() override {
        --depth_;
        return true;
    }
    bool parse_error(std::size_t, const std::string&, const nlohmann::detail::exception&) override {
        return false;
    }

    std::optional<PackHeader> result() const {
        if (!done_ || found_ != 0x1F) return std::nullopt;
        return header_;
    }

private:
    enum class Field { None, Format, Year, PackId, CreatedAt, Sha, Other };

    // A scalar is fine inside an ignored value, and wrong for a known field or
    // as the whole document.
    bool scalar() const { return depth_ > 1 || (depth_ == 1 && field_ == Field::Other); }
    bool seen(Field f) {
        found_ |= 1u << (static_cast<unsigned>(f) - 1);
        return true;
    }

    PackHeader header_;
    std::set<std::string> keys_;
    Field field_ = Field::None;
    int depth_ = 0;
    unsigned found_ = 0;
    bool done_ = false;
};

std::uint32_t read_le32(const unsigned char* p) {
    return static_cast<std::uint32_t>(p[0]) | static_cast<std::uint32_t>(p[1]) << 8 |
           static_cast<std::uint32_t>(p[2]) << 16 | static_cast<std::uint32_t>(p[3]) << 24;
}

std::string to_hex(const unsigned char* p, std::size_t n) {
    static constexpr char digits[] = "0123456789abcdef";
    std::string out(n * 2, '0');
    for (std::size_t i = 0; i < n; ++i) {
        out[2 * i] = digits[p[i] >> 4];
        out[2 * i + 1] = digits[p[i] & 0xF];
    }
    return out;
}

struct MdCtxFree {
    void operator()(EVP_MD_CTX* c) const noexcept { EVP_MD_CTX_free(c); }
};
struct DctxFree {
    void operator()(ZSTD_DCtx* c) const noexcept { ZSTD_freeDCtx(c); }
};

// Frame headers may declare any size; larger claims are not trusted for the
// first allocation (the buffer then grows as the data really arrives).
constexpr std::size_t kMaxTrustedSize = std::size_t{1} << 32;
// Nor is a claim that the body expands more than this many times: a damaged
// file of a few bytes must not reserve gigabytes before its frames are read.
constexpr std::size_t kMaxTrustedRatio = 1024;

// An image buffer from SQLite's allocator, so that a finished image can be
// handed to sqlite3_deserialize without another copy.
struct SqliteBuffer {
    unsigned char* data = nullptr;
    std::size_t size = 0;
    std::size_t capacity = 0;

    SqliteBuffer() = default;
    SqliteBuffer(const SqliteBuffer&) = delete;
    SqliteBuffer& operator=(const SqliteBuffer&) = delete;
    SqliteBuffer(SqliteBuffer&& o) noexcept
        : data(std::exchange(o.data, nullptr)), size(o.size), capacity(o.capacity) {}
    ~SqliteBuffer() { sqlite3_free(data); }

    bool reserve(std::size_t n) {
        n = std::max<std::size_t>(n, 1);
        auto* p = static_cast<unsigned char*>(sqlite3_realloc64(data, n));
        if (p == nullptr) return false;
        data = p;
        capacity = n;
        advise_huge_pages(data + size, capacity - size);
        return true;
    }
    unsigned char* release() { return std::exchange(data, nullptr); }
};

// The image size that the frame headers declare, when every frame declares
// one. Only a hint: the decoder itself checks each frame against its header.
std::optional<std::size_t> declared_size(ByteView body) {
    std::size_t total = 0;
    while (!body.empty()) {
        const unsigned long long frame = ZSTD_getFrameContentSize(body.data(), body.size());
        const std::size_t compressed = ZSTD_findFrameCompressedSize(body.data(), body.size());
        if (frame == ZSTD_CONTENTSIZE_UNKNOWN || frame == ZSTD_CONTENTSIZE_ERROR || ZSTD_isError(compressed) ||
            frame > kMaxTrustedSize - total) {
            return std::nullopt;
        }
        total += static_cast<std::size_t>(frame);
        body = body.subspan(compressed);
    }
    return total;
}

// Decompresses every frame of the body and checks the SHA-256 of the result.
Result<SqliteBuffer> decode_body(ByteView body, std::string_view want_sha256) {
    std::unique_ptr<ZSTD_DCtx, DctxFree> dctx(ZSTD_createDCtx());
    std::unique_ptr<EVP_MD_CTX, MdCtxFree> md(EVP_MD_CTX_new());
    if (!dctx || !md || EVP_DigestInit_ex(md.get(), EVP_sha256(), nullptr) != 1) {
        return fail(sqlite3_errstr(SQLITE_NOMEM));
    }
    SqliteBuffer image;
    std::size_t first = body.size() * 4;
    if (auto declared = declared_size(body); declared && *declared / kMaxTrustedRatio <= body.size()) first = *declared;
    if (!image.reserve(first)) return fail(sqlite3_errstr(SQLITE_NOMEM));

    // Decode a window at a time and hash each window while it is in cache.
    // Frames follow one another; the decoder starts the next one by itself.
    constexpr std::size_t window = 1 << 20;
    ZSTD_inBuffer in{body.data(), body.size(), 0};
    for (;;) {
        if (image.size == image.capacity && !image.reserve(image.capacity * 2)) {
            return fail(sqlite3_errstr(SQLITE_NOMEM));
        }
        const std::size_t room = std::min(window, image.capacity - image.size);
        ZSTD_outBuffer out{image.data + image.size, room, 0};
        const std::size_t ret = ZSTD_decompressStream(dctx.get(), &out, &in);
        if (ZSTD_isError(ret)) return fail(std::string(kBadPackBody), ZSTD_getErrorName(ret));
        if (out.pos > 0) EVP_DigestUpdate(md.get(), image.data + image.size, out.pos);
        image.size += out.pos;
        // 0: the frame is complete and fully flushed.
        if (ret == 0 && in.pos == in.size) break;
        if (in.pos < in.size || out.pos == out.size) continue;
        // All input read and everything flushed, yet the frame is not whole.
        return fail(std::string(kBadPackBody), "the last zstd frame is incomplete");
    }

    std::array<unsigned char, EVP_MAX_MD_SIZE> digest{};
    unsigned int digest_len = 0;
    EVP_DigestFinal_ex(md.get(), digest.data(), &digest_len);
    if (to_hex(digest.data(), digest_len) != want_sha256) return fail(std::string(kPackChecksumMismatch));
    return image;
}

Result<Db> open_memory_db() {
    sqlite3* raw = nullptr;
    const int rc = sqlite3_open_v2(":memory:", &raw,
                                   SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE | SQLITE_OPEN_URI |
                                       SQLITE_OPEN_NOMUTEX,
                                   nullptr);
    Db db(raw);
    if (rc != SQLITE_OK) return std::unexpected(db_error(raw));
    return db;
}

// Hands a buffer from SQLite's allocator to the connection, which frees it
// when it closes (and on failure).
Result<Db> deserialize(Db db, unsigned char* buf, std::size_t size, bool read_only) {
    unsigned flags = SQLITE_DESERIALIZE_FREEONCLOSE | SQLITE_DESERIALIZE_RESIZEABLE;
    if (read_only) flags |= SQLITE_DESERIALIZE_READONLY;
    const auto n = static_cast<sqlite3_int64>(size);
    if (sqlite3_deserialize(db.get(), "main", buf, n, n, flags) != SQLITE_OK) {
        return std::unexpected(db_error(db.get()));
    }
    return db;
}

}  // namespace

Result<HeaderRead> read_pack_header(ByteView file) {
    if (file.size() <= 11 || std::memcmp(file.data(), kPackMagic.data(), kPackMagic.size()) != 0) {
        return fail(std::string(kNotAPack));
    }
    const std::uint64_t len = read_le32(file.data() + 8);
    if (file.size() < 36 + len) return fail(std::string(kTruncatedPack));

    const auto* begin = file.data() + 12;
    // A NUL byte is never valid JSON, but the parser takes it for the end of
    // its input and would ignore whatever follows.
    if (std::memchr(begin, 0, static_cast<std::size_t>(len)) != nullptr) return fail(std::string(kBadPackHeader));
    HeaderSax sax;
    const bool ok = nlohmann::json::sax_parse(begin, begin + len, &sax,
                                              nlohmann::json::input_format_t::json,
                                              /*strict=*/true, /*ignore_comments=*/false);
    auto header = ok ? sax.result() : std::nullopt;
    if (!header) return fail(std::string(kBadPackHeader));
    return HeaderRead{std::move(*header), static_cast<std::size_t>(12 + len)};
}

Result<Bytes> container_image(ByteView file) {
    auto head = read_pack_header(file);
    if (!head) return std::unexpected(head.error());
    auto image = decode_body(file.subspan(head->body_offset), head->header.plaintext_sha256);
    if (!image) return std::unexpected(image.error());
    return Bytes(image->data, image->data + image->size);
}

Result<Db> open_pack_container(ByteView file) {
    auto head = read_pack_header(file);
    if (!head) return std::unexpected(head.error());
    auto image = decode_body(file.subspan(head->body_offset), head->header.plaintext_sha256);
    if (!image) return std::unexpected(image.error());
    // The buffer already comes from SQLite's allocator: trim it to the image's
    // exact size and hand it over instead of copying it once more.
    if (image->capacity != image->size && !image->reserve(image->size)) return fail(sqlite3_errstr(SQLITE_NOMEM));
    auto db = open_memory_db();
    if (!db) return db;
    const std::size_t size = image->size;
    return deserialize(std::move(*db), image->release(), size, /*read_only=*/true);
}

Result<Db> open_pack_image(ByteView image, bool read_only) {
    auto db = open_memory_db();
    if (!db) return db;
    auto* buf = static_cast<unsigned char*>(sqlite3_malloc64(std::max<std::size_t>(image.size(), 1)));
    if (buf == nullptr) return fail(sqlite3_errstr(SQLITE_NOMEM));
    advise_huge_pages(buf, image.size());
    if (!image.empty()) std::memcpy(buf, image.data(), image.size());
    return deserialize(std::move(*db), buf, image.size(), read_only);
}

std::string sha256_hex(ByteView bytes) {
    std::array<unsigned char, EVP_MAX_MD_SIZE> digest{};
    unsigned int len = 0;
    EVP_Digest(bytes.data(), bytes.size(), digest.data(), &len, EVP_sha256(), nullptr);
    return to_hex(digest.data(), len);
}

std::string pack_header_json(const PackHeader& h) {
    nlohmann::json j = {{"format", h.format},
                        {"year", h.year},
                        {"pack_id", h.pack_id},
                        {"created_at", h.created_at},
                        {"plaintext_sha256", h.plaintext_sha256}};
    return j.dump();
}

Result<Bytes> zstd_compress(ByteView data, int level) {
    Bytes out(ZSTD_compressBound(data.size()));
    const std::size_t n = ZSTD_compress(out.data(), out.size(), data.data(), data.size(), level);
    if (ZSTD_isError(n)) return fail("zstd compression failed", ZSTD_getErrorName(n));
    out.resize(n);
    return out;
}

Bytes assemble_pack(std::string_view header_json, ByteView body) {
    Bytes out(12 + header_json.size() + body.size());
    std::memcpy(out.data(), kPackMagic.data(), kPackMagic.size());
    const auto len = static_cast<std::uint32_t>(header_json.size());
    for (int i = 0; i < 4; ++i) out[8 + static_cast<std::size_t>(i)] = static_cast<unsigned char>(len >> (8 * i));
    if (!header_json.empty()) std::memcpy(out.data() + 12, header_json.data(), header_json.size());
    if (!body.empty()) std::memcpy(out.data() + 12 + header_json.size(), body.data(), body.size());
    return out;
}

}  // namespace qv
