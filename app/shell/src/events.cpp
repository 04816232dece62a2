/*
 * Passes events to native listeners and to pages, and holds them back for pages that are not
 * listening yet. A page entry is keyed by its sink and records the window, the current document
 * and the listeners. After a reset its events go into a bounded queue; page_ready() names the new
 * document, drops the listeners of others and sends the queue. Native listeners are called at once
 * and before the pages.
 */
#include "qv/shell/events.hpp"

#include <cctype>

namespace qv::shell {

bool valid_event_name(std::string_view name) {
    if (name.empty()) return false;
    // std::isalnum is undefined for negative values, hence unsigned char. "update:progress"
    // passes, "a b" does not.
    for (unsigned char c : name) {
        if (!std::isalnum(c) && c != '-' && c != '/' && c != ':' && c != '_') return false;
    }
    return true;
}

std::uint64_t EventHub::listen(std::string event, NativeListener fn) {
    auto id = next_id_++;
    native_.emplace(id, std::pair{std::move(event), std::move(fn)});
    return id;
}

void EventHub::unlisten(std::uint64_t id) { native_.erase(id); }

void EventHub::listen_page(const std::string& sink, const std::string& doc, std::string event, std::int64_t handler) {
    // Creates the page entry if needed, so a document may register before its sink is attached.
    pages_[sink].listeners.emplace(std::move(event), std::pair{doc, handler});
}

void EventHub::unlisten_page(const std::string& sink, const std::string& doc, std::string_view event,
                             std::int64_t handler) {
    auto page = pages_.find(sink);
    if (page == pages_.end()) return;
    auto [lo, hi] = page->second.listeners.equal_range(event);
    for (auto it = lo; it != hi; ++it) {
        // Handler numbers can repeat between documents, so the document must match too. One
        // registration is removed per call.
        if (it->second == std::pair{doc, handler}) {
            page->second.listeners.erase(it);
            return;
        }
    }
}

std::string EventHub::delivery_script(std::string_view event, const Json& payload,
                                      const std::vector<std::int64_t>& handlers) {
    // Text that is not valid UTF-8 gets replacement characters; the default handling would throw.
    auto dump = [](const Json& j) { return j.dump(-1, ' ', false, Json::error_handler_t::replace); };
    // Event "tick" with payload 5 for handlers 1 and 2 calls the function with ("tick",5,[1,2]).
    // The leading test makes the script do nothing where the bridge is absent.
    return "window.__QUORVEL_DELIVER__&&window.__QUORVEL_DELIVER__(" + dump(Json(std::string(event))) + "," +
           dump(payload) + "," + dump(Json(handlers)) + ");";
}

void EventHub::deliver(Page& page, std::string_view event, const Json& payload) {
    if (!page.ready || !page.sink) {
        // A full queue loses its oldest event.
        if (page.queued.size() >= kMaxQueued) page.queued.pop_front();
        page.queued.emplace_back(std::string(event), payload);
        return;
    }
    std::vector<std::int64_t> handlers;
    auto [lo, hi] = page.listeners.equal_range(event);
    for (auto it = lo; it != hi; ++it) {
        // Listeners of another document may still be stored while a new one loads; they are passed
        // over.
        if (it->second.first == page.doc) handlers.push_back(it->second.second);
    }
    // A ready page without a matching listener drops the event, it is not queued.
    if (!handlers.empty()) page.sink(event, payload, handlers);
}

void EventHub::emit(std::string_view event, const Json& payload) {
    // A listener may add or remove listeners: call a snapshot.
    std::vector<NativeListener> calls;
    for (const auto& [id, l] : native_) {
        if (l.first == event) calls.push_back(l.second);
    }
    for (auto& fn : calls) fn(payload);
    for (auto& [target, page] : pages_) deliver(page, event, payload);
}

void EventHub::emit_to(std::string_view window, std::string_view event, const Json& payload) {
    for (auto& [id, page] : pages_) {
        if (page.window == window) deliver(page, event, payload);
    }
}

void EventHub::attach_page(const std::string& sink, std::string window, PageSink deliver) {
    auto& p = pages_[sink];
    p.sink = std::move(deliver);
    p.window = std::move(window);
}

void EventHub::detach_page(const std::string& sink) { pages_.erase(sink); }

// Listeners stay for now, since those of the next document may arrive before its ready signal.
void EventHub::page_reset(const std::string& sink) { pages_[sink].ready = false; }

void EventHub::page_ready(const std::string& sink, const std::string& doc) {
    auto& page = pages_[sink];
    page.ready = true;
    page.doc = doc;
    std::erase_if(page.listeners, [&](const auto& l) { return l.second.first != doc; });
    // Moved out first, because deliver() queues an event again if no sink is attached. The ready
    // flag and document are set above so that the others go straight out.
    auto queued = std::move(page.queued);
    page.queued.clear();
    for (auto& [event, payload] : queued) deliver(page, event, payload);
}

}  // namespace qv::shell
