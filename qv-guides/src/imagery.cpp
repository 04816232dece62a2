/*
 * Loads one background picture and its bounding box from a folder with an index.json. The key
 * selects an index entry, whose "box" and "file" fields give the four corner numbers and the
 * picture's name. Each problem, from an absent index to wrong image bytes, gives nullopt, so
 * callers see only a complete picture or none.
 */
#include "qv/guides/imagery.hpp"

#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "qv/file.hpp"
#include "qv/utf8.hpp"

namespace qv::guides {
namespace {

std::filesystem::path imagery_folder() {
    const char* env = std::getenv("QV_IMAGERY");
    // A value that is not valid UTF-8 is ignored in favour of the default, which is relative to
    // the working directory.
    if (env != nullptr && is_valid_utf8(env)) return std::filesystem::path(env);
    return std::filesystem::path("data/build/imagery");
}

// Only a relative path that stays inside the folder may name a picture.
bool inside_folder(const std::filesystem::path& file) {
    // The root name is tested separately because a Windows path such as "C:a.jpg" has one without
    // being absolute.
    if (file.empty() || file.is_absolute() || file.has_root_name() || file.has_root_directory()) return false;
    for (const auto& part : file) {
        if (part == "..") return false;
    }
    return true;
}

bool is_jpeg(const Bytes& bytes) {
    return bytes.size() >= 3 && bytes[0] == 0xFF && bytes[1] == 0xD8 && bytes[2] == 0xFF;
}

}  // namespace

std::optional<Imagery> load_imagery(std::string_view key) {
    const std::filesystem::path folder = imagery_folder();
    auto index_text = read_file(folder / "index.json");
    if (!index_text) return std::nullopt;
    nlohmann::json index = nlohmann::json::parse(index_text->begin(), index_text->end(), nullptr, false);
    if (index.is_discarded() || !index.is_object()) return std::nullopt;
    auto entry = index.find(std::string(key));
    if (entry == index.end() || !entry->is_object()) return std::nullopt;

    auto box = entry->find("box");
    if (box == entry->end() || !box->is_array()) return std::nullopt;
    // Entries that are not numbers are skipped and the first four left are used: [1, "a", 2, 3, 4]
    // gives 1, 2, 3, 4.
    std::vector<double> numbers;
    for (const auto& v : *box) {
        if (v.is_number()) numbers.push_back(v.get<double>());
    }
    auto file = entry->find("file");
    if (file == entry->end() || !file->is_string()) return std::nullopt;
    std::filesystem::path name(file->get<std::string>());
    if (!inside_folder(name)) return std::nullopt;
    auto bytes = read_file(folder / name);
    if (!bytes) return std::nullopt;
    if (numbers.size() < 4) return std::nullopt;
    Imagery imagery;
    imagery.bytes.assign(bytes->begin(), bytes->end());
    // The drawings embed it as a JPEG: other bytes would make a broken picture.
    if (!is_jpeg(imagery.bytes)) return std::nullopt;
    imagery.x0 = numbers[0];
    imagery.y0 = numbers[1];
    imagery.x1 = numbers[2];
    imagery.y1 = numbers[3];
    return imagery;
}

}  // namespace qv::guides
