// Runs a fuzz target over files and folders of inputs, once each: how the
// ordinary build (g++, with or without sanitizers) replays the corpora.
#include <filesystem>
#include <fstream>
#include <iostream>
#include <iterator>
#include <vector>

#include "fuzz.hpp"

namespace fs = std::filesystem;

namespace {

bool run_file(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    if (!in) {
        std::cerr << "cannot read " << path << "\n";
        return false;
    }
    const std::vector<char> bytes(std::istreambuf_iterator<char>(in), {});
    // The return value carries nothing: a broken property aborts the whole process, so coming back
    // at all means the input passed. An empty file is passed on with size 0.
    LLVMFuzzerTestOneInput(reinterpret_cast<const std::uint8_t*>(bytes.data()), bytes.size());
    return true;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc < 2) {
        std::cerr << "usage: " << argv[0] << " FILE_OR_FOLDER...\n";
        return 2;
    }
    std::size_t runs = 0;
    for (int i = 1; i < argc; ++i) {
        const fs::path arg = argv[i];
        std::vector<fs::path> files;
        if (fs::is_directory(arg)) {
            for (const auto& entry : fs::recursive_directory_iterator(arg)) {
                if (entry.is_regular_file()) files.push_back(entry.path());
            }
        } else {
            // A path that does not exist also lands here, and run_file then reports it as
            // unreadable.
            files.push_back(arg);
        }
        // An empty folder counts as a failure, so that a corpus that was never filled does not
        // pass as a replay of 0 inputs.
        if (files.empty()) {
            std::cerr << "no inputs in " << arg << "\n";
            return 1;
        }
        for (const auto& f : files) {
            if (!run_file(f)) return 1;
            ++runs;
        }
    }
    std::cout << "replayed " << runs << " inputs\n";
    return 0;
}
