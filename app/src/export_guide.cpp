#include "qv/app/export_guide.hpp"

#include "qv/app/export.hpp"
#include "qv/app/files.hpp"
#include "qv/app/pack_store.hpp"
#include "qv/guides/guide/builder.hpp"
#include "qv/guides/sku.hpp"

namespace qv::app {

Result<guides::RenderedPdf> build_guide_data(AppState& state, const std::string& sku) {
    return with_pack_slot(state, [&](std::optional<OpenPack>& slot) -> Result<guides::RenderedPdf> {
        if (!slot) return fail(std::string(kNoPackOpen));
        auto pdf = guides::guide_pdf(slot->conn.get(), sku);
        if (!pdf) return fail(pdf.error().message);
        return pdf;
    });
}

Result<Json> export_guide(AppState& state, const std::string& sku, const std::string& path) {
    // Only a path the user chose (save dialog or export_path) is written.
    if (auto granted = check_granted(state, path); !granted) return std::unexpected(granted.error());
    if (auto target = guides::parse_guide_sku(sku); !target) return fail(target.error().message);
    auto pdf = build_guide_data(state, sku);
    if (!pdf) return std::unexpected(pdf.error());
    if (auto written = write_user_file(path, pdf->bytes); !written) return std::unexpected(written.error());
    Json result = Json::object();
    result["pages"] = pdf->pages;
    result["path"] = path;
    return result;
}

}  // namespace qv::app
