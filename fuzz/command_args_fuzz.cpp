// The command table's argument decoding over any JSON body, for the commands
// that only read: each request is answered exactly once, a missing or
// mistyped argument gets the shell's texts, the same request answers the
// same twice, and a failed open leaves the open pack in place.
//
// The first byte picks the command and whether a pack is open; the rest is
// the body, as JSON when it parses and as raw bytes otherwise. Commands that
// write files, start programs or reach the network are never dispatched.
#include <array>
#include <optional>
#include <string>

#include "app_fixture.hpp"
#include "fuzz.hpp"
#include "qv/app/command.hpp"
#include "qv/app/pack_store.hpp"

namespace {

using qv::Json;
using qv::app::CommandReply;
using qv::app::CommandRequest;

struct Command {
    const char* name;
    const char* key;  // its one argument, or nullptr
    bool year = false;  // the argument is a 16-bit year rather than a string
};

constexpr std::array<Command, 10> kCommands{{
    {"library_status", nullptr},
    {"open_pack", "year", true},
    {"list_states", nullptr},
    {"get_state", "abbr"},
    {"get_county", "fips"},
    {"search", "q"},
    {"list_systems", nullptr},
    {"zdop_stages", nullptr},
    {"county_metrics", "metric"},
    {"county_categories", "field"},
}};

qv::app::testing::TestApp& app(bool with_pack) {
    static qv::app::testing::TestApp empty;
    static qv::app::testing::TestApp open;
    static const bool opened = [] {
        open.install(2026, qv::app::testing::kSamplePackSql);
        return open.call("open_pack", {{"year", 2026}}).ok;
    }();
    QV_FUZZ_CHECK(opened);
    return with_pack ? open : empty;
}

CommandReply dispatch(qv::app::testing::TestApp& a, const Command& c, const std::variant<Json, qv::Bytes>& body) {
    std::optional<CommandReply> reply;
    int replies = 0;
    const bool handled = qv::app::dispatch_command(a.context(), CommandRequest{c.name, body, {}}, [&](CommandReply r) {
        ++replies;
        reply = std::move(r);
    });
    QV_FUZZ_CHECK(handled);
    QV_FUZZ_CHECK(replies == 1);  // these all run at once
    QV_FUZZ_CHECK(reply->raw == std::nullopt);
    if (!reply->ok) QV_FUZZ_CHECK(reply->value.is_string());
    return std::move(*reply);
}

// What decoding alone must answer for this body, if it refuses it.
std::optional<std::string> decoding_refusal(const Command& c, const std::variant<Json, qv::Bytes>& body) {
    if (c.key == nullptr) return std::nullopt;
    const Json* args = std::get_if<Json>(&body);
    if (args == nullptr || !args->is_object() || !args->contains(c.key)) {
        return std::string("command ") + c.name + " missing required key " + c.key;
    }
    const Json& v = (*args)[c.key];
    bool fits = v.is_string();
    if (c.year) {
        fits = (v.is_number_unsigned() && v.get<std::uint64_t>() <= 65535) ||
               (v.is_number_integer() && v.get<std::int64_t>() >= 0 && v.get<std::int64_t>() <= 65535);
    }
    if (fits) return std::nullopt;
    return std::string("invalid args `") + c.key + "` for command `" + c.name + "`: ";
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (size == 0) return 0;
    const Command& command = kCommands[(data[0] & 0x7F) % kCommands.size()];
    const bool with_pack = (data[0] & 0x80) != 0;
    auto& a = app(with_pack);

    std::variant<Json, qv::Bytes> body;
    Json parsed = Json::parse(data + 1, data + size, nullptr, /*allow_exceptions=*/false);
    if (parsed.is_discarded()) {
        body = qv::Bytes(data + 1, data + size);
    } else {
        body = std::move(parsed);
    }

    const CommandReply first = dispatch(a, command, body);
    if (auto refusal = decoding_refusal(command, body)) {
        QV_FUZZ_CHECK(!first.ok);
        const auto& message = first.value.get_ref<const std::string&>();
        if (refusal->ends_with(": ")) {
            QV_FUZZ_CHECK(message.starts_with(*refusal));
        } else {
            QV_FUZZ_CHECK(message == *refusal);
        }
    }
    const CommandReply second = dispatch(a, command, body);
    QV_FUZZ_CHECK(first.ok == second.ok);
    QV_FUZZ_CHECK(first.value == second.value);

    // Whatever was asked, the pack that was open still answers.
    const bool open = qv::app::with_pack_slot(*a.state, [](std::optional<qv::app::OpenPack>& slot) {
        return slot.has_value() && slot->year == 2026 && !slot->free;
    });
    QV_FUZZ_CHECK(open == with_pack);
    return 0;
}
