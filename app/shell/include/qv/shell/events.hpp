#pragma once
// Application events: native listeners, and listeners registered by a page
// through the bridge. A sink is where pages show (the window, or one HTTP
// page); each document in it has its own id. Deliveries wait until a
// document says it is ready, and only its listeners hear them. Main thread only.
#include <cstdint>
#include <deque>
#include <functional>
#include <map>
#include <string>
#include <string_view>
#include <vector>

#include "qv/rows.hpp"

namespace qv::shell {

// Letters, digits, "-", "/", ":" and "_", as event names are on the IPC channel.
bool valid_event_name(std::string_view name);

class EventHub {
public:
    using NativeListener = std::function<void(const Json& payload)>;
    // Hands one event to the named handlers of a page.
    using PageSink = std::function<void(std::string_view event, const Json& payload,
                                        const std::vector<std::int64_t>& handlers)>;

    std::uint64_t listen(std::string event, NativeListener fn);
    void unlisten(std::uint64_t id);

    void listen_page(const std::string& sink, const std::string& doc, std::string event, std::int64_t handler);
    void unlisten_page(const std::string& sink, const std::string& doc, std::string_view event, std::int64_t handler);

    // To native listeners and every page.
    void emit(std::string_view event, const Json& payload);
    // To the pages shown by one window (by its label) only.
    void emit_to(std::string_view window, std::string_view event, const Json& payload);

    // Where documents show: the window (by its label), or an HTTP page.
    void attach_page(const std::string& sink, std::string window, PageSink deliver);
    void detach_page(const std::string& sink);
    // A document is being replaced: deliveries wait for the next one.
    void page_reset(const std::string& sink);
    // The document's listeners are in place: it is the sink's document now,
    // the listeners of earlier ones are dropped, and queued events go out.
    void page_ready(const std::string& sink, const std::string& doc);

    // The script that hands one event to the page's listeners.
    static std::string delivery_script(std::string_view event, const Json& payload,
                                       const std::vector<std::int64_t>& handlers);

    static constexpr std::size_t kMaxQueued = 1000;

private:
    struct Page {
        PageSink sink;
        std::string window;
        bool ready = false;
        std::string doc;
        std::multimap<std::string, std::pair<std::string, std::int64_t>, std::less<>> listeners;  // event -> doc, id
        std::deque<std::pair<std::string, Json>> queued;
    };
    void deliver(Page& page, std::string_view event, const Json& payload);

    std::uint64_t next_id_ = 1;
    std::map<std::uint64_t, std::pair<std::string, NativeListener>> native_;
    std::map<std::string, Page, std::less<>> pages_;
};

}  // namespace qv::shell
