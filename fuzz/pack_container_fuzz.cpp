// The container's body and the database inside it.
//
// The first byte picks how the rest is read:
//  even: as a whole pack file, through both ways of turning a container into
//        its image, which must agree;
//  odd:  as a database image, packed with its true checksum and opened the
//        way an installed pack is, then asked what the data commands ask.
#include <string>

#include "fuzz.hpp"
#include "qv/app/commands.hpp"
#include "qv/app/pack_store.hpp"
#include "qv/pack.hpp"

namespace {

void whole_file(qv::ByteView file) {
    auto image = qv::container_image(file);
    auto db = qv::open_pack_container(file);
    QV_FUZZ_CHECK(image.has_value() == db.has_value());
    if (!image) {
        QV_FUZZ_CHECK(image.error().message == db.error().message);
        return;
    }
    auto head = qv::read_pack_header(file);
    QV_FUZZ_CHECK(head.has_value());
    QV_FUZZ_CHECK(qv::sha256_hex(*image) == head->header.plaintext_sha256);
}

void as_image(qv::ByteView image) {
    auto body = qv::zstd_compress(image, 1);
    QV_FUZZ_CHECK(body.has_value());
    qv::PackHeader header{1, 2026, "us-2026", "fuzz", qv::sha256_hex(image)};
    const qv::Bytes file = qv::assemble_pack(qv::pack_header_json(header), *body);
    auto loaded = qv::app::load_installed_pack(file, 2026);
    if (!loaded) return;
    QV_FUZZ_CHECK(loaded->counts.states >= 0 && loaded->counts.counties >= 0 && loaded->counts.cities >= 0);

    qv::app::AppState state;
    qv::app::install_in_slot(state, std::move(*loaded));
    // Whatever the rows hold, each command answers a value or a message.
    (void)qv::app::library_status(state);
    (void)qv::app::list_states(state);
    (void)qv::app::get_state(state, "TX");
    (void)qv::app::get_county(state, "48001");
    (void)qv::app::search(state, "san");
    (void)qv::app::list_systems(state);
    (void)qv::app::zdop_stages(state);
    (void)qv::app::county_metrics(state, "population");
    (void)qv::app::county_categories(state, "settlement");
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (size == 0) return 0;
    const qv::ByteView rest(data + 1, size - 1);
    if (data[0] % 2 == 0) {
        whole_file(rest);
    } else {
        as_image(rest);
    }
    return 0;
}
