#pragma once
// Helpers for tests that typeset: the helper's location and a look into PDFs.
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>

#include "qv/guides/typst_render.hpp"

#include "support/fixture.hpp"

namespace qv::guides::testing {

inline void use_build_sidecar() { set_typst_sidecar_dir(QV_SIDECAR_DIR); }

inline std::string run(const std::string& command) { return qv::testing::run_command(command); }

struct TempDir {
    std::filesystem::path path;
    TempDir() {
        std::string tmpl = (std::filesystem::temp_directory_path() / "qv-test-XXXXXX").string();
        path = ::mkdtemp(tmpl.data());
    }
    ~TempDir() {
        std::error_code ec;
        std::filesystem::permissions(path, std::filesystem::perms::owner_all, ec);
        std::filesystem::remove_all(path, ec);
    }
};

inline std::filesystem::path write_pdf(const TempDir& dir, const RenderedPdf& pdf, const std::string& name = "out.pdf") {
    auto path = dir.path / name;
    std::ofstream(path, std::ios::binary).write(reinterpret_cast<const char*>(pdf.bytes.data()),
                                               static_cast<std::streamsize>(pdf.bytes.size()));
    return path;
}

inline std::string pdf_text(const RenderedPdf& pdf) {
    TempDir dir;
    auto path = write_pdf(dir, pdf);
    return run("pdftotext -layout '" + path.string() + "' -");
}

inline std::string pdf_fonts(const RenderedPdf& pdf) {
    TempDir dir;
    auto path = write_pdf(dir, pdf);
    return run("pdffonts '" + path.string() + "'");
}

inline VirtualFile text_file(std::string name, std::string_view text) {
    return VirtualFile{std::move(name), Bytes(text.begin(), text.end())};
}

}  // namespace qv::guides::testing
