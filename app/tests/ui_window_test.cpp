// The interface itself in the real window on Xvfb: the top bar's pack pill,
// the theme across a restart and the Library's install from a picked file.
#include <gtest/gtest.h>
#include <gtk/gtk.h>

#include <cstdlib>
#include <filesystem>
#include <regex>

#include "app_fixture.hpp"
#include "child_process.hpp"
#include "qv/app/desktop.hpp"
#include "qv/app/runtime.hpp"
#include "support/fixture.hpp"
#include "ui_assets.hpp"
#include "window_support.hpp"

namespace fs = std::filesystem;
using qv::Json;

namespace {

// Waits in the page until the expression is truthy (or five seconds pass).
std::string wait_for(const std::string& expr) {
    // The tries add up as 100 x 50 ms. Running out of tries throws nothing: the script simply goes
    // on, so the lines after a wait must cope with a missing element or let the final comparison
    // fail. The counter lives inside the for statement, which lets several waits be joined in one
    // script. The expression has to be synchronous, since a promise would count as true at once.
    return "for (let i = 0; i < 100 && !(" + expr + "); i++) await new Promise((r) => setTimeout(r, 50));";
}

// Keeps the folder and the runtime for the length of one test while run() builds a new App each
// time. Calling run() twice in a test therefore acts like closing the program and starting it
// again on the same data.
class InterfaceWindow : public ::testing::Test {
protected:
    // Opens a window, runs the scripts in its page and gives back their results. What a script
    // returns arrives under the key "ok", so a test compares against that or dumps the whole
    // object when it is missing. The free_pack parameter hides the method of the same name in
    // here, which lets a test pass a path that has no file.
    std::vector<Json> run(const fs::path& free_pack, const std::vector<std::string>& scripts,
                          std::shared_ptr<qv::shell::ScriptedDialogs> dialogs = nullptr) {
        // Tests that open no file dialog pass nothing and get a script with no answers queued.
        if (!dialogs) dialogs = std::make_shared<qv::shell::ScriptedDialogs>();
        qv::shell::App app(
            qv::app::build_context_on_big_stack([] { return qv::app::build_context(qv::generated::ui_assets()); }),
            qv::app::dispatch_command, &runtime);
        qv::app::register_plugins(app, dialogs);
        // The data folder is the same dir/data on every call, which is what carries state from one
        // run to the next. The lambda holds references to locals, which is sound because
        // run_in_page has its results, and so is done with setup, before this method returns.
        auto setup = [&](qv::shell::App& a) { return qv::app::setup_app(a, {dir.path() / "data", free_pack, {}, {}}); };
        return qv::shell::testing::run_in_page(app, scripts, nullptr, setup);
    }
    fs::path free_pack() {
        // The name is fixed, so a second call in the same test writes the same content over the
        // same path.
        fs::path p = dir.path() / "free-2026.sqlite";
        qv::app::testing::write_bytes(p, qv::testing::sqlite_image(qv::app::testing::kSamplePackSql));
        return p;
    }

    // Members are destroyed in reverse order, so the runtime goes before the folder its work may
    // be using.
    qv::app::testing::TempDir dir;
    qv::app::Runtime runtime{2, 2};
};

// Waits for text and not just for the element: a missing label gives undefined and an unfilled one
// gives an empty string, and both count as false. The script then returns the pill's text and its
// tooltip as a pair.
const std::string kPill = wait_for("document.querySelector('.pack-pill .pill-label')?.textContent") +
                          " const p = document.querySelector('.pack-pill'); return [p.textContent, p.title];";

// Both runs share one data folder, so the second also shows that the free pack is not remembered
// from the first: it is found through the path handed over at each start.
TEST_F(InterfaceWindow, ThePackPillNamesTheFreePackOrItsAbsence) {
    EXPECT_EQ(run(free_pack(), {kPill}),
              (std::vector<Json>{Json{{"ok", {"Free 2026 data", "Population, income, poverty, unemployment, rainfall and the 2020 vote are each county's own; other figures come with a data pack."}}}}));
    // Nothing creates this path. The pill must still get a label, or the wait would run out, and
    // its tooltip must be empty.
    EXPECT_EQ(run(dir.path() / "no-such.sqlite", {kPill}),
              (std::vector<Json>{Json{{"ok", {"No pack installed", ""}}}}));
}

TEST_F(InterfaceWindow, TheThemeSwitchSurvivesARestart) {
    const fs::path free = free_pack();
    // The values are read straight after the click with no wait between, so the switch has to set
    // the attribute and the stored value within the click itself.
    auto first = run(free, {wait_for("document.querySelector('.theme-switch')") +
                            " document.querySelector('.theme-switch').click();"
                            " return [document.documentElement.dataset.theme, localStorage.getItem('quorvel.theme.v2')];"});
    // The stored value is JSON text, which is why it carries its own quotes while the attribute
    // does not.
    EXPECT_EQ(first, (std::vector<Json>{Json{{"ok", {"dark", "\"dark\""}}}}));
    // No click this time: the dark theme can only come from what the first window stored. The text
    // and aria-checked are read too, so a page that turns dark while its switch still shows the
    // light state would fail.
    auto second = run(free, {wait_for("document.querySelector('.theme-switch')") +
                             " const s = document.querySelector('.theme-switch');"
                             " return [document.documentElement.dataset.theme, s.textContent, s.getAttribute('aria-checked')];"});
    EXPECT_EQ(second, (std::vector<Json>{Json{{"ok", {"dark", "Dark", "true"}}}}));
}

TEST_F(InterfaceWindow, TheLibraryInstallsAPackFilePickedWithTheDialog) {
    // The picked file lies outside the data folder, so finding it under data/packs at the end
    // proves that installing brought it there.
    const fs::path picked = dir.path() / "downloads" / "us-2026.qvpack";
    fs::create_directories(picked.parent_path());
    qv::app::testing::write_bytes(picked,
                                  qv::testing::make_pack(qv::testing::sqlite_image(qv::app::testing::kSamplePackSql)));
    auto dialogs = std::make_shared<qv::shell::ScriptedDialogs>();
    // The answer is queued before the window opens, because the click inside the page asks for it
    // with nobody there to choose a file.
    dialogs->push(picked.string());
    // The free pack is present as well, so the selectors exclude .pack-free to be sure the active
    // card is the installed one. The toast and the card are waited for separately, as one may
    // appear before the other. The button is matched by its exact text, including the single
    // ellipsis character.
    auto r = run(free_pack(),
                 {"location.hash = '#/library'; " + wait_for("document.querySelector('.pack-card')") +
                      " const b = [...document.querySelectorAll('button')].find((x) => x.textContent === 'Install from file…');"
                      " b.click(); " +
                      wait_for("document.querySelector('.toast-ok')") + wait_for("document.querySelector('.pack-card.active:not(.pack-free)')") +
                      " return [document.querySelector('.toast-ok')?.textContent,"
                      " document.querySelector('.pack-pill').textContent,"
                      " document.querySelector('.pack-card.active:not(.pack-free) .pack-status')?.textContent];"},
                 dialogs);
    ASSERT_EQ(r.size(), 1u);
    ASSERT_TRUE(r[0].contains("ok")) << r[0].dump();
    const Json& got = r[0]["ok"];
    // If the toast never came, the script's undefined arrives here as null, and reading it as a
    // string below would throw instead of giving a readable failure.
    ASSERT_TRUE(got[0].is_string()) << got.dump();
    EXPECT_TRUE(got[0].get<std::string>().starts_with("2026 pack installed: ")) << got.dump();
    EXPECT_EQ(got[1], "2026 pack");
    // textContent joins neighbouring elements without a space, so the status "Active" and the
    // pack's name run together.
    EXPECT_EQ(got[2], "Activeus-2026");
    EXPECT_TRUE(fs::exists(dir.path() / "data" / "packs" / "us-2026.qvpack"));
}

// The local service on a free port, and the program pointed at it.
class OnlineWindow : public InterfaceWindow {
protected:
    // Reads the service's output until it announces its address. The ten seconds apply to each
    // read, not to the whole wait. When a read yields nothing the loop ends with url still empty,
    // and the assertion then keeps the test body from running.
    void SetUp() override {
        std::optional<std::string> line;
        while ((line = service.read_line(std::chrono::seconds(10)))) {
            std::smatch m;
            if (std::regex_search(*line, m, std::regex("local service on (http://127\\.0\\.0\\.1:\\d+)"))) {
                url = m[1];
                break;
            }
        }
        ASSERT_FALSE(url.empty()) << "the local service did not start";
        ::setenv("QUORVEL_API", url.c_str(), 1);
    }
    // The variable belongs to the whole process, so it is cleared to keep a later test's windows
    // from looking for a service that has gone.
    void TearDown() override { ::unsetenv("QUORVEL_API"); }

    // Runs the scripts in a window whose data folder is dir/data_name.
    std::vector<Json> run_in(const std::string& data_name, const std::vector<std::string>& scripts,
                             const std::string& snapshot = {}) {
        // The App is built after SetUp has set QUORVEL_API. Two different data names act as two
        // separate installations, and returning to an earlier name finds the session stored there.
        qv::shell::App app(
            qv::app::build_context_on_big_stack([] { return qv::app::build_context(qv::generated::ui_assets()); }),
            qv::app::dispatch_command, &runtime);
        qv::app::register_plugins(app, std::make_shared<qv::shell::ScriptedDialogs>());
        const fs::path data = dir.path() / data_name;
        const fs::path free = free_pack();
        auto setup = [&](qv::shell::App& a) { return qv::app::setup_app(a, {data, free, {}, {}}); };
        std::function<void(qv::shell::Window&)> before_close;
        if (!snapshot.empty()) {
            // The hook needs a live window to draw from, so it is handed to run_in_page instead of
            // being called afterwards. Without a snapshot name it stays empty.
            before_close = [&](qv::shell::Window& w) {
                fs::create_directories(QV_TEST_ARTIFACTS);
                qv::shell::testing::save_snapshot(w, (fs::path(QV_TEST_ARTIFACTS) / snapshot).string());
            };
        }
        return qv::shell::testing::run_in_page(app, scripts, nullptr, setup, before_close);
    }

    // Port 0 lets the system choose a port, so the address is only known from the output that
    // SetUp reads. googletest builds a new fixture for each test, so each one starts its own
    // service process.
    qv::app::testing::ChildProcess service{{QV_NODE_PATH, QV_LOCAL_SERVICE, "--port", "0"}};
    std::string url;
};

// Fills a field the way typing does.
const std::string kFill =
    "const fill = (el, v) => { el.value = v; el.dispatchEvent(new Event('input', { bubbles: true })); };"
    " const button = (root, text) => [...root.querySelectorAll('button')].find((b) => b.textContent === text);";

// The plan is written to local storage before there is an account, so it has to travel from the
// first folder to the service at sign-up and from there to the second folder at sign-in.
TEST_F(OnlineWindow, ASignUpRenamesTheAccountAndThePlanFollowsToASecondDataFolder) {
    const std::string email = "ada@example.org";
    // The sign-up wait ends on a toast or an error, and whichever came is returned as the welcome,
    // so a refused sign-up shows its reason in the comparison. The upload of the plan has no sign
    // in the page, so the script takes the stored token and asks the service itself, up to 100
    // times, until the copy has answers.
    auto first = run_in(
        "data-1",
        {"localStorage.setItem('quorvel.plan', JSON.stringify({ v: 1, name: 'Ada', title: 'Ten acres near Asheville' }));" +
             kFill + wait_for("document.querySelector('.account-btn')") +
             " document.querySelector('.account-btn').click(); " +
             wait_for("document.querySelector('[role=dialog] input[name=email]')") +
             " const d = document.querySelector('[role=dialog]'); button(d, 'Create one').click(); " +
             wait_for("document.querySelector('[role=dialog] input[name=name]')") +
             " fill(d.querySelector('input[name=name]'), 'Ada Brook');"
             " fill(d.querySelector('input[name=email]'), '" + email + "');"
             " fill(d.querySelector('input[name=password]'), 'correct horse battery');"
             " d.querySelector('button[type=submit]').click(); " +
             wait_for("document.querySelector('.toast-ok') || document.querySelector('.si-error')?.textContent") +
             " const welcome = document.querySelector('.toast-ok')?.textContent ?? document.querySelector('.si-error').textContent;"
             " location.hash = '#/account'; " +
             wait_for("document.querySelector('.acct-input')") +
             " fill(document.querySelector('.acct-input'), 'Ada of the Hills');"
             " document.querySelector('.acct-avatar[title=fox]').click();"
             " button(document, 'Save').click(); " +
             wait_for("document.querySelector('.account-btn')?.title === 'Ada of the Hills: your account'") +
             " const token = JSON.parse(localStorage.getItem('quorvel.session')).token; let copy = null;"
             " for (let i = 0; i < 100 && !copy?.answers; i++) {"
             "   copy = await (await fetch('" + url + "/api/v1/me/plan', { headers: { Authorization: 'Bearer ' + token } })).json();"
             "   if (!copy.answers) await new Promise((r) => setTimeout(r, 50)); }"
             " return [welcome, document.querySelector('.acct-name').textContent, document.querySelector('.account-btn').title,"
             "   copy.answers?.plan?.title ?? null];"},
        "online-account-window.png");
    ASSERT_EQ(first.size(), 1u);
    // The welcome was read before the rename and still has the sign-up name, while the account
    // page and the button's tooltip must show the new one.
    EXPECT_EQ(first[0], (Json{{"ok", {"Welcome, Ada Brook", "Ada of the Hills", "Ada of the Hills: your account",
                                      "Ten acres near Asheville"}}}));

    // Whether a plan is stored is noted before signing in. That must be true for the test to mean
    // anything, since only then can the plan found afterwards have come from the service.
    auto second = run_in(
        "data-2",
        {kFill + wait_for("document.querySelector('.account-btn')") +
         " const empty = localStorage.getItem('quorvel.plan') === null;"
         " document.querySelector('.account-btn').click(); " +
         wait_for("document.querySelector('[role=dialog] input[name=email]')") +
         " const d = document.querySelector('[role=dialog]');"
         " fill(d.querySelector('input[name=email]'), '" + email + "');"
         " fill(d.querySelector('input[name=password]'), 'correct horse battery');"
         " d.querySelector('button[type=submit]').click(); " +
         wait_for("localStorage.getItem('quorvel.plan')") +
         " return [empty, document.querySelector('.toast-ok')?.textContent ?? null,"
         "   JSON.parse(localStorage.getItem('quorvel.plan')).title];"});
    ASSERT_EQ(second.size(), 1u);
    // The toast uses the new name, so the rename reached the service too and was not just kept in
    // the first folder.
    EXPECT_EQ(second[0], (Json{{"ok", {true, "Signed in as Ada of the Hills", "Ten acres near Asheville"}}}));
}


// Signs up through the account button's modal; answers the new session's token and id.
std::string sign_up(const std::string& name, const std::string& email) {
    // Leaves fill, button, d and session declared, so code added after it in the same script can
    // use them but must not declare them again. The name and email go into single-quoted script
    // strings as they are and must hold no quote or backslash. If no session appears, session is
    // null and the first use of it throws, which fails the script.
    return kFill + wait_for("document.querySelector('.account-btn')") +
           " document.querySelector('.account-btn').click(); " +
           wait_for("document.querySelector('[role=dialog] input[name=email]')") +
           " const d = document.querySelector('[role=dialog]'); button(d, 'Create one').click(); " +
           wait_for("document.querySelector('[role=dialog] input[name=name]')") +
           " fill(d.querySelector('input[name=name]'), '" + name + "');"
           " fill(d.querySelector('input[name=email]'), '" + email + "');"
           " fill(d.querySelector('input[name=password]'), 'correct horse battery');"
           " d.querySelector('button[type=submit]').click(); " +
           wait_for("localStorage.getItem('quorvel.session')") +
           " const session = JSON.parse(localStorage.getItem('quorvel.session'));";
}

// A card saved straight to the service, so the test spends its time on requests, chats and circles.
std::string save_card(const std::string& url) {
    // Has to follow sign_up in the same script, because it takes the token from session. Both
    // accounts get the same county and interests.
    return " await fetch('" + url + "/api/v1/connect/me', { method: 'PUT', headers: { Authorization: 'Bearer ' + session.token,"
           " 'Content-Type': 'application/json' }, body: JSON.stringify({ profile: { avatar_key: 'bee', home_country: 'US',"
           " home_region: 'appalachia', home_county_fips: '37021', interests: ['bees', 'solar', 'canning'] } }) });";
}

// Four windows take turns on two data folders, and each relies on what the service kept from the
// one before: Ada's card, Bo's request, Ada's acceptance and circle, then Bo joining. The order
// cannot be changed.
TEST_F(OnlineWindow, TwoAccountsConnectChatAndFormACircle) {
    auto ada = run_in("data-ada", {sign_up("Ada", "ada.connect@example.org") + save_card(url) + " return session.user.id;"});
    ASSERT_EQ(ada.size(), 1u);
    ASSERT_TRUE(ada[0].contains("ok")) << ada[0].dump();
    // dump() writes a number without quotes, so an id of 7 becomes "7" and fits straight into the
    // address in Bo's script.
    const std::string ada_id = ada[0]["ok"].dump();

    // The button's text begins with a space, which the exact match in button() needs. If no toast
    // appears, the dialog's error is returned in its place, so the comparison shows why the
    // request failed.
    auto bo = run_in(
        "data-bo",
        {sign_up("Bo", "bo.connect@example.org") + save_card(url) + " location.hash = '#/connect/person/" + ada_id + "'; " +
         wait_for("button(document, ' Connect')") + " button(document, ' Connect').click(); " +
         wait_for("document.querySelector('[aria-label=\"Reach out\"] textarea')") +
         " fill(document.querySelector('[aria-label=\"Reach out\"] textarea'), 'Hi Ada! I keep bees near Asheville too and would love to compare notes.');"
         " document.querySelector('[aria-label=\"Reach out\"] button[type=submit]').click(); " +
         wait_for("document.querySelector('.toast-ok')?.textContent?.startsWith('Request sent')") +
         " return document.querySelector('.toast-ok')?.textContent ?? document.querySelector('[aria-label=\"Reach out\"] .cx-error')?.textContent;"});
    ASSERT_EQ(bo.size(), 1u);
    EXPECT_EQ(bo[0], (Json{{"ok", "Request sent. You'll see it in Chats if they say yes."}}));

    // Ada's folder still holds her session, so this window needs no sign-in. The request's note is
    // read before Accept is clicked, while its card is still on the page. Assigning files to an
    // input from a script fires no event, so a change event is sent by hand. After the message
    // appears, the same window goes on to start the circle with Bo as the person picked.
    auto yes = run_in(
        "data-ada",
        {kFill + " location.hash = '#/connect/requests'; " + wait_for("button(document, 'Accept')") +
             " const note = document.querySelector('.cx-request-card .cx-quote').textContent; button(document, 'Accept').click(); " +
             wait_for("document.querySelector('.cx-composer textarea')") +
             " const png = Uint8Array.from(atob('iVBORw0KGgoAAAANSUhEUgAAAAEAAAABCAYAAAAfFcSJAAAADUlEQVR42mP8z8BQDwAEhQGAhKmMIQAAAABJRU5ErkJggg=='), (c) => c.charCodeAt(0));"
             " const files = new DataTransfer(); files.items.add(new File([png], 'hives.png', { type: 'image/png' }));"
             " const input = document.querySelector('.cx-composer input[type=file]'); input.files = files.files;"
             " input.dispatchEvent(new Event('change'));"
             " fill(document.querySelector('.cx-composer textarea'), 'Welcome, Bo!');"
             " document.querySelector('.cx-composer button[type=submit]').click(); " +
             wait_for("document.querySelector('.cx-msg.mine .cx-msg-text')") +
             " const sent = document.querySelector('.cx-msg.mine .cx-msg-text').textContent;"
             " location.hash = '#/connect/chats'; " + wait_for("button(document, 'Start a circle')") +
             " button(document, 'Start a circle').click(); " +
             wait_for("document.querySelector('[aria-label=\"New circle\"] input[name=circle-name]')") +
             " const d = document.querySelector('[aria-label=\"New circle\"]');"
             " fill(d.querySelector('input[name=circle-name]'), 'French Broad beekeepers');"
             " d.querySelector('button[data-person]').click(); button(d, 'Start circle').click(); " +
             wait_for("document.querySelector('.cx-circle-page .cx-person-name')") +
             " return [note, sent, document.querySelector('.cx-circle-page .cx-person-name').textContent,"
             "   document.querySelector('.cx-circle-page .cx-pill').textContent];"},
        "connect-window-ada.png");
    ASSERT_EQ(yes.size(), 1u);
    EXPECT_EQ(yes[0], (Json{{"ok", {"Hi Ada! I keep bees near Asheville too and would love to compare notes.", "Welcome, Bo!",
                                    "French Broad beekeepers", "You host"}}}));

    // The invitation is read before joining and the member strip after it. The list must show two
    // rows, the direct chat and the circle, and the direct chat is found by its last message, not
    // by position. An image's naturalWidth is 0 until it has loaded, so waiting on it proves that
    // the photo really arrived.
    auto join = run_in(
        "data-bo",
        {kFill + " location.hash = '#/connect/chats'; " + wait_for("button(document, 'Join circle')") +
             " const invite = document.querySelector('.cx-invite p').textContent; button(document, 'Join circle').click(); " +
             wait_for("document.querySelector('.cx-chat-head h2')?.textContent === 'French Broad beekeepers'") +
             " const strip = document.querySelector('.cx-strip').textContent; location.hash = '#/connect/chats'; " +
             wait_for("document.querySelectorAll('.cx-chat-row').length === 2") +
             " const last = [...document.querySelectorAll('.cx-chat-row .cx-last')].map((e) => e.textContent);"
             " [...document.querySelectorAll('.cx-chat-row')].find((r) => r.textContent.includes('Welcome, Bo!'))?.click(); " +
             wait_for("document.querySelector('.cx-photo img')?.naturalWidth") +
             " return [invite, strip, last, document.querySelector('.cx-photo img')?.naturalWidth ?? 0];"},
        "connect-window-bo.png");
    ASSERT_EQ(join.size(), 1u);
    // The invitation counts one person because Bo had not joined yet. The strip then lists both,
    // each avatar directly followed by a name, with Bo shown to himself as "You". The last 1 is
    // the photo's width in pixels.
    EXPECT_EQ(join[0], (Json{{"ok", {"Ada invited you to this circle · 1 people", "🐝Ada🐝You",
                                     Json::array({"Say hello", "Welcome, Bo!"}), 1}}}));
}

}  // namespace

int main(int argc, char** argv) {
    ::testing::InitGoogleTest(&argc, argv);
    // The process id keeps two runs at the same time from sharing, and at the end deleting, one
    // home folder.
    auto home = fs::temp_directory_path() / ("qv-ui-window-home-" + std::to_string(::getpid()));
    // The folder and the variables are in place before any fixture exists, so both the windows and
    // the service process start with them.
    fs::create_directories(home);
    ::setenv("HOME", home.c_str(), 1);
    ::setenv("XDG_CONFIG_HOME", (home / ".config").c_str(), 1);
    ::setenv("XDG_CACHE_HOME", (home / ".cache").c_str(), 1);
    // Connect's circles wait two weeks for a new account; these accounts are minutes old.
    ::setenv("QV_CONNECT_NEW_ACCOUNT_DAYS", "0", 1);
    // The result is held so that the home folder is removed whether the tests passed or failed.
    int rc = RUN_ALL_TESTS();
    fs::remove_all(home);
    return rc;
}
