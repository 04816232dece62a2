#include "qv/guides/guide/parts.hpp"

#ifndef QV_NO_PDF_JOIN
#include <qpdf/QPDF.hh>
#include <qpdf/QPDFObjectHandle.hh>
#include <qpdf/QPDFPageDocumentHelper.hh>
#include <qpdf/QPDFPageObjectHelper.hh>
#include <qpdf/QPDFWriter.hh>
#endif

#include <algorithm>
#include <chrono>
#include <cmath>
#include <exception>
#include <limits>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <set>
#include <thread>
#include <unordered_map>

#include <nlohmann/json.hpp>

#include "../typst_sidecar.hpp"

namespace qv::guides {
namespace {

using nlohmann::json;

std::mutex settings_mutex;
GuideParts settings;
GuidePartsReport last_report;

// A heading of a typeset part, as the template's closing metadata gives it.
struct Heading {
    int level = 0;
    std::optional<std::size_t> county;  // the county section it opens
    std::uint64_t page = 0;             // 1-based, within the part
    double y = 0;
};

// One part: the county sections [from, to), and for the frame everything else.
struct Part {
    bool frame = false;
    std::size_t from = 0, to = 0;
    std::int64_t page = 1, skip = 0;
    RenderedPdf pdf;
    std::vector<Heading> heads;
    std::unordered_map<std::size_t, std::size_t> county;  // county index -> index into heads
    // Filled by the join: the part's pages that go into the guide (1-based,
    // inclusive) and the first county it is right from.
    std::uint64_t first_kept = 1, last_kept = 0;
    std::size_t true_from = 0;
    double engine_ms = 0;  // the engine's time on the last run

    const Heading* at(std::size_t c) const {
        auto it = county.find(c);
        return it == county.end() ? nullptr : &heads[it->second];
    }
};

constexpr std::string_view kCountyLabel = "qv-county-";

struct Layout {
    std::uint64_t pages = 0;
    std::vector<Heading> heads;
};

Result<Layout> parse_layout(const std::string& text) {
    auto doc = json::parse(text, nullptr, false);
    // The query answers one value per matching metadata: the template has one.
    if (!doc.is_array() || doc.size() != 1 || !doc[0].is_object() || !doc[0].value("pages", json()).is_number_unsigned() ||
        !doc[0].value("heads", json()).is_array())
        return fail("the part's layout is missing");
    Layout out;
    out.pages = doc[0]["pages"].get<std::uint64_t>();
    for (const json& h : doc[0]["heads"]) {
        if (!h.is_object() || !h.value("page", json()).is_number_unsigned() || !h.value("y", json()).is_number() ||
            !h.value("level", json()).is_number_integer())
            return fail("the part's layout is malformed");
        Heading head;
        head.level = h["level"].get<int>();
        head.page = h["page"].get<std::uint64_t>();
        head.y = h["y"].get<double>();
        if (const json& l = h.value("label", json()); l.is_string()) {
            std::string label = l.get<std::string>();
            if (label.starts_with(kCountyLabel)) {
                try {
                    head.county = std::stoul(label.substr(kCountyLabel.size()));
                } catch (const std::exception&) {
                    return fail("the part's layout is malformed");
                }
            }
        }
        out.heads.push_back(head);
    }
    return out;
}

// data.json with the part's sections added as its last key.
VirtualFile part_data(const VirtualFile& data, const Part& p) {
    json part = {{"frame", p.frame}, {"from", p.from}, {"to", p.to}};
    std::string tail = ",\"part\":" + part.dump() + "}";
    VirtualFile out{data.name, {}};
    auto end = data.bytes.size();
    while (end > 0 && data.bytes[end - 1] != '}') --end;  // the document is one object
    out.bytes.reserve(end + tail.size());
    out.bytes.assign(data.bytes.begin(), data.bytes.begin() + static_cast<std::ptrdiff_t>(end ? end - 1 : 0));
    out.bytes.insert(out.bytes.end(), tail.begin(), tail.end());
    return out;
}

class Typesetter {
public:
    Typesetter(std::string_view main, const std::vector<VirtualFile>& files) : main_(main) {
        std::unordered_map<std::string_view, std::size_t> last;
        for (std::size_t i = 0; i < files.size(); ++i) last[files[i].name] = i;
        for (std::size_t i = 0; i < files.size(); ++i) {
            if (last[files[i].name] != i) continue;
            if (files[i].name == "data.json") data_ = &files[i];
            else world_.push_back(&files[i]);
        }
    }

    bool has_data() const { return data_ != nullptr; }

    // Typesets one part on one engine and reads where its headings landed;
    // without `pdf` it is only laid out, to line the parts up.
    Result<void> run(std::size_t engine, Part& p, bool pdf) const {
        VirtualFile data = part_data(*data_, p);
        const std::string numbers = json{{"page", p.page}, {"skip", p.skip}}.dump();
        VirtualFile pages{"part-pages.json", Bytes(numbers.begin(), numbers.end())};
        auto world = world_;
        world.push_back(&pages);
        world.push_back(&data);
        auto reply = detail::sidecar_render(main_, world, engine, "<qv-part>", pdf);
        if (!reply) return std::unexpected(reply.error());
        if (!reply->ok) return fail(reply->error);
        auto layout = parse_layout(reply->query);
        if (!layout) return fail("typesetting failed: " + layout.error().message);
        if (pdf && layout->pages != reply->pages) return fail("typesetting failed: the part's page count does not match its PDF");
        p.pdf = RenderedPdf{std::move(reply->pdf), layout->pages};
        p.engine_ms = reply->engine_ms;
        p.heads = std::move(layout->heads);
        p.county.clear();
        for (std::size_t i = 0; i < p.heads.size(); ++i) {
            if (p.heads[i].county) p.county[*p.heads[i].county] = i;
        }
        for (std::size_t c = p.from; c < p.to; ++c) {
            if (!p.county.contains(c)) return fail("typesetting failed: a county section of a part is missing");
        }
        return {};
    }

    // Every part at once (or those listed), each on its own engine.
    Result<void> run_all(std::vector<Part>& parts, bool pdf, std::vector<std::size_t> which = {}) const {
        if (which.empty()) {
            for (std::size_t i = 0; i < parts.size(); ++i) which.push_back(i);
        }
        std::vector<Result<void>> results(which.size());
        std::vector<std::thread> threads;
        for (std::size_t k = 1; k < which.size(); ++k) {
            threads.emplace_back([&, k] { results[k] = run(which[k], parts[which[k]], pdf); });
        }
        results[0] = run(which[0], parts[which[0]], pdf);
        for (auto& t : threads) t.join();
        for (auto& r : results) {
            if (!r) return r;
        }
        return {};
    }

private:
    std::string_view main_;
    const VirtualFile* data_ = nullptr;
    std::vector<const VirtualFile*> world_;
};

bool same_y(double a, double b) { return std::abs(a - b) < 0.01; }

// Where part `p` lines up with the part before it: the first county both
// typeset at the same place on a page of the earlier part's right pages.
// Either that place opens the page (nothing above it in either part), and the
// parts meet before that page; or the parts meet after it, when that page of
// the earlier part is whole: in `p`, right from there on, the section after
// the earlier part's last starts on a later page.
struct Meeting {
    std::size_t county = 0;
    bool page_top = false;
};

std::optional<Meeting> line_up(const Part& before, const Part& p) {
    const Heading* next = p.at(before.to);
    const Heading* fresh = p.at(p.from);
    for (std::size_t c = std::max(p.from, before.true_from); c < before.to; ++c) {
        const Heading* a = before.at(c);
        const Heading* b = p.at(c);
        if (!a || !b || a->page < before.first_kept || !same_y(a->y, b->y)) continue;
        if (same_y(b->y, fresh->y) && a->page > before.first_kept) return Meeting{c, true};
        if (next && next->page > b->page) return Meeting{c, false};
    }
    return std::nullopt;
}

// A county of the earlier part's right pages that opens its page at the very
// place a part's first section sits: typeset from there, a part lines up at once.
std::optional<std::size_t> anchor(const Part& before, const Part& p) {
    const Heading* fresh = p.at(p.from);
    for (std::size_t c = std::max(p.from + 1, before.true_from + 1); c < before.to; ++c) {
        const Heading* a = before.at(c);
        const Heading* prev = before.at(c - 1);
        if (!a || !prev || a->page < before.first_kept) continue;
        if (a->page != prev->page && same_y(a->y, fresh->y)) return c;
    }
    return std::nullopt;
}

// The page of the frame's first heading after the county sections.
std::optional<std::uint64_t> back_page(const Part& frame) {
    std::optional<std::size_t> last_county;
    for (std::size_t i = 0; i < frame.heads.size(); ++i) {
        if (frame.heads[i].county) last_county = i;
    }
    if (!last_county) return std::nullopt;
    for (std::size_t i = *last_county + 1; i < frame.heads.size(); ++i) {
        if (frame.heads[i].level == 1) return frame.heads[i].page;
    }
    return std::nullopt;
}

bool same_layout(const std::vector<Heading>& a, const std::vector<Heading>& b) {
    if (a.size() != b.size()) return false;
    for (std::size_t i = 0; i < a.size(); ++i) {
        if (a[i].level != b[i].level || a[i].county != b[i].county || a[i].page != b[i].page || !same_y(a[i].y, b[i].y))
            return false;
    }
    return true;
}

#ifndef QV_NO_PDF_JOIN
// ---------------------------------------------------------------- the join

// The outline items directly under `parent`, in order.
std::vector<QPDFObjectHandle> outline_kids(QPDFObjectHandle parent) {
    std::vector<QPDFObjectHandle> out;
    for (auto item = parent.getKey("/First"); item.isDictionary(); item = item.getKey("/Next")) {
        out.push_back(item);
        if (out.size() > 100000) break;  // a looped outline
    }
    return out;
}

QPDFObjectHandle dest_of(QPDFObjectHandle item) {
    auto d = item.getKey("/Dest");
    return d.isArray() ? d : QPDFObjectHandle::newNull();
}

// ---------------------------------------------------------------- the tag tree

using PageSet = std::set<QPDFObjGen>;

// The page a piece of marked content sits on: its own /Pg, else its element's.
QPDFObjectHandle page_of(QPDFObjectHandle item, QPDFObjectHandle elem_page) {
    if (item.isDictionary() && item.hasKey("/Pg")) return item.getKey("/Pg");
    return elem_page;
}

bool on_kept(QPDFObjectHandle page, const PageSet& kept) { return page.isIndirect() && kept.contains(page.getObjGen()); }

// Keeps of a structure element only what lies on kept pages; false when
// nothing of it is left. An element that never held content stays.
bool prune(QPDFObjectHandle elem, const PageSet& kept, int depth = 0) {
    if (depth > 200) return false;
    QPDFObjectHandle page = elem.getKey("/Pg");
    QPDFObjectHandle k = elem.getKey("/K");
    if (k.isNull()) return true;
    std::vector<QPDFObjectHandle> items;
    if (k.isArray()) items = k.getArrayAsVector();
    else items.push_back(k);
    auto out = QPDFObjectHandle::newArray();
    for (auto& item : items) {
        if (item.isInteger()) {
            if (on_kept(page, kept)) out.appendItem(item);
        } else if (item.isDictionary() && item.hasKey("/Type") &&
                   (item.getKey("/Type").isNameAndEquals("/MCR") || item.getKey("/Type").isNameAndEquals("/OBJR"))) {
            if (on_kept(page_of(item, page), kept)) out.appendItem(item);
        } else if (item.isDictionary()) {
            if (prune(item, kept, depth + 1)) out.appendItem(item);
        }
    }
    if (out.getArrayNItems() == 0) return false;
    elem.replaceKey("/K", out);
    if (!page.isNull() && !on_kept(page, kept)) elem.removeKey("/Pg");
    return true;
}

// The first page of an element's content, as a page number of its part.
std::optional<std::uint64_t> first_page(QPDFObjectHandle elem, const std::map<QPDFObjGen, std::uint64_t>& numbers,
                                        int depth = 0) {
    if (depth > 200) return std::nullopt;
    QPDFObjectHandle page = elem.getKey("/Pg");
    if (auto it = page.isIndirect() ? numbers.find(page.getObjGen()) : numbers.end(); it != numbers.end()) return it->second;
    QPDFObjectHandle k = elem.getKey("/K");
    std::vector<QPDFObjectHandle> items;
    if (k.isArray()) items = k.getArrayAsVector();
    else if (!k.isNull()) items.push_back(k);
    for (auto& item : items) {
        if (!item.isDictionary()) continue;
        if (item.hasKey("/Pg")) {
            if (auto it = numbers.find(item.getKey("/Pg").getObjGen()); it != numbers.end()) return it->second;
        } else if (auto p = first_page(item, numbers, depth + 1)) {
            return p;
        }
    }
    return std::nullopt;
}

// The parent tree as key -> value; only the flat form the engine writes.
std::optional<std::map<long long, QPDFObjectHandle>> parent_tree(QPDFObjectHandle root) {
    auto tree = root.getKey("/ParentTree");
    if (!tree.isDictionary() || tree.hasKey("/Kids")) return std::nullopt;
    auto nums = tree.getKey("/Nums");
    if (!nums.isArray()) return std::nullopt;
    std::map<long long, QPDFObjectHandle> out;
    for (int i = 0; i + 1 < nums.getArrayNItems(); i += 2) {
        if (!nums.getArrayItem(i).isInteger()) return std::nullopt;
        out[nums.getArrayItem(i).getIntValue()] = nums.getArrayItem(i + 1);
    }
    return out;
}

Result<RenderedPdf> join(std::vector<Part>& parts, std::size_t n_counties, std::uint64_t back) {
    QPDF frame;
    frame.processMemoryFile("frame", reinterpret_cast<const char*>(parts[0].pdf.bytes.data()), parts[0].pdf.bytes.size());
    std::vector<std::unique_ptr<QPDF>> others;
    for (std::size_t i = 1; i < parts.size(); ++i) {
        others.push_back(std::make_unique<QPDF>());
        others.back()->processMemoryFile(("part " + std::to_string(i)).c_str(),
                                        reinterpret_cast<const char*>(parts[i].pdf.bytes.data()),
                                        parts[i].pdf.bytes.size());
    }
    QPDFPageDocumentHelper doc(frame);
    auto frame_pages = doc.getAllPages();
    const auto a0 = parts[0].last_kept;
    if (a0 == 0 || back <= a0 || back > frame_pages.size()) return fail("the parts do not fit together");

    // The guide's pages: the frame's up to the join, each part's right pages,
    // then the frame's pages after the county sections.
    std::vector<std::vector<QPDFObjectHandle>> kept(parts.size());  // part -> its kept pages, copied in
    for (std::uint64_t i = 1; i <= a0; ++i) kept[0].push_back(frame_pages[i - 1].getObjectHandle());
    for (std::uint64_t i = a0 + 1; i < back; ++i) doc.removePage(frame_pages[i - 1]);
    QPDFPageObjectHelper after = frame_pages[a0 - 1];
    for (std::size_t p = 1; p < parts.size(); ++p) {
        auto pages = QPDFPageDocumentHelper(*others[p - 1]).getAllPages();
        if (parts[p].last_kept > pages.size()) return fail("the parts do not fit together");
        for (std::uint64_t i = parts[p].first_kept; i <= parts[p].last_kept; ++i) {
            auto local = frame.copyForeignObject(pages[i - 1].getObjectHandle());
            QPDFPageObjectHelper helper(local);
            doc.addPageAt(helper, false, after);
            after = helper;
            kept[p].push_back(local);
        }
    }

    // The page of a part's county in the guide.
    auto owner = [&](std::size_t c) -> std::optional<std::size_t> {
        for (std::size_t p = 0; p < parts.size(); ++p) {
            const Heading* h = parts[p].at(c);
            if (h && h->page >= parts[p].first_kept && h->page <= parts[p].last_kept) return p;
        }
        return std::nullopt;
    };
    // A destination of part p moved onto the guide's copy of its page.
    auto moved = [&](std::size_t p, QPDFObjectHandle dest) -> QPDFObjectHandle {
        if (!dest.isArray() || dest.getArrayNItems() < 1) return QPDFObjectHandle::newNull();
        auto page = dest.getArrayItem(0);
        QPDFPageDocumentHelper part_doc(p == 0 ? frame : *others[p - 1]);
        auto pages = part_doc.getAllPages();
        for (std::size_t i = 0; i < pages.size(); ++i) {
            if (pages[i].getObjectHandle().getObjGen() != page.getObjGen()) continue;
            const std::uint64_t n = i + 1;
            if (n < parts[p].first_kept || n > parts[p].last_kept) return QPDFObjectHandle::newNull();
            auto out = QPDFObjectHandle::newArray();
            out.appendItem(kept[p][n - parts[p].first_kept]);
            for (int k = 1; k < dest.getArrayNItems(); ++k) out.appendItem(dest.getArrayItem(k).shallowCopy());
            return out;
        }
        return QPDFObjectHandle::newNull();
    };

    // Each county's bookmark: title and destination from the part that holds it.
    auto root = frame.getRoot();
    auto outlines = root.getKey("/Outlines");
    std::optional<QPDFObjectHandle> chapter;
    for (auto& item : outline_kids(outlines)) {
        if (outline_kids(item).size() == parts[0].to) chapter = item;
    }
    if (!chapter) return fail("the frame has no outline of the county sections");
    std::vector<QPDFObjectHandle> titles(n_counties), dests(n_counties);
    {
        auto kids = outline_kids(*chapter);
        for (std::size_t c = 0; c < kids.size(); ++c) {
            if (owner(c) != 0) continue;
            titles[c] = kids[c].getKey("/Title");
            dests[c] = moved(0, dest_of(kids[c]));
        }
        for (std::size_t p = 1; p < parts.size(); ++p) {
            auto items = outline_kids(others[p - 1]->getRoot().getKey("/Outlines"));
            if (items.size() != parts[p].to - parts[p].from) return fail("a part's outline does not match its sections");
            for (std::size_t k = 0; k < items.size(); ++k) {
                const std::size_t c = parts[p].from + k;
                if (owner(c) != p) continue;
                auto title = items[k].getKey("/Title");
                if (title.isString()) titles[c] = QPDFObjectHandle::newString(title.getStringValue());
                dests[c] = moved(p, dest_of(items[k]));
            }
        }
    }
    for (std::size_t c = 0; c < n_counties; ++c) {
        if (!titles[c].isString() || !dests[c].isArray()) return fail("a county section has no place in the joined guide");
    }
    {
        auto parent = *chapter;
        QPDFObjectHandle prev = QPDFObjectHandle::newNull();
        QPDFObjectHandle first;
        for (std::size_t c = 0; c < n_counties; ++c) {
            auto item = frame.makeIndirectObject(QPDFObjectHandle::newDictionary());
            item.replaceKey("/Title", titles[c]);
            item.replaceKey("/Dest", frame.makeIndirectObject(dests[c]));
            item.replaceKey("/Parent", parent);
            if (prev.isNull()) first = item;
            else {
                prev.replaceKey("/Next", item);
                item.replaceKey("/Prev", prev);
            }
            prev = item;
        }
        parent.replaceKey("/First", first);
        parent.replaceKey("/Last", prev);
        // Closed, as the engine writes it.
        parent.replaceKey("/Count", QPDFObjectHandle::newInteger(-static_cast<long long>(n_counties)));
    }

    // The ranking's links name their county: point each name at its section.
    auto dests_tree = root.getKey("/Names").isDictionary() ? root.getKey("/Names").getKey("/Dests") : QPDFObjectHandle::newNull();
    if (!dests_tree.isDictionary() || !dests_tree.getKey("/Names").isArray()) return fail("the frame has no named destinations");
    auto names = dests_tree.getKey("/Names");
    for (int i = 0; i + 1 < names.getArrayNItems(); i += 2) {
        auto key = names.getArrayItem(i);
        if (!key.isString()) continue;
        std::string name = key.getUTF8Value();
        if (!name.starts_with(kCountyLabel)) continue;
        std::size_t c = 0;
        try {
            c = std::stoul(name.substr(kCountyLabel.size()));
        } catch (const std::exception&) {
            continue;
        }
        if (c >= n_counties) return fail("a link names a county the guide does not have");
        if (owner(c) == 0) continue;  // the frame's own, already right
        names.setArrayItem(i + 1, frame.makeIndirectObject(dests[c].shallowCopy()));
    }

    // The tag tree: the frame's elements on its kept pages, the parts' elements
    // on theirs in between, and one parent tree numbered anew.
    auto tree_root = root.getKey("/StructTreeRoot");
    if (tree_root.isDictionary()) {
        auto frame_tree = parent_tree(tree_root);
        auto document = tree_root.getKey("/K");
        if (document.isArray() && document.getArrayNItems() == 1) document = document.getArrayItem(0);
        if (!frame_tree || !document.isDictionary() || !document.getKey("/K").isArray())
            return fail("the frame's tag tree has an unexpected form");
        PageSet frame_kept;
        std::map<QPDFObjGen, std::uint64_t> frame_numbers;
        for (std::size_t i = 0; i < frame_pages.size(); ++i) {
            frame_numbers[frame_pages[i].getObjectHandle().getObjGen()] = i + 1;
            if (i + 1 <= a0 || i + 1 >= back) frame_kept.insert(frame_pages[i].getObjectHandle().getObjGen());
        }
        std::vector<QPDFObjectHandle> before, after_counties;
        for (auto& kid : document.getKey("/K").getArrayAsVector()) {
            auto first = kid.isDictionary() ? first_page(kid, frame_numbers) : std::nullopt;
            if (!kid.isDictionary() || !prune(kid, frame_kept)) continue;
            if (first && *first >= back) after_counties.push_back(kid);
            else before.push_back(kid);
        }
        std::map<long long, QPDFObjectHandle> nums;
        long long next_key = 0;
        // The frame keeps its own keys for what it keeps.
        for (auto& page : kept[0]) {
            if (page.getKey("/StructParents").isInteger()) {
                long long key = page.getKey("/StructParents").getIntValue();
                if (frame_tree->contains(key)) nums[key] = (*frame_tree)[key];
            }
            for (auto& annot : QPDFPageObjectHelper(page).getAnnotations()) {
                auto key = annot.getObjectHandle().getKey("/StructParent");
                if (key.isInteger() && frame_tree->contains(key.getIntValue())) nums[key.getIntValue()] = (*frame_tree)[key.getIntValue()];
            }
        }
        for (std::size_t i = 0; i < frame_pages.size(); ++i) {
            if (i + 1 < back) continue;
            auto page = frame_pages[i].getObjectHandle();
            if (page.getKey("/StructParents").isInteger()) {
                long long key = page.getKey("/StructParents").getIntValue();
                if (frame_tree->contains(key)) nums[key] = (*frame_tree)[key];
            }
            for (auto& annot : frame_pages[i].getAnnotations()) {
                auto key = annot.getObjectHandle().getKey("/StructParent");
                if (key.isInteger() && frame_tree->contains(key.getIntValue())) nums[key.getIntValue()] = (*frame_tree)[key.getIntValue()];
            }
        }
        if (auto n = tree_root.getKey("/ParentTreeNextKey"); n.isInteger()) next_key = n.getIntValue();
        for (auto& [key, value] : *frame_tree) next_key = std::max(next_key, key + 1);

        std::vector<QPDFObjectHandle> middle;
        for (std::size_t p = 1; p < parts.size(); ++p) {
            QPDF& part = *others[p - 1];
            auto part_root = part.getRoot().getKey("/StructTreeRoot");
            auto tree = part_root.isDictionary() ? parent_tree(part_root) : std::nullopt;
            auto part_doc = part_root.isDictionary() ? part_root.getKey("/K") : QPDFObjectHandle::newNull();
            if (part_doc.isArray() && part_doc.getArrayNItems() == 1) part_doc = part_doc.getArrayItem(0);
            if (!tree || !part_doc.isDictionary() || !part_doc.getKey("/K").isArray())
                return fail("a part's tag tree has an unexpected form");
            auto pages = QPDFPageDocumentHelper(part).getAllPages();
            PageSet part_kept;
            for (std::uint64_t i = parts[p].first_kept; i <= parts[p].last_kept; ++i)
                part_kept.insert(pages[i - 1].getObjectHandle().getObjGen());
            for (auto& kid : part_doc.getKey("/K").getArrayAsVector()) {
                if (!kid.isDictionary() || !prune(kid, part_kept)) continue;
                // Cut loose from the part's tree before copying, so that only
                // what the guide keeps comes along.
                kid.replaceKey("/P", QPDFObjectHandle::newNull());
                auto local = frame.copyForeignObject(kid);
                local.replaceKey("/P", document);
                middle.push_back(local);
            }
            // Keys numbered on from the frame's.
            for (std::uint64_t i = parts[p].first_kept; i <= parts[p].last_kept; ++i) {
                auto local_page = kept[p][i - parts[p].first_kept];
                auto renumber = [&](QPDFObjectHandle holder, const char* name) -> bool {
                    auto key = holder.getKey(name);
                    if (!key.isInteger()) return true;
                    auto it = tree->find(key.getIntValue());
                    if (it == tree->end() || !it->second.isIndirect()) return false;
                    nums[next_key] = frame.copyForeignObject(it->second);
                    holder.replaceKey(name, QPDFObjectHandle::newInteger(next_key++));
                    return true;
                };
                if (!renumber(local_page, "/StructParents")) return fail("a part's page has no place in its tag tree");
                for (auto& annot : QPDFPageObjectHelper(local_page).getAnnotations()) {
                    if (!renumber(annot.getObjectHandle(), "/StructParent"))
                        return fail("a part's annotation has no place in its tag tree");
                }
            }
        }
        auto kids = QPDFObjectHandle::newArray();
        for (auto* list : {&before, &middle, &after_counties}) {
            for (auto& k : *list) kids.appendItem(k);
        }
        document.replaceKey("/K", kids);
        auto flat = QPDFObjectHandle::newArray();
        for (auto& [key, value] : nums) {
            flat.appendItem(QPDFObjectHandle::newInteger(key));
            flat.appendItem(value);
        }
        auto parent = QPDFObjectHandle::newDictionary();
        parent.replaceKey("/Nums", flat);
        tree_root.replaceKey("/ParentTree", frame.makeIndirectObject(parent));
        tree_root.replaceKey("/ParentTreeNextKey", QPDFObjectHandle::newInteger(next_key));
    }

    QPDFWriter writer(frame);
    writer.setOutputMemory();
    writer.setDeterministicID(true);
    writer.setObjectStreamMode(qpdf_o_generate);
    writer.write();
    auto buffer = writer.getBufferSharedPointer();
    RenderedPdf out;
    out.bytes.assign(buffer->getBuffer(), buffer->getBuffer() + buffer->getSize());
    out.pages = doc.getAllPages().size();
    return out;
}
#else
// Built without libqpdf: parts are never joined, and the guide takes one engine.
Result<RenderedPdf> join(std::vector<Part>&, std::size_t, std::uint64_t) { return fail("joining a guide's parts is not built in"); }
#endif

}  // namespace

std::vector<std::pair<std::size_t, std::size_t>> part_runs(std::size_t n_counties, std::size_t engines, std::size_t lead) {
    std::vector<std::pair<std::size_t, std::size_t>> runs;
    if (engines == 0) return runs;
    lead = std::max<std::size_t>(lead, 1);
    // The frame also typesets every page before and after the sections and
    // works out every county's fits for "What works where": about the work of
    // 28 sections and one for every six counties (measured on Texas and
    // California). It keeps what is left of an even share of the work, and
    // at least twice the lead-in, which the first part needs to line up with
    // it: with six engines only those, so that it does not hold the others up.
    const double frame_work = 28.0 + static_cast<double>(n_counties) / 6.0;
    const double share = (frame_work + static_cast<double>(n_counties + (engines - 1) * lead)) / static_cast<double>(engines);
    std::size_t frame_to = 2 * lead;
    if (share - frame_work > static_cast<double>(frame_to)) frame_to = static_cast<std::size_t>(share - frame_work);
    if (engines == 1 || frame_to >= n_counties) return {{0, n_counties}};
    runs.emplace_back(0, frame_to);
    // The rest in equal runs. Each part starts its lead-in at least `lead`
    // sections early, at an even county: a county section takes about half a
    // page and the chapter's first page holds the first two, so the even ones
    // open the pages and a part started there on a fresh page is in step with
    // the one-engine layout from its first section on.
    const std::size_t rest = n_counties - frame_to;
    for (std::size_t p = 1; p < engines; ++p) {
        const std::size_t start = frame_to + (p - 1) * rest / (engines - 1);
        const std::size_t to = frame_to + p * rest / (engines - 1);
        std::size_t from = start > lead ? start - lead : 0;
        from -= from % 2;
        runs.emplace_back(from, to);
    }
    return runs;
}

void set_guide_parts(GuideParts parts) {
    std::lock_guard lock(settings_mutex);
    settings = parts;
}

GuideParts guide_parts() {
    std::lock_guard lock(settings_mutex);
    return settings;
}

GuidePartsReport last_guide_parts_report() {
    std::lock_guard lock(settings_mutex);
    return last_report;
}

std::size_t part_engines(std::size_t n_counties) {
    const GuideParts s = guide_parts();
    if (s.min_counties == 0 || n_counties < s.min_counties) return 1;
    std::size_t engines = s.engines;
    if (engines == 0) engines = std::max(1u, std::thread::hardware_concurrency());
    engines = std::min({engines, detail::kMaxEngines, s.max_engines});
    // Every part owns more sections than the next one's lead-in.
    const std::size_t lead = std::max<std::size_t>(s.lead, 1);
    engines = std::min(engines, std::max<std::size_t>(1, n_counties / (2 * lead)));
    return engines;
}

Result<bool> warm_part_engines() {
    const std::size_t engines = part_engines(std::numeric_limits<std::size_t>::max() / 4);
    if (engines < 2) return false;
    std::vector<Result<bool>> results(engines, false);
    std::vector<std::thread> threads;
    for (std::size_t e = 1; e < engines; ++e) threads.emplace_back([&, e] { results[e] = detail::sidecar_warm(e); });
    for (auto& t : threads) t.join();
    bool started = false;
    for (auto& r : results) {
        if (!r) return r;
        started = started || *r;
    }
    return started;
}

Result<void> warm_part_engines(GuideFiles guide, std::string_view main) {
    const std::size_t engines = part_engines(std::numeric_limits<std::size_t>::max() / 4);
    if (engines < 2) return {};
    if (auto sheet = add_picture_sheet(guide); !sheet) return sheet;
    std::unordered_map<std::string_view, std::size_t> last;
    for (std::size_t i = 0; i < guide.files.size(); ++i) last[guide.files[i].name] = i;
    std::vector<const VirtualFile*> world;
    for (std::size_t i = 0; i < guide.files.size(); ++i) {
        if (last[guide.files[i].name] == i) world.push_back(&guide.files[i]);
    }
    std::vector<Result<void>> results(engines);
    std::vector<std::thread> threads;
    for (std::size_t e = 1; e < engines; ++e) {
        threads.emplace_back([&, e] {
            auto reply = detail::sidecar_render(main, world, e);
            if (!reply) results[e] = std::unexpected(reply.error());
            else if (!reply->ok) results[e] = fail(reply->error);
        });
    }
    for (auto& t : threads) t.join();
    for (auto& r : results) {
        if (!r) return r;
    }
    return {};
}

Result<std::optional<RenderedPdf>> typeset_in_parts(std::string_view main, const std::vector<VirtualFile>& files,
                                                    std::size_t n_counties, std::size_t engines) {
    const GuideParts s = guide_parts();
    const std::size_t lead = std::max<std::size_t>(s.lead, 1);
    GuidePartsReport report;
    report.engines = engines;
    auto done = [&](std::optional<RenderedPdf> pdf, std::string why = {}) -> Result<std::optional<RenderedPdf>> {
        report.joined = pdf.has_value();
        report.why = std::move(why);
        std::lock_guard lock(settings_mutex);
        last_report = report;
        return pdf;
    };

    Typesetter typesetter(main, files);
    if (!typesetter.has_data() || engines < 2) return done(std::nullopt, "no data document");

    std::vector<Part> parts(engines);
    const auto runs = part_runs(n_counties, engines, lead);
    for (std::size_t p = 0; p < engines; ++p) {
        parts[p].frame = p == 0;
        parts[p].from = runs[p].first;
        parts[p].to = runs[p].second;
    }
    using Clock = std::chrono::steady_clock;
    auto ms_since = [](Clock::time_point t) { return std::chrono::duration<double, std::milli>(Clock::now() - t).count(); };
    auto t = Clock::now();
    if (auto r = typesetter.run_all(parts, false); !r) return std::unexpected(r.error());
    report.first_ms = ms_since(t);
    for (auto& p : parts) report.part_ms.push_back(p.engine_ms);
    t = Clock::now();

    // A part that does not line up with the part before as typeset is typeset
    // again from a county that opens a page there, all such parts at once: the
    // part before is most often right by then, whether or not it is typeset
    // again itself, and the lining up below checks that it is.
    {
        std::vector<std::pair<std::size_t, std::size_t>> again;
        for (std::size_t p = 1; p < parts.size(); ++p) {
            if (line_up(parts[p - 1], parts[p])) continue;
            if (auto from = anchor(parts[p - 1], parts[p])) again.emplace_back(p, *from);
        }
        std::vector<std::size_t> which;
        for (auto [p, from] : again) {
            parts[p].from = from;
            which.push_back(p);
        }
        report.retypeset = which.size();
        if (!which.empty()) {
            if (auto r = typesetter.run_all(parts, false, which); !r) return std::unexpected(r.error());
        }
    }

    // Line the parts up one after another; a part that still does not line up
    // is typeset again from a county that opens a page in the part before.
    parts[0].first_kept = 1;
    parts[0].true_from = 0;
    for (std::size_t p = 1; p < parts.size(); ++p) {
        auto at = line_up(parts[p - 1], parts[p]);
        if (!at) {
            auto from = anchor(parts[p - 1], parts[p]);
            if (!from) return done(std::nullopt, "part " + std::to_string(p) + " does not line up and no county opens a page");
            parts[p].from = *from;
            ++report.retypeset;
            if (auto r = typesetter.run(p, parts[p], false); !r) return std::unexpected(r.error());
            at = line_up(parts[p - 1], parts[p]);
            if (!at) return done(std::nullopt, "part " + std::to_string(p) + " does not line up");
        }
        const std::uint64_t a = parts[p - 1].at(at->county)->page, b = parts[p].at(at->county)->page;
        parts[p - 1].last_kept = at->page_top ? a - 1 : a;
        parts[p].first_kept = at->page_top ? b : b + 1;
        parts[p].true_from = at->county;
    }
    parts.back().last_kept = parts.back().pdf.pages;
    auto back = back_page(parts[0]);
    if (!back || *back <= parts[0].last_kept) return done(std::nullopt, "the frame's pages after the counties are not found");

    // Page numbers: each part again with its first page's number, and the
    // frame with the pages of the other parts left out before its back pages.
    // The engines remember the first pass, so this one is cheap; it is the
    // only one that writes a PDF.
    std::int64_t next = static_cast<std::int64_t>(parts[0].last_kept) + 1;
    for (std::size_t p = 1; p < parts.size(); ++p) {
        parts[p].page = next - static_cast<std::int64_t>(parts[p].first_kept) + 1;
        if (parts[p].page < 1) return done(std::nullopt, "a part's first page number is below 1");
        next += static_cast<std::int64_t>(parts[p].last_kept - parts[p].first_kept + 1);
    }
    parts[0].skip = next - static_cast<std::int64_t>(*back);
    std::vector<std::vector<Heading>> first(parts.size());
    std::vector<std::uint64_t> first_pages(parts.size());
    for (std::size_t p = 0; p < parts.size(); ++p) {
        first[p] = parts[p].heads;
        first_pages[p] = parts[p].pdf.pages;
    }
    report.line_up_ms = ms_since(t);
    t = Clock::now();
    if (auto r = typesetter.run_all(parts, true); !r) return std::unexpected(r.error());
    report.numbered_ms = ms_since(t);
    t = Clock::now();
    for (std::size_t p = 0; p < parts.size(); ++p) {
        if (!same_layout(first[p], parts[p].heads) || first_pages[p] != parts[p].pdf.pages) return done(std::nullopt, "part " + std::to_string(p) + " moved when numbered");
    }

    try {
        auto joined = join(parts, n_counties, *back);
        report.join_ms = ms_since(t);
        if (!joined) return done(std::nullopt, joined.error().message);
        return done(std::move(*joined));
    } catch (const std::exception& e) {
        return fail(std::string("pdf export failed: ") + e.what());
    }
}

}  // namespace qv::guides
