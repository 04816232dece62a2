// qvdev render-typst DIR OUT.pdf
#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <iostream>
#include <string>

#include "commands.hpp"
#include "qv/file.hpp"
#include "qv/guides/typst_render.hpp"

namespace fs = std::filesystem;

namespace qvdev {

// Renders a directory of Typst sources to one PDF. main.typ is read apart as the source text, and
// the other regular files, at any depth, go along under paths relative to the directory. The PDF
// is written only after rendering succeeds, and stdout then gets just the page count.
int render_typst(Args args) {
    if (args.size() != 2) {
        std::cerr << "usage: qvdev render-typst DIR OUT.pdf\n";
        return 2;
    }
    fs::path dir(args[0]), out(args[1]);
    // Development builds run the helper from the build tree.
    if (const char* env = std::getenv("QV_TYPST_SIDECAR"); !env || !*env) qv::guides::set_typst_sidecar_dir(QV_SIDECAR_DIR);

    auto main_source = qv::read_file(dir / "main.typ");
    if (!main_source) {
        std::cerr << "qvdev: " << (dir / "main.typ").string() << ": " << main_source.error().message << "\n";
        return 1;
    }
    std::vector<qv::guides::VirtualFile> files;
    std::error_code ec;
    // The error_code overloads keep a failed walk from throwing: the iterator becomes the end
    // iterator, the loop stops, and the check after it reports ec.
    for (fs::recursive_directory_iterator it(dir, ec), end; !ec && it != end; it.increment(ec)) {
        if (!it->is_regular_file()) continue;
        std::string name = it->path().lexically_relative(dir).generic_string();
        // Only the top-level file matches; chapters/main.typ keeps its prefix and is added.
        if (name == "main.typ") continue;
        auto bytes = qv::read_file(it->path());
        if (!bytes) {
            std::cerr << "qvdev: " << it->path().string() << ": " << bytes.error().message << "\n";
            return 1;
        }
        files.push_back({std::move(name), std::move(*bytes)});
    }
    if (ec) {
        std::cerr << "qvdev: " << dir.string() << ": " << ec.message() << "\n";
        return 1;
    }
    // Directory iteration order is unspecified, so sorting by name gives the renderer the same
    // sequence on each run.
    std::sort(files.begin(), files.end(), [](const auto& a, const auto& b) { return a.name < b.name; });

    std::string source(main_source->begin(), main_source->end());
    auto pdf = qv::guides::render_typst_pdf(source, files);
    if (!pdf) {
        std::cerr << pdf.error().describe() << "\n";
        return 1;
    }
    if (auto written = qv::write_file_atomic(out, pdf->bytes); !written) {
        std::cerr << "qvdev: " << out.string() << ": " << written.error().message << "\n";
        return 1;
    }
    std::cout << pdf->pages << "\n";
    return 0;
}

}  // namespace qvdev
