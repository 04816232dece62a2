#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <future>
#include <latch>
#include <memory>
#include <thread>

#include "app_fixture.hpp"
#include "qv/app/command_table.hpp"
#include "qv/app/runtime.hpp"

using namespace qv::app;
using namespace qv::app::testing;
using qv::Json;

TEST(Dispatch, ArgumentDecoding) {
    TestApp app;
    struct Case {
        const char* name;
        Json args;
        const char* reply;
    };
    const Case cases[] = {
        {"get_county", Json::object(), "error: command get_county missing required key fips"},
        {"get_county", {{"fips", 6037}},
         "error: invalid args `fips` for command `get_county`: invalid type: integer `6037`, expected a string"},
        {"get_county", {{"fips", nullptr}},
         "error: invalid args `fips` for command `get_county`: invalid type: null, expected a string"},
        {"get_county", {{"fips", Json::array()}},
         "error: invalid args `fips` for command `get_county`: invalid type: sequence, expected a string"},
        {"get_county", {{"FIPS", "48001"}}, "error: command get_county missing required key fips"},
        {"search", {{"q", true}},
         "error: invalid args `q` for command `search`: invalid type: boolean `true`, expected a string"},
        {"import_pack_file", {{"path", "/tmp/x"}}, "error: command import_pack_file missing required key packPath"},
        {"county_metrics", {{"metric", Json::object()}},
         "error: invalid args `metric` for command `county_metrics`: invalid type: map, expected a string"},
        {"open_pack", {{"year", 70000}},
         "error: invalid args `year` for command `open_pack`: invalid value: integer `70000`, expected u16"},
        {"open_pack", {{"year", -1}},
         "error: invalid args `year` for command `open_pack`: invalid value: integer `-1`, expected u16"},
        {"open_pack", {{"year", 2026.0}},
         "error: invalid args `year` for command `open_pack`: invalid type: floating point `2026.0`, expected u16"},
        {"open_pack", {{"year", "2026"}},
         "error: invalid args `year` for command `open_pack`: invalid type: string \"2026\", expected u16"},
        {"open_pack", Json::array(), "error: command open_pack missing required key year"},
        // Keys a command does not name are ignored; the body runs.
        {"search", {{"q", "  "}, {"extra", 1}}, "[]"},
        {"library_status", {{"anything", 1}}, nullptr},
    };
    for (const auto& c : cases) {
        auto reply = app.call(c.name, c.args);
        if (c.reply != nullptr) {
            EXPECT_EQ(text(reply), c.reply) << c.name << " " << c.args.dump();
        } else {
            EXPECT_TRUE(reply.ok) << c.name;
        }
    }
}

TEST(Dispatch, BadYearLeavesThePackOpen) {
    TestApp app;
    app.install(2026, kSamplePackSql);
    ASSERT_TRUE(app.call("open_pack", {{"year", 2026}}).ok);
    EXPECT_FALSE(app.call("open_pack", {{"year", 70000}}).ok);
    EXPECT_FALSE(app.call("open_pack", {{"year", 0}}).ok);
    EXPECT_EQ(app.call("get_state", {{"abbr", "TX"}}).value["name"], "Texas");
}

TEST(Dispatch, RawBodyHasNoNamedArguments) {
    TestApp app;
    bool called = false;
    const bool handled = dispatch_command(app.context(), CommandRequest{"get_county", qv::Bytes{1, 2, 3}, {}},
                                          [&](CommandReply r) {
                                              called = true;
                                              EXPECT_EQ(text(r), "error: command get_county missing required key fips");
                                          });
    EXPECT_TRUE(handled);
    EXPECT_TRUE(called);
}

TEST(Dispatch, NamesMatchExactly) {
    TestApp app;
    for (const char* name : {"Get_County", "get_county ", "", "plugin:dialog|open"}) {
        bool called = false;
        EXPECT_FALSE(dispatch_command(app.context(), CommandRequest{name, Json::object(), {}},
                                      [&](CommandReply) { called = true; }))
            << name;
        EXPECT_FALSE(called) << name;
    }
    EXPECT_EQ(text(app.call("Get_County", {{"fips", "48001"}})), "error: Command Get_County not found");
    std::string names;
    for (const auto& [name, entry] : command_table()) names += name + (entry.run == RunMode::AtOnce ? " " : "(task) ");
    EXPECT_EQ(names,
              "county_categories county_metrics drop_prepared encode_aac export_guide(task) export_path export_plan(task) "
              "get_county get_state import_pack_file library_status list_sources list_states list_systems open_exported_plan "
              "open_pack prepare_guide prepare_plan save_bytes search systems_guide(task) warm_guides zdop_stages ");
}

// Commands that run as tasks: the handler returns before the body runs, the
// body runs on a worker (with its arguments decoded there), several at once.
TEST(Dispatch, TasksRunOnWorkers) {
    TestApp app;
    std::latch both_running(2);
    CommandTable table;
    table["slow"] = {RunMode::Task, [&](const CommandContext&, const CommandRequest& r) {
                         auto who = string_arg(r, "who");
                         if (!who) return CommandReply::error(who.error().message);
                         both_running.arrive_and_wait();  // only passes when two tasks run together
                         return CommandReply::success(*who);
                     }};
    const auto caller = std::this_thread::get_id();
    std::promise<CommandReply> a, b, c;
    std::atomic<bool> on_caller{false};
    auto reply_to = [&](std::promise<CommandReply>& p) {
        return [&](CommandReply r) {
            if (std::this_thread::get_id() == caller) on_caller = true;
            p.set_value(std::move(r));
        };
    };
    EXPECT_TRUE(dispatch_with(table, app.context(), {"slow", Json{{"who", "a"}}, {}}, reply_to(a)));
    EXPECT_TRUE(dispatch_with(table, app.context(), {"slow", Json{{"who", "b"}}, {}}, reply_to(b)));
    EXPECT_TRUE(dispatch_with(table, app.context(), {"slow", Json::object(), {}}, reply_to(c)));
    EXPECT_EQ(text(a.get_future().get()), "\"a\"");
    EXPECT_EQ(text(b.get_future().get()), "\"b\"");
    EXPECT_EQ(text(c.get_future().get()), "error: command slow missing required key who");
    EXPECT_FALSE(on_caller);
}

TEST(Dispatch, AThrowingBodyStillReplies) {
    TestApp app;
    CommandTable table;
    table["broken"] = {RunMode::AtOnce, [](const CommandContext&, const CommandRequest&) -> CommandReply {
                           throw std::runtime_error("disk on fire");
                       }};
    std::optional<CommandReply> got;
    dispatch_with(table, app.context(), {"broken", Json::object(), {}}, [&](CommandReply r) { got = std::move(r); });
    ASSERT_TRUE(got);
    EXPECT_EQ(text(*got), "error: command broken failed: disk on fire");
}

TEST(Runtime, BlockingWorkIsAwaitedFromATask) {
    Runtime runtime(1, 2);
    std::promise<std::pair<std::thread::id, std::thread::id>> ids;
    runtime.spawn([&] {
        auto blocking = runtime.spawn_blocking([] { return std::this_thread::get_id(); });
        ids.set_value({std::this_thread::get_id(), blocking.get()});
    });
    auto [worker, blocker] = ids.get_future().get();
    EXPECT_NE(worker, blocker);
    EXPECT_NE(worker, std::this_thread::get_id());
}

// The order the headless program relies on: its state outlives the runtime.
TEST(Runtime, ItsEndFinishesTasksAndTheBlockingWorkTheyHandOffMeanwhile) {
    std::atomic<bool> done{false};
    auto state = std::make_unique<int>(41);
    {
        Runtime runtime(1, 1);
        std::latch started(1);
        runtime.spawn([&runtime, &done, &started, s = state.get()] {
            started.count_down();
            // Hands off only once the runtime's end has begun.
            std::this_thread::sleep_for(std::chrono::milliseconds(50));
            auto r = runtime.spawn_blocking([s] {
                std::this_thread::sleep_for(std::chrono::milliseconds(50));
                return *s + 1;
            });
            done = r.get() == 42;
        });
        started.wait();
    }
    EXPECT_TRUE(done.load());
}

TEST(Runtime, WaitingUntilIdleCoversHandedOffWorkAndKeepsThePoolsRunning) {
    Runtime runtime(1, 1);
    std::atomic<bool> done{false};
    std::latch started(1);
    runtime.spawn([&runtime, &done, &started] {
        started.count_down();
        // Handed off and not awaited, as a background warm-up is.
        (void)runtime.spawn_blocking([&done] {
            std::this_thread::sleep_for(std::chrono::milliseconds(50));
            done = true;
        });
    });
    started.wait();
    runtime.wait_idle();
    EXPECT_TRUE(done.load());
    EXPECT_NE(runtime.spawn_blocking([] { return std::this_thread::get_id(); }).get(), std::this_thread::get_id());
}

TEST(Runtime, PoolStartsThreadsOnDemandAndDrainsOnShutdown) {
    std::atomic<int> ran{0};
    {
        ThreadPool pool(3);
        EXPECT_EQ(pool.thread_count(), 0u);
        std::latch gate(1);
        for (int i = 0; i < 20; ++i) {
            pool.post([&] {
                gate.wait();
                ++ran;
            });
        }
        EXPECT_EQ(pool.thread_count(), 3u);
        gate.count_down();
    }
    EXPECT_EQ(ran.load(), 20);
}
