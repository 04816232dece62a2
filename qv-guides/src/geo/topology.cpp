/*
 * Reads an edition's embedded TopoJSON document and turns it into rings for the nation, the
 * counties and the states. current_topology looks in the edition's slot and, while that is empty,
 * has decode_topology do the work: Reader parses the text into a Topology, decode_arcs turns the
 * integer steps into points, and geometry_rings joins arcs into rings by their references. An
 * error on the way ends the decoding and travels back in the Result. Only a finished set of shapes
 * is stored, and it is then shared by all threads.
 */
#include "qv/guides/geo/topology.hpp"

#include <array>
#include <atomic>
#include <charconv>
#include <cstdint>
#include <limits>
#include <mutex>
#include <optional>
#include <utility>

#include "qv/utf8.hpp"

namespace qv::guides {
namespace {

// A JSON value kept as far as ring references need it: arrays with their
// items and integers within the signed 64-bit range; everything else only by
// its kind.
struct Value {
    // Null is also the state of a value that was never read, so absent arcs and null arcs look
    // alike. Other takes in strings, booleans, objects, fractions and integers too large for 64
    // bits.
    enum class Kind { Null, Other, Int, Array };
    Kind kind = Kind::Null;
    std::int64_t integer = 0;
    std::vector<Value> items;
};

// A stored integer times scale plus translate gives the coordinate; index 0 is x and 1 is y.
struct Transform {
    std::array<double, 2> scale{};
    std::array<double, 2> translate{};
};

// arcs stays a general Value because its nesting depends on type, a list of rings for a Polygon
// and a list of polygons for a MultiPolygon, and type may come after arcs in the text.
struct Geometry {
    std::string type;
    // Empty when the id is missing or null. collect_area_shapes leaves such a geometry out; the
    // nation's geometries do not need one.
    std::optional<std::string> id;
    Value arcs;
};

struct GeomCollection {
    std::vector<Geometry> geometries;
};

using Position = std::array<std::int64_t, 2>;

struct Topology {
    Transform transform;
    // Still the steps of the document: a position counts from the one before it until decode_arcs
    // adds them up.
    std::vector<std::vector<Position>> arcs;
    // In document order, with unique names, which read_objects sees to.
    std::vector<std::pair<std::string, GeomCollection>> objects;
};

// Limits the recursion of Reader::value, so that a deeply nested document ends in an error message
// and not in an exhausted stack.
constexpr int kMaxDepth = 128;

// A strict reader for exactly the records above: known keys once each,
// required keys present, positions of two integers, nothing after the
// document but white space. Other keys are checked for JSON syntax and skipped.
class Reader {
public:
    // Holds only a view, so the text must outlive the reader. A reader is good for one document:
    // neither the position nor the message is ever reset.
    explicit Reader(std::string_view text) : s_(text) {}

    // On false, out may be partly filled and must not be used; message() then tells why.
    bool read_document(Topology& out) {
        if (!read_topology(out)) return false;
        skip_ws();
        if (pos_ < s_.size()) return error("trailing characters");
        return true;
    }

    std::string message() const { return message_; }

private:
    std::string_view s_;
    // The next unread byte. It never passes the end of s_, which substr relies on, since it throws
    // for a start beyond the end.
    std::size_t pos_ = 0;
    std::string message_;

    // Returns false without exception, so that callers can write return error(...). Only the first
    // message is kept, which is the one closest to the cause; later calls while the readers unwind
    // do not replace it.
    bool error(const std::string& what) {
        if (message_.empty()) {
            std::size_t line = 1;
            std::size_t column = 0;
            for (std::size_t i = 0; i < pos_ && i < s_.size(); ++i) {
                if (s_[i] == '\n') {
                    ++line;
                    column = 0;
                } else {
                    ++column;
                }
            }
            message_ = what + " at line " + std::to_string(line) + " column " + std::to_string(column);
        }
        return false;
    }

    void skip_ws() {
        while (pos_ < s_.size() && (s_[pos_] == ' ' || s_[pos_] == '\t' || s_[pos_] == '\n' || s_[pos_] == '\r')) ++pos_;
    }

    // The next significant character, or 0 at the end.
    char peek() {
        // The white space is consumed for good, so a ++pos_ after peek() steps over exactly the
        // character it returned.
        skip_ws();
        return pos_ < s_.size() ? s_[pos_] : '\0';
    }

    bool expect(char c) {
        if (peek() != c) {
            // peek() gives the same 0 for the end and for a zero byte in the text; the position
            // tells them apart.
            if (pos_ >= s_.size()) return error("EOF while parsing a value");
            return error(std::string("expected `") + c + "`");
        }
        ++pos_;
        return true;
    }

    // What a value starting here is, for "invalid type" messages.
    std::string describe_here() {
        switch (peek()) {
            case '{': return "map";
            case '[': return "sequence";
            case '"': return "string";
            case 't':
            case 'f': return "boolean";
            case 'n': return "null";
            case '\0': return "end of input";
            default: {
                // A loose scan for the message only. The position stays put, so the error points
                // at the start of the value.
                std::size_t start = pos_;
                std::size_t end = start;
                while (end < s_.size() && std::string_view("+-0123456789.eE").find(s_[end]) != std::string_view::npos) ++end;
                std::string_view token = s_.substr(start, end - start);
                bool integer = token.find_first_of(".eE") == std::string_view::npos;
                return std::string(integer ? "integer `" : "floating point `") + std::string(token) + "`";
            }
        }
    }

    bool invalid_type(const std::string& expected) {
        if (peek() == '\0') return error("EOF while parsing a value");
        return error("invalid type: " + describe_here() + ", expected " + expected);
    }

    // Expects the position on the first letter. Near the end substr returns a shorter piece, which
    // simply compares unequal.
    bool literal(std::string_view word) {
        if (s_.substr(pos_, word.size()) != word) return error("expected value");
        pos_ += word.size();
        return true;
    }

    // U+00E9 becomes the two bytes C3 A9. Surrogates must not arrive here; string() joins or
    // refuses them beforehand.
    static void append_utf8(std::string& out, std::uint32_t cp) {
        if (cp < 0x80) {
            out += static_cast<char>(cp);
        } else if (cp < 0x800) {
            out += static_cast<char>(0xC0 | (cp >> 6));
            out += static_cast<char>(0x80 | (cp & 0x3F));
        } else if (cp < 0x10000) {
            out += static_cast<char>(0xE0 | (cp >> 12));
            out += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
            out += static_cast<char>(0x80 | (cp & 0x3F));
        } else {
            out += static_cast<char>(0xF0 | (cp >> 18));
            out += static_cast<char>(0x80 | ((cp >> 12) & 0x3F));
            out += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
            out += static_cast<char>(0x80 | (cp & 0x3F));
        }
    }

    // Reads exactly four digits in either case. The length is checked first, so the loop needs no
    // test of its own.
    bool hex4(std::uint32_t& out) {
        if (pos_ + 4 > s_.size()) return error("EOF while parsing a string");
        out = 0;
        for (int i = 0; i < 4; ++i) {
            char c = s_[pos_++];
            out <<= 4;
            if (c >= '0' && c <= '9') out |= static_cast<std::uint32_t>(c - '0');
            else if (c >= 'a' && c <= 'f') out |= static_cast<std::uint32_t>(c - 'a' + 10);
            else if (c >= 'A' && c <= 'F') out |= static_cast<std::uint32_t>(c - 'A' + 10);
            else return error("invalid escape");
        }
        return true;
    }

    // A string at the current position (after white space).
    bool string(std::string& out) {
        if (peek() != '"') return invalid_type("a string");
        ++pos_;
        out.clear();
        // Start of the plain text not copied yet. It is appended in one piece when an escape or
        // the closing quote ends it.
        std::size_t run = pos_;
        while (true) {
            if (pos_ >= s_.size()) return error("EOF while parsing a string");
            // Unsigned, because bytes of multi-byte characters could otherwise be negative and be
            // taken for control characters below.
            unsigned char c = static_cast<unsigned char>(s_[pos_]);
            if (c == '"') {
                out.append(s_.substr(run, pos_ - run));
                ++pos_;
                break;
            }
            if (c < 0x20) return error("control character (\\u0000-\\u001F) found while parsing a string");
            if (c != '\\') {
                ++pos_;
                continue;
            }
            out.append(s_.substr(run, pos_ - run));
            ++pos_;
            if (pos_ >= s_.size()) return error("EOF while parsing a string");
            char e = s_[pos_++];
            switch (e) {
                case '"': out += '"'; break;
                case '\\': out += '\\'; break;
                case '/': out += '/'; break;
                case 'b': out += '\b'; break;
                case 'f': out += '\f'; break;
                case 'n': out += '\n'; break;
                case 'r': out += '\r'; break;
                case 't': out += '\t'; break;
                case 'u': {
                    std::uint32_t cp = 0;
                    if (!hex4(cp)) return false;
                    // A character beyond U+FFFF is written as two escapes, and the second must
                    // follow at once: D83D and DE00 give 0x10000 + (0x3D << 10) + 0x200 = 0x1F600.
                    // Half a pair is an error.
                    if (cp >= 0xD800 && cp < 0xDC00) {
                        std::uint32_t low = 0;
                        if (s_.substr(pos_, 2) != "\\u") return error("unexpected end of hex escape");
                        pos_ += 2;
                        if (!hex4(low)) return false;
                        if (low < 0xDC00 || low > 0xDFFF) return error("lone leading surrogate in hex escape");
                        cp = 0x10000 + ((cp - 0xD800) << 10) + (low - 0xDC00);
                    } else if (cp >= 0xDC00 && cp <= 0xDFFF) {
                        return error("lone leading surrogate in hex escape");
                    }
                    append_utf8(out, cp);
                    break;
                }
                default: return error("invalid escape");
            }
            run = pos_;
        }
        // Plain bytes were copied without a look at their encoding, so the finished string is
        // checked as a whole.
        if (!is_valid_utf8(out)) return error("invalid unicode code point");
        return true;
    }

    // A number token at the current position; says whether it is written as
    // an integer.
    bool number(std::string_view& token, bool& integer) {
        std::size_t start = pos_;
        auto digits = [&] {
            std::size_t from = pos_;
            while (pos_ < s_.size() && s_[pos_] >= '0' && s_[pos_] <= '9') ++pos_;
            return pos_ - from;
        };
        if (pos_ < s_.size() && s_[pos_] == '-') ++pos_;
        if (pos_ >= s_.size()) return error("EOF while parsing a value");
        // A leading zero stands alone, as JSON demands: of 012 only the 0 is taken, and the caller
        // then stumbles over the 1.
        if (s_[pos_] == '0') {
            ++pos_;
        } else if (digits() == 0) {
            return error("invalid number");
        }
        // Goes by the spelling and not by the value: 1.0 and 1e3 are not integers.
        integer = true;
        if (pos_ < s_.size() && s_[pos_] == '.') {
            integer = false;
            ++pos_;
            if (digits() == 0) return error("invalid number");
        }
        if (pos_ < s_.size() && (s_[pos_] == 'e' || s_[pos_] == 'E')) {
            integer = false;
            ++pos_;
            if (pos_ < s_.size() && (s_[pos_] == '+' || s_[pos_] == '-')) ++pos_;
            if (digits() == 0) return error("invalid number");
        }
        // A view into the document without a copy; the conversion to a number is left to the
        // caller.
        token = s_.substr(start, pos_ - start);
        return true;
    }

    bool is_number_start() {
        char c = peek();
        return c == '-' || (c >= '0' && c <= '9');
    }

    // Any value; kept in `out` when it is given.
    bool value(Value* out, int depth) {
        // Callers start at depth 0 and arrays and objects add one for their contents, so depth 128
        // is still read and 129 is refused.
        if (depth > kMaxDepth) return error("recursion limit exceeded");
        char c = peek();
        // Starts from Null, which is why the null case below sets no kind.
        if (out) *out = Value{};
        switch (c) {
            case '\0': return error("EOF while parsing a value");
            case 'n': return literal("null");
            case 't':
                if (out) out->kind = Value::Kind::Other;
                return literal("true");
            case 'f':
                if (out) out->kind = Value::Kind::Other;
                return literal("false");
            case '"': {
                std::string ignored;
                if (out) out->kind = Value::Kind::Other;
                return string(ignored);
            }
            case '[': {
                ++pos_;
                if (out) out->kind = Value::Kind::Array;
                if (peek() == ']') {
                    ++pos_;
                    return true;
                }
                while (true) {
                    Value item;
                    // When nothing is to be kept, the items are not kept either, so skipped parts
                    // are checked without building a tree.
                    if (!value(out ? &item : nullptr, depth + 1)) return false;
                    if (out) out->items.push_back(std::move(item));
                    char n = peek();
                    if (n == ',') {
                        // The loop goes straight on to the next value, so a comma before the
                        // closing bracket fails there with "expected value".
                        ++pos_;
                        continue;
                    }
                    if (n == ']') {
                        ++pos_;
                        return true;
                    }
                    return n == '\0' ? error("EOF while parsing a list") : error("expected `,` or `]`");
                }
            }
            case '{': {
                ++pos_;
                if (out) out->kind = Value::Kind::Other;
                if (peek() == '}') {
                    ++pos_;
                    return true;
                }
                while (true) {
                    std::string key;
                    if (peek() != '"') return peek() == '\0' ? error("EOF while parsing an object") : error("key must be a string");
                    // Members are checked for syntax and dropped even when out is given, because
                    // ring references hold no objects. Keys are not compared, so repeated ones
                    // pass here.
                    if (!string(key) || !expect(':') || !value(nullptr, depth + 1)) return false;
                    char n = peek();
                    if (n == ',') {
                        ++pos_;
                        continue;
                    }
                    if (n == '}') {
                        ++pos_;
                        return true;
                    }
                    return n == '\0' ? error("EOF while parsing an object") : error("expected `,` or `}`");
                }
            }
            default: {
                if (!is_number_start()) return error("expected value");
                std::string_view token;
                bool integer = false;
                if (!number(token, integer)) return false;
                if (out) {
                    out->kind = Value::Kind::Other;
                    std::int64_t v = 0;
                    auto [end, ec] = std::from_chars(token.data(), token.data() + token.size(), v);
                    // All three conditions are needed. 1.5 would convert to 1 and stop at the
                    // point, and 9223372036854775808 is out of range; both stay Other.
                    if (integer && ec == std::errc() && end == token.data() + token.size()) {
                        out->kind = Value::Kind::Int;
                        out->integer = v;
                    }
                }
                return true;
            }
        }
    }

    // Accepts integers as well, since 2 is a fine scale. A number beyond the range of a double,
    // such as 1e999, is an error.
    bool f64(double& out) {
        if (!is_number_start()) return invalid_type("f64");
        std::string_view token;
        bool integer = false;
        if (!number(token, integer)) return false;
        auto [end, ec] = std::from_chars(token.data(), token.data() + token.size(), out);
        if (ec == std::errc::result_out_of_range) return error("number out of range");
        if (ec != std::errc() || end != token.data() + token.size()) return error("invalid number");
        return true;
    }

    bool i64(std::int64_t& out) {
        if (!is_number_start()) return invalid_type("i64");
        std::size_t start = pos_;
        std::string_view token;
        bool integer = false;
        if (!number(token, integer)) return false;
        if (!integer) {
            // Back to the start of the token, so that the message describes the number itself and
            // the position points at it.
            pos_ = start;
            return invalid_type("i64");
        }
        auto [end, ec] = std::from_chars(token.data(), token.data() + token.size(), out);
        if (ec != std::errc() || end != token.data() + token.size()) {
            pos_ = start;
            return error("invalid value: integer `" + std::string(token) + "`, expected i64");
        }
        return true;
    }

    // A list whose items `item` reads, each after a comma.
    template <class F>
    bool list(const std::string& expected, F&& item) {
        // expected only serves the message for a value that is not a list.
        if (peek() != '[') return invalid_type(expected);
        ++pos_;
        if (peek() == ']') {
            ++pos_;
            return true;
        }
        while (true) {
            // The item has already reported its own error, so nothing is added here.
            if (!item()) return false;
            char n = peek();
            if (n == ',') {
                ++pos_;
                continue;
            }
            if (n == ']') {
                ++pos_;
                return true;
            }
            return n == '\0' ? error("EOF while parsing a list") : error("expected `,` or `]`");
        }
    }

    // Exactly two numbers.
    template <class T, class F>
    bool pair(std::array<T, 2>& out, const std::string& expected, F&& read_one) {
        std::size_t count = 0;
        bool ok = list(expected, [&] {
            // Refused before read_one runs, because a third item would be written past the end of
            // out.
            if (count >= 2) return error("invalid length " + std::to_string(count + 1) + ", expected an array of length 2");
            if (!read_one(out[count])) return false;
            ++count;
            return true;
        });
        if (!ok) return false;
        if (count != 2) return error("invalid length " + std::to_string(count) + ", expected an array of length 2");
        return true;
    }

    // A record given either as an object (fields by name, in any order) or as
    // an array (fields in order). `field(i)` reads field i at the current
    // position. `required` is how many leading array fields must be present.
    template <class F>
    bool record(const std::string& name, const std::vector<std::string_view>& fields,
                const std::vector<bool>& must, std::size_t required, F&& field) {
        char c = peek();
        std::vector<bool> seen(fields.size(), false);
        if (c == '{') {
            ++pos_;
            bool first = true;
            while (true) {
                if (peek() == '}') {
                    if (!first) return error("trailing comma");
                    ++pos_;
                    break;
                }
                std::string key;
                if (peek() != '"') return peek() == '\0' ? error("EOF while parsing an object") : error("key must be a string");
                if (!string(key) || !expect(':')) return false;
                // The number of fields stands for "not a known field".
                std::size_t index = fields.size();
                for (std::size_t i = 0; i < fields.size(); ++i) {
                    if (fields[i] == key) index = i;
                }
                // A known key goes to its field reader and may come only once. The value of an
                // unknown key is only checked for syntax, with its depth counted from 0 again.
                if (index < fields.size()) {
                    if (seen[index]) return error("duplicate field `" + key + "`");
                    seen[index] = true;
                    if (!field(index)) return false;
                } else if (!value(nullptr, 0)) {
                    return false;
                }
                first = false;
                char n = peek();
                if (n == ',') {
                    ++pos_;
                    if (peek() == '}') return error("trailing comma");
                    continue;
                }
                if (n == '}') {
                    ++pos_;
                    break;
                }
                return n == '\0' ? error("EOF while parsing an object") : error("expected `,` or `}`");
            }
            for (std::size_t i = 0; i < fields.size(); ++i) {
                // In the object form must decides by name; the array form goes by required alone.
                if (must[i] && !seen[i]) return error("missing field `" + std::string(fields[i]) + "`");
            }
            return true;
        }
        if (c == '[') {
            ++pos_;
            std::size_t count = 0;
            // A lambda, so that the text is put together only when a message needs it.
            auto expected = [&] {
                return name + " with " + std::to_string(fields.size()) + (fields.size() == 1 ? " element" : " elements");
            };
            if (peek() != ']') {
                while (true) {
                    // Checked before the call, so field never gets an index beyond the list.
                    if (count >= fields.size()) return error("invalid length " + std::to_string(count + 1) + ", expected " + expected());
                    if (!field(count)) return false;
                    ++count;
                    char n = peek();
                    if (n == ',') {
                        ++pos_;
                        continue;
                    }
                    if (n == ']') break;
                    return n == '\0' ? error("EOF while parsing a list") : error("expected `,` or `]`");
                }
            }
            // A trailing field may be absent: a geometry needs 2 leading entries, so ["Polygon",
            // null] passes and ["Polygon"] does not, although as an object the type alone is
            // enough.
            if (count < required) return error("invalid length " + std::to_string(count) + ", expected " + expected());
            ++pos_;
            return true;
        }
        return invalid_type(name);
    }

    bool read_transform(Transform& out) {
        // The order of the names is both the index handed to the lambda and the order of the array
        // form, so names, flags and lambda have to change together. The same holds for the other
        // record readers.
        return record("struct Transform", {"scale", "translate"}, {true, true}, 2, [&](std::size_t i) {
            auto& target = i == 0 ? out.scale : out.translate;
            return pair(target, "an array of length 2", [&](double& d) { return f64(d); });
        });
    }

    bool read_arcs(std::vector<std::vector<Position>>& out) {
        out.clear();
        return list("a sequence", [&] {
            // A fresh list for each arc, moved into out only once it has been read completely. An
            // empty arc is kept, because references count arcs by position.
            std::vector<Position> arc;
            bool ok = list("a sequence", [&] {
                Position p{};
                if (!pair(p, "an array of length 2", [&](std::int64_t& v) { return i64(v); })) return false;
                arc.push_back(p);
                return true;
            });
            if (ok) out.push_back(std::move(arc));
            return ok;
        });
    }

    bool read_geometry(Geometry& out) {
        return record("struct Geometry", {"type", "id", "arcs"}, {true, false, false}, 2, [&](std::size_t i) {
            if (i == 0) return string(out.type);
            if (i == 1) {
                // Only null can start with n here, and literal checks the rest of the word.
                if (peek() == 'n') {
                    out.id.reset();
                    return literal("null");
                }
                // Ids must be strings; a bare number such as 6 is refused, not converted.
                if (peek() != '"') return invalid_type("a string");
                std::string id;
                if (!string(id)) return false;
                out.id = std::move(id);
                return true;
            }
            // Kept unchecked: whether the references make sense is decided in geometry_rings and
            // build_ring.
            return value(&out.arcs, 0);
        });
    }

    // Only the list of geometries is kept. Other keys, the type among them, are skipped like any
    // unknown key.
    bool read_collection(GeomCollection& out) {
        return record("struct GeomCollection", {"geometries"}, {true}, 1, [&](std::size_t) {
            out.geometries.clear();
            return list("a sequence", [&] {
                Geometry g;
                if (!read_geometry(g)) return false;
                out.geometries.push_back(std::move(g));
                return true;
            });
        });
    }

    // The names are free here, so record() does not fit and the map is read by hand. All objects
    // must be collections, including those decode_topology does not use: one without geometries
    // fails the whole document.
    bool read_objects(std::vector<std::pair<std::string, GeomCollection>>& out) {
        if (peek() != '{') return invalid_type("a map");
        ++pos_;
        out.clear();
        if (peek() == '}') {
            ++pos_;
            return true;
        }
        while (true) {
            std::string key;
            if (peek() != '"') return peek() == '\0' ? error("EOF while parsing an object") : error("key must be a string");
            if (!string(key) || !expect(':')) return false;
            // A second object of the same name is an error, so the lookup in decode_topology has a
            // single possible answer.
            for (const auto& entry : out) {
                if (entry.first == key) return error("duplicate key `" + key + "`");
            }
            GeomCollection collection;
            if (!read_collection(collection)) return false;
            out.emplace_back(std::move(key), std::move(collection));
            char n = peek();
            if (n == ',') {
                ++pos_;
                continue;
            }
            if (n == '}') {
                ++pos_;
                return true;
            }
            return n == '\0' ? error("EOF while parsing an object") : error("expected `,` or `}`");
        }
    }

    // The three parts may come in any order in the object form. Arc references are therefore not
    // compared with the arcs here but in build_ring, when both are complete.
    bool read_topology(Topology& out) {
        return record("struct Topology", {"transform", "arcs", "objects"}, {true, true, true}, 3, [&](std::size_t i) {
            if (i == 0) return read_transform(out.transform);
            if (i == 1) return read_arcs(out.arcs);
            return read_objects(out.objects);
        });
    }
};

using Arcs = std::vector<Ring>;

// Adds up the steps of each arc, starting from zero for every arc. With scale 0.5 and translate 10
// on both axes, the positions [5,5] and [2,-1] give 12.5,12.5 and then 13.5,12. The result has as
// many arcs as the document, in the same order, so references stay valid.
Arcs decode_arcs(const Topology& topology) {
    const Transform& t = topology.transform;
    Arcs arcs;
    arcs.reserve(topology.arcs.size());
    for (const auto& positions : topology.arcs) {
        Ring points;
        points.reserve(positions.size());
        // Wrapping sums: a broken document must not be undefined behaviour.
        std::uint64_t sx = 0;
        std::uint64_t sy = 0;
        for (const auto& p : positions) {
            // A negative step wraps around as an unsigned number, and the conversion back to
            // signed below gives the right sum again.
            sx += static_cast<std::uint64_t>(p[0]);
            sy += static_cast<std::uint64_t>(p[1]);
            double x = static_cast<double>(static_cast<std::int64_t>(sx)) * t.scale[0] + t.translate[0];
            double y = static_cast<double>(static_cast<std::int64_t>(sy)) * t.scale[1] + t.translate[1];
            points.push_back({x, y});
        }
        arcs.push_back(std::move(points));
    }
    return arcs;
}

// Joins the referenced arcs end to end. Something other than an array gives an empty ring, while a
// reference to an arc that does not exist is an error.
Result<Ring> build_ring(const Value& refs, const Arcs& arcs) {
    Ring ring;
    if (refs.kind != Value::Kind::Array) return ring;
    for (const Value& ref : refs.items) {
        // A reference that is not a 64-bit integer counts as arc 0.
        std::int64_t i = ref.kind == Value::Kind::Int ? ref.integer : 0;
        bool reversed = i < 0;
        // A negative reference means the arc read backwards, numbered by its complement: -1 is arc
        // 0 and -3 is arc 2. Unlike a negation, the complement cannot overflow for the smallest
        // integer.
        auto index = static_cast<std::uint64_t>(reversed ? ~i : i);
        if (index >= arcs.size()) {
            return fail("bundled topojson: arc " + std::to_string(index) + " out of range for " +
                        std::to_string(arcs.size()) + " arcs");
        }
        const Ring& arc = arcs[index];
        // Neighbouring arcs share their joint, so all but the first drop their starting point:
        // A,B,C and C,D,A make A,B,C,D,A. The test is on the ring and not on the reference, so
        // after an empty first arc the next one still brings its first point.
        std::size_t skip = ring.empty() ? 0 : 1;
        if (reversed) {
            for (std::size_t k = skip; k < arc.size(); ++k) ring.push_back(arc[arc.size() - 1 - k]);
        } else {
            for (std::size_t k = skip; k < arc.size(); ++k) ring.push_back(arc[k]);
        }
    }
    return ring;
}

// Puts all rings of the geometry in one flat list, outer rings and holes alike, without noting
// which polygon they came from. Missing arcs or a type other than the two below give an empty
// list; one bad reference fails the geometry.
Result<Rings> geometry_rings(const Geometry& g, const Arcs& arcs) {
    Rings rings;
    // Adds empty rings too, so the readers of the list must be ready for a ring without points.
    auto add = [&](const Value& refs) -> Result<void> {
        auto ring = build_ring(refs, arcs);
        if (!ring) return std::unexpected(ring.error());
        rings.push_back(std::move(*ring));
        return {};
    };
    if (g.arcs.kind != Value::Kind::Array) return rings;
    if (g.type == "Polygon") {
        for (const Value& refs : g.arcs.items) {
            if (auto r = add(refs); !r) return std::unexpected(r.error());
        }
    } else if (g.type == "MultiPolygon") {
        for (const Value& polygon : g.arcs.items) {
            if (polygon.kind != Value::Kind::Array) continue;
            for (const Value& refs : polygon.items) {
                if (auto r = add(refs); !r) return std::unexpected(r.error());
            }
        }
    }
    return rings;
}

// An area without rings keeps its entry with an empty list. When an id occurs twice, the later
// geometry replaces the earlier one.
Result<AreaMap> collect_area_shapes(const GeomCollection& collection, const Arcs& arcs) {
    AreaMap map;
    for (const Geometry& g : collection.geometries) {
        if (!g.id) continue;
        auto rings = geometry_rings(g, arcs);
        if (!rings) return std::unexpected(rings.error());
        map.insert_or_assign(*g.id, std::move(*rings));
    }
    return map;
}

}  // namespace

// Depends only on the text it is given and stores nothing; current_topology does the keeping. An
// object that is absent leaves its part of the result empty and is not an error.
Result<MapShapes> decode_topology(std::string_view document) {
    Topology topology;
    {
        Reader reader(document);
        if (!reader.read_document(topology)) return fail("bundled topojson: " + reader.message());
    }
    Arcs arcs = decode_arcs(topology);
    // The integer positions have served their purpose, and their memory is given back before the
    // rings are built. clear() alone would keep the outer list's storage. The objects are still
    // needed below.
    topology.arcs.clear();
    topology.arcs.shrink_to_fit();

    auto object = [&](std::string_view name) -> const GeomCollection* {
        for (const auto& [key, collection] : topology.objects) {
            if (key == name) return &collection;
        }
        return nullptr;
    };

    MapShapes shapes;
    if (const auto* nation = object("nation")) {
        // Ids play no part here: the rings of all the nation's geometries end up in one list.
        for (const Geometry& g : nation->geometries) {
            auto rings = geometry_rings(g, arcs);
            if (!rings) return std::unexpected(rings.error());
            for (auto& ring : *rings) shapes.nation.push_back(std::move(ring));
        }
    }
    if (const auto* counties = object("counties")) {
        auto map = collect_area_shapes(*counties, arcs);
        if (!map) return std::unexpected(map.error());
        shapes.counties = std::move(*map);
    }
    if (const auto* states = object("states")) {
        auto map = collect_area_shapes(*states, arcs);
        if (!map) return std::unexpected(map.error());
        shapes.states = std::move(*map);
    }
    return shapes;
}

// The pointer stays valid for the rest of the run, so callers may hold on to it. It belongs to the
// edition current at the time of the call; a later change of edition needs a new call.
Result<const MapShapes*> current_topology() {
    struct Slot {
        // One lock per edition, so that decoding one does not hold up callers of another.
        std::mutex fill;
        // Null until the shapes are complete, and never changed after that.
        std::atomic<const MapShapes*> shapes{nullptr};
    };
    static std::array<Slot, 12> slots;

    auto edition = current_edition();
    Slot& slot = slots[static_cast<std::size_t>(edition)];
    // The usual path, without a lock. acquire pairs with the release below: a thread that sees the
    // pointer also sees the finished maps behind it.
    if (const MapShapes* ready = slot.shapes.load(std::memory_order_acquire)) return ready;

    std::lock_guard lock(slot.fill);
    // Asked again under the lock, because another thread may have filled the slot while this one
    // waited. Without it the document would be decoded twice and the first set of shapes
    // abandoned.
    if (const MapShapes* ready = slot.shapes.load(std::memory_order_acquire)) return ready;
    std::string_view document = embedded_topology(edition);
    // Told apart here so that the message names the edition; the parser would only report an
    // unexpected end of text.
    if (document.empty()) {
        return fail(std::string("bundled topojson: no topology is bundled for the ") +
                    std::string(edition_code(edition)) + " edition");
    }
    auto decoded = decode_topology(document);
    // The slot stays empty after a failure, so the next call decodes again and reports the error
    // anew.
    if (!decoded) return std::unexpected(decoded.error());
    // Shared for the rest of the run; never freed.
    const MapShapes* shapes = new MapShapes(std::move(*decoded));
    // Comes last, when the shapes are fully built, because readers on the path without a lock may
    // use them from this moment.
    slot.shapes.store(shapes, std::memory_order_release);
    return shapes;
}

}  // namespace qv::guides
