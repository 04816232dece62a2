#include "qv/app/export_guide.hpp"

#include <thread>

#include "qv/app/export.hpp"
#include "qv/app/files.hpp"
#include "qv/app/pack_store.hpp"
#include "qv/guides/guide/builder.hpp"
#include "qv/guides/guide/parts.hpp"
#include "qv/guides/sku.hpp"
#include "qv/guides/typst_render.hpp"
#include "qv/sqlite.hpp"

namespace qv::app {
namespace {

std::string guide_key(const std::string& sku) { return "guide\n" + sku; }

std::optional<std::string> first_county(sqlite3* db) {
    auto st = prepare(db, "SELECT fips FROM counties ORDER BY fips LIMIT 1");
    if (!st || sqlite3_step(st->get()) != SQLITE_ROW || sqlite3_column_type(st->get(), 0) != SQLITE_TEXT) return std::nullopt;
    return std::string(reinterpret_cast<const char*>(sqlite3_column_text(st->get(), 0)));
}

}  // namespace

Result<guides::RenderedPdf> build_guide_data(AppState& state, const std::string& sku) {
    // The pack is held only while the data is read: typesetting a state guide
    // takes seconds, and the page's own commands wait for the pack meanwhile.
    auto built = with_pack_slot(state, [&](std::optional<OpenPack>& slot) -> Result<guides::GuideFiles> {
        if (!slot) return fail(std::string(kNoPackOpen));
        auto files = guides::build_guide_files(slot->conn.get(), sku);
        if (!files) return fail(files.error().message);
        return files;
    });
    if (!built) return std::unexpected(built.error());
    auto pdf = guides::render_guide(std::move(*built));
    if (!pdf) return fail(pdf.error().message);
    return pdf;
}

Result<Json> export_guide(AppState& state, const std::string& sku, const std::string& path) {
    // Only a path the user chose (save dialog or export_path) is written.
    if (auto granted = check_granted(state, path); !granted) return std::unexpected(granted.error());
    if (auto target = guides::parse_guide_sku(sku); !target) return fail(target.error().message);
    auto pdf = [&]() -> Result<PreparedPdf> {
        if (auto ready = state.prepared.take(guide_key(sku))) return std::move(*ready);
        auto built = build_guide_data(state, sku);
        if (!built) return std::unexpected(built.error());
        return PreparedPdf{std::move(built->bytes), built->pages};
    }();
    if (!pdf) return std::unexpected(pdf.error());
    if (auto written = write_user_file(path, pdf->bytes); !written) return std::unexpected(written.error());
    Json result = Json::object();
    result["pages"] = pdf->pages;
    result["path"] = path;
    return result;
}

Result<void> prepare_guide(AppState& state, Runtime& runtime, const std::string& sku) {
    if (auto target = guides::parse_guide_sku(sku); !target) return fail(target.error().message);
    state.prepared.start(guide_key(sku), [&] {
        return runtime.spawn_blocking([&state, sku]() -> Result<PreparedPdf> {
            auto pdf = build_guide_data(state, sku);
            if (!pdf) return std::unexpected(pdf.error());
            return PreparedPdf{std::move(pdf->bytes), pdf->pages};
        });
    });
    return {};
}

namespace {

Result<bool> warm_first_engine(AppState& state) {
    auto started = guides::warm_typst_engine();
    if (!started || !*started) return started;
    // A fresh engine: one county guide of the open pack, typeset and thrown
    // away, compiles the engine's code on the paths every guide takes and reads
    // the fonts and pictures, so the user's first guide costs what a later one
    // does. The pack is held only while the data is built.
    auto built = with_pack_slot(state, [&](std::optional<OpenPack>& slot) -> Result<guides::GuideFiles> {
        if (!slot) return fail(std::string(kNoPackOpen));
        auto fips = first_county(slot->conn.get());
        if (!fips) return fail("the pack has no county");
        return guides::build_guide_files(slot->conn.get(), "guide:county:" + *fips);
    });
    if (!built) return true;  // nothing to typeset: the engine has started all the same
    const auto main = guides::edition_template(built->edition);
    if (!main) return true;
    // The same guide on the engines that typeset a large guide's parts, meanwhile.
    Result<void> others = {};
    std::thread parts([&others, guide = *built, main = *main] { others = guides::warm_part_engines(guide, main); });
    auto pdf = guides::typeset_guide(std::move(*built), *main);
    parts.join();
    if (!pdf) return std::unexpected(pdf.error());
    if (!others) return std::unexpected(others.error());
    return true;
}

}  // namespace

Result<bool> warm_guides(AppState& state) {
    // The engines that typeset a large state guide's parts start beside the first.
    Result<bool> parts = false;
    std::thread others([&parts] { parts = guides::warm_part_engines(); });
    auto first = warm_first_engine(state);
    others.join();
    if (!first) return first;
    if (!parts) return parts;
    return *first || *parts;
}

}  // namespace qv::app
