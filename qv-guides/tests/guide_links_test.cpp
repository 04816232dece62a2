/*
 * Checks three things a guide prints about a place: the outside links for a county, the reader's
 * page that stands in for a recorded source address, and the glossary of abbreviations found in
 * rule texts. Most checks compare whole strings, so the order of links and the exact escaping are
 * part of what is pinned. The county links also depend on an edition held per thread: tests that
 * set none rely on the US one, and those that change it do so through a scope object that puts US
 * back.
 */
#include <gtest/gtest.h>

#include <map>

#include "qv/guides/edition.hpp"
#include "qv/guides/guide/links.hpp"

using namespace qv::guides;
using qv::Json;

namespace {

// The links of a county as "id path" lines, the base addresses removed.
std::string paths(const CountyLinkInput& c) {
    const LinkSettings& s = default_link_settings();
    // Each link id needs an entry here, since at() below throws for an id that is missing. Taking
    // the bases from the settings lets the expected texts hold just the part that county_links
    // adds.
    const std::map<std::string_view, std::string> base = {
        {"wikipedia", s.wikipedia}, {"zillow", s.zillow},             {"landwatch", s.landwatch},
        {"hipcamp", s.hipcamp},     {"harvesthosts", s.harvesthosts}, {"boondockers", s.boondockers}};
    std::string out;
    for (const auto& l : county_links(c)) {
        const std::string& b = base.at(l.id);
        // A failed prefix check does not stop the loop, so the remaining links are still listed
        // and the mismatch shows up in the compared text as well.
        EXPECT_TRUE(l.url.starts_with(b)) << l.url;
        out += std::string(l.id) + " " + l.url.substr(b.size()) + "\n";
    }
    return out;
}

// Selects an edition for the current thread until the end of the block. The destructor sets US and
// not the edition found on entry, so these scopes must not be nested: the end of an inner one
// would leave the rest of the outer block running as US.
struct EditionScope {
    explicit EditionScope(const char* code) { set_thread_edition(code); }
    ~EditionScope() { set_thread_edition("US"); }
};

}  // namespace

TEST(CountyLinks, UnitedStatesForm) {
    CountyLinkInput richmond{"51760", "Richmond", "Richmond city", 37.5, -77.45, "VA", "Virginia"};
    EXPECT_EQ(paths(richmond),
              "wikipedia /wiki/Richmond,_Virginia\n"
              "zillow /richmond-va/\n"
              "landwatch /virginia-land-for-sale/richmond\n"
              "hipcamp /en-US/search?lat=37.5&lng=-77.45\n"
              "harvesthosts /discover?latitude=37.5&longitude=-77.45\n"
              "boondockers /searchhosts/\n");
    EXPECT_EQ(county_links(richmond)[3].label, "Hipcamp");
    // The short Zillow slug needs both the code 51760 and the state VA. With either one changed,
    // "Richmond city" is slugged in full as richmond-city.
    auto other = richmond;
    other.state_abbr = "MD";
    EXPECT_NE(paths(other).find("zillow /richmond-city-md/\n"), std::string::npos);
    other = richmond;
    other.fips = "51059";
    EXPECT_NE(paths(other).find("zillow /richmond-city-va/\n"), std::string::npos);

    // Without coordinates the Hipcamp and Harvest Hosts links are left out, so four remain. The
    // district also has its own Wikipedia title and Zillow slug, and its LandWatch address has no
    // county segment.
    CountyLinkInput dc{"11001", "District of Columbia", "District of Columbia", {}, {}, "DC", "District of Columbia"};
    EXPECT_EQ(paths(dc),
              "wikipedia /wiki/Washington,_D.C.\nzillow /washington-dc/\n"
              "landwatch /district-of-columbia-land-for-sale\nboondockers /searchhosts/\n");
    CountyLinkInput stl{"29510", "St. Louis", "St. Louis city", {}, {}, "MO", "Missouri"};
    EXPECT_TRUE(paths(stl).starts_with("wikipedia /wiki/St._Louis\nzillow /st-louis-mo/\n"));
    // The first 37 characters run through the line break to the first letter of the Zillow line,
    // which proves that nothing follows "Nevada" in the title.
    CountyLinkInput carson{"32510", "Carson City", "Carson City", {}, {}, "NV", "Nevada"};
    EXPECT_EQ(paths(carson).substr(0, 37), "wikipedia /wiki/Carson_City,_Nevada\nz");

    // A trailing kind of area is dropped whatever its case. A leading "Municipality of" is dropped
    // as well, but the lower-case form here stays, and once the prefix has gone the "Borough" at
    // the end is kept.
    const std::pair<const char*, const char*> places[] = {
        {"Juneau City and Borough", "juneau-ak"},   {"JUNEAU CITY AND BOROUGH", "juneau-ak"},
        {"Anchorage Municipality", "anchorage-ak"}, {"Adjuntas Municipio", "adjuntas-ak"},
        {"Municipality of Skagway Borough", "skagway-borough-ak"},
        {"municipality of Skagway", "municipality-of-skagway-ak"}};
    for (const auto& [full, slug] : places) {
        CountyLinkInput c{"02110", "x", full, {}, {}, "AK", "Alaska"};
        EXPECT_NE(paths(c).find(std::string("zillow /") + slug + "/"), std::string::npos) << full;
    }
    // A full name of blanks counts as missing and the short name is used as it stands, so its
    // "City and Borough" is not cut off.
    CountyLinkInput blank{"02110", "Juneau City and Borough", "  ", {}, {}, "AK", "Alaska"};
    EXPECT_NE(paths(blank).find("zillow /juneau-city-and-borough-ak/"), std::string::npos);
    // One coordinate alone is as good as none: the two links that search by position are dropped,
    // and four of the six are left.
    CountyLinkInput half{"01001", "Autauga", "Autauga County", 32.5, {}, "AL", "Alabama"};
    EXPECT_EQ(county_links(half).size(), 4u);
    CountyLinkInput autauga{"01001", "Autauga", " ", {}, {}, "AL", "Alabama"};
    EXPECT_EQ(county_links(autauga)[0].url, "https://en.wikipedia.org/wiki/Autauga,_Alabama");
    // No name at all, or no state name, gives an empty list and not a few partial links.
    EXPECT_TRUE(county_links({"01001", " ", "", {}, {}, "AL", "Alabama"}).empty());
    EXPECT_TRUE(county_links({"01001", "Autauga", "", {}, {}, "AL", ""}).empty());

    // The thread's edition is still US here, yet this place with a four-digit code gets a
    // Wikipedia search in place of an article title, and Hipcamp's Australian pages.
    CountyLinkInput four{"1001", "Perth", "Perth", -31.9, 115.9, "WA", "Western Australia"};
    EXPECT_EQ(paths(four),
              "wikipedia /wiki/Special:Search?search=Perth,+Western+Australia\n"
              "hipcamp /en-AU/search?lat=-31.9&lng=115.9\n");
}

TEST(CountyLinks, OtherEditions) {
    {
        // The code 01001 is the one Autauga has above, so here it is the edition that decides the
        // form. The search uses the full name, "Far North District".
        EditionScope nz("NZ");
        EXPECT_EQ(paths({"01001", "Far North", "Far North District", -35.1, 173.5, "NTL", "Northland"}),
                  "wikipedia /wiki/Special:Search?search=Far+North+District,+Northland\n"
                  "hipcamp /en-NZ/search?lat=-35.1&lng=173.5\n");
    }
    {
        EditionScope ca("CA");
        EXPECT_EQ(paths({"3501", "Ottawa", "Ottawa", {}, {}, "ON", "Ontario"}),
                  "wikipedia /wiki/Special:Search?search=Ottawa,+Ontario\nboondockers /searchhosts/\n");
        // Coordinates add two links to the two above.
        EXPECT_EQ(county_links({"3501", "Ottawa", "Ottawa", 45.4, -75.7, "ON", "Ontario"}).size(), 4u);
    }
    {
        // The country's name takes the place of the region's in the search, and coordinates add no
        // link. An empty region name still yields an empty list, even though the region would not
        // be printed.
        EditionScope mx("MX");
        EXPECT_EQ(paths({"0901", "Centro", "Centro", 19.4, -99.1, "CMX", "Ciudad"}),
                  "wikipedia /wiki/Special:Search?search=Centro,+Mexico\n");
        EXPECT_TRUE(county_links({"0901", "Centro", "Centro", 19.4, -99.1, "CMX", ""}).empty());
    }
    {
        EditionScope jp("JP");
        EXPECT_EQ(paths({"0101", "Sapporo", "Sapporo", 43, 141, "01", "Hokkaido"}),
                  "wikipedia /wiki/Special:Search?search=Sapporo,+Japan\n");
    }
}

TEST(CountyLinks, TextOperations) {
    // Spaces become underscores and commas stay, while an apostrophe and each UTF-8 byte of an
    // accented letter are percent-encoded: the n with a tilde is the two bytes C3 B1.
    EXPECT_EQ(encode_wiki_title("Prince George's County, Maryland"), "Prince_George%27s_County,_Maryland");
    EXPECT_EQ(encode_wiki_title("Do\u00f1a Ana County, New Mexico"), "Do%C3%B1a_Ana_County,_New_Mexico");
    EXPECT_EQ(encode_wiki_title("Carson City, Nevada"), "Carson_City,_Nevada");
    EXPECT_EQ(slugify("St. Louis"), "st-louis");
    // The n with a tilde is folded to a plain n, but the a with a tilde below is not and acts as a
    // separator, giving s-o-paulo. Apostrophes, straight or curly, vanish without leaving a
    // hyphen.
    EXPECT_EQ(slugify("Do\u00f1a Ana County"), "dona-ana-county");
    EXPECT_EQ(slugify("Prince George's County"), "prince-georges-county");
    EXPECT_EQ(slugify("S\u00e3o Paulo"), "s-o-paulo");
    EXPECT_EQ(slugify("  --Hello, World!--  "), "hello-world");
    EXPECT_EQ(slugify("O\u2019Brien"), "obrien");
    // Coordinates have at most four decimals, with trailing zeros and a bare point removed.
    // 0.03125 is an exact tie in binary and goes to the even digit, 0.0312.
    EXPECT_EQ(coord_text(45.123456), "45.1235");
    EXPECT_EQ(coord_text(38.5), "38.5");
    EXPECT_EQ(coord_text(-120.0), "-120");
    EXPECT_EQ(coord_text(0.03125), "0.0312");
}

// A pack's names cannot break out of the link they are placed in.
TEST(CountyLinks, NamesAreEncoded) {
    EXPECT_EQ(encode_wiki_title("100% \"x\" <y>"), "100%25_%22x%22_%3Cy%3E");
    EditionScope uk("UK");
    auto links = county_links({"E06000001", "A&B", "A&B #1 + C\u00e9", 54.6, -1.2, "E", "England"});
    ASSERT_EQ(links.size(), 2u);
    // In a query a space becomes a plus sign, so a real plus must be written %2B. An ampersand or
    // hash left as it is would end the search text early.
    EXPECT_EQ(links[0].url,
              "https://en.wikipedia.org/wiki/Special:Search?search=A%26B+%231+%2B+C%C3%A9,+England");
    const Json objects = link_objects(links);
    EXPECT_EQ(objects[1].dump(),
              "{\"id\":\"hipcamp\",\"label\":\"Hipcamp\",\"url\":\"https://www.hipcamp.com/en-GB/search?lat=54.6&lng=-1.2\"}");
}

TEST(CodeSourceLinks, Publishers) {
    const std::string api = "https://api.municode.com/";
    const std::string lib = "https://library.municode.com";
    // Of the query just nodeId is carried over. The cases below show that its name is matched by
    // case, and that an empty value is kept as "?nodeId=".
    EXPECT_EQ(code_source_links(api + "codes?jobId=1&nodeId=TIT22PLZO&productId=2", "06037", "CA", "Los Angeles County"),
              lib + "/ca/los_angeles_county/codes/code_of_ordinances?nodeId=TIT22PLZO");
    EXPECT_EQ(code_source_links(api + "codes?jobId=1", "06037", "CA", "Los Angeles County"),
              lib + "/ca/los_angeles_county/codes/code_of_ordinances");
    EXPECT_EQ(code_source_links(api + "codes?NodeId=TIT22", "06037", "CA", "Los Angeles County"),
              lib + "/ca/los_angeles_county/codes/code_of_ordinances");
    EXPECT_EQ(code_source_links(api + "codes?x=1&nodeId=", "06037", "CA", "Los Angeles County"),
              lib + "/ca/los_angeles_county/codes/code_of_ordinances?nodeId=");
    // Full stops and apostrophes are dropped and spaces become underscores, while the hyphen in
    // Miami-Dade stays.
    EXPECT_EQ(code_source_links(api + "c", "24037", "MD", "St. Mary's County"),
              lib + "/md/st_marys_county/codes/code_of_ordinances");
    EXPECT_EQ(code_source_links(api + "c", "12086", "FL", "Miami-Dade County"),
              lib + "/fl/miami-dade_county/codes/code_of_ordinances");
    // No name is passed, so the path segment for this county comes from its code.
    EXPECT_EQ(code_source_links(api + "c", "47037", "TN", std::nullopt),
              lib + "/tn/metro_government_of_nashville_and_davidson_county/codes/code_of_ordinances");
    EXPECT_EQ(code_source_links(api + "c", "47093", "TN", "Knox"), lib + "/tn/knox_county/codes/code_of_ordinances");
    EXPECT_EQ(code_source_links(api + "c", "47001", "TN", ""), lib + "/tn//codes/code_of_ordinances");
    // A state rule is never rewritten to a county's code.
    EXPECT_EQ(code_source_links("http://api.municode.com/c", std::nullopt, "TN", std::nullopt),
              "https://api.municode.com/c");

    const std::string sd = "https://sdlegislature.gov";
    // Both endings of .html.html are removed, but taking off a final .htm does not lead to another
    // look at the .html it uncovers.
    for (const auto& [part, rule] : std::vector<std::pair<std::string, std::string>>{
             {"67:10:01:02.html", "67:10:01:02"}, {"67:10.htm", "67:10"}, {"67:10.html.html", "67:10"},
             {"67:10.html.htm", "67:10.html"}}) {
        EXPECT_EQ(code_source_links(sd + "/api/Rules/" + part, std::nullopt, "SD", std::nullopt),
                  sd + "/Rules/Administrative/" + rule);
    }
    EXPECT_EQ(code_source_links("https://admincode.legislature.state.al.us/api/rule/335-3-1-.01", std::nullopt, "AL",
                                std::nullopt),
              "https://admincode.legislature.state.al.us/administrative-code/335-3-1-.01");
}

TEST(CodeSourceLinks, ExportsUpgradesAndUnsafeAddresses) {
    // An empty result means that no link is printed, as for data exports and API addresses. The
    // incomplete escape %2 in the last case has its percent sign encoded, giving %252.
    const std::pair<const char*, const char*> cases[] = {
        {"https://data.x.gov/a/rows.csv?accessType=DOWNLOAD", ""},
        {"https://data.x.gov/a/B.CSV", ""},
        {"https://x.gov/api/parishes/12", ""},
        {"https://x.gov/q?FORMAT=JSON", ""},
        {"  https://x.gov/code  ", "https://x.gov/code"},
        {"http://x.gov/code", "https://x.gov/code"},
        {"HTTP://x.gov/code", "HTTP://x.gov/code"},
        // Only web addresses are printed as links.
        {"x.gov/code", ""},
        {"javascript:alert(1)", ""},
        {"file:///etc/passwd", ""},
        {"https://x.gov/a b/\"c\"<d>\u00e9?q=1%2", "https://x.gov/a%20b/%22c%22%3Cd%3E%C3%A9?q=1%252"},
    };
    for (const auto& [source, want] : cases) {
        EXPECT_EQ(code_source_links(source, "01001", "AL", "Autauga County"), want) << source;
    }
    // A slash, question mark or hash in a name is escaped so that the name stays one path segment.
    // The hex digits are upper case among lower-case letters, so lower-casing has to come before
    // the escaping.
    EXPECT_EQ(code_source_links("https://api.municode.com/c", "01001", "AL", "A/B?C#D County"),
              "https://library.municode.com/al/a%2Fb%3Fc%23d_county/codes/code_of_ordinances");
}

TEST(StateGlossary, Terms) {
    auto terms = [](const std::string& text, std::string_view state = "Georgia") {
        std::string out;
        for (const auto& e : state_glossary_of_text(text, state)) out += e["term"].get<std::string>() + ";";
        return out;
    };
    EXPECT_EQ(terms(" 59 O.S. \u00a7 1000.23 "), "O.S.;");
    const Json dnr = state_glossary_of_text(" see DNR ", "Georgia");
    EXPECT_EQ(dnr.dump(), "[{\"meaning\":\"Georgia Department of Natural Resources.\",\"term\":\"DNR\"}]");
    // The dotted form hides the plain one when both occur, and likewise DEQ hides ADEQ below.
    // Alone, each of the hidden forms is listed.
    EXPECT_EQ(terms(" T.C.A. and TCA "), "T.C.A.;");
    EXPECT_EQ(terms(" TCA "), "TCA;");
    EXPECT_EQ(terms(" ADEQ "), "ADEQ;");
    EXPECT_EQ(terms(" ADEQ DEQ "), "DEQ;");
    EXPECT_EQ(terms(" HBx xSB RVs rv sb "), "");
    // Punctuation may touch a term, but letters may not. The result follows the glossary's own
    // order: SB comes before HB although the text has them the other way round.
    EXPECT_EQ(terms(" (HB) SB-1 RV. "), "SB;HB;RV;");
    EXPECT_EQ(terms(" NSF/ANSI 41 "), "NSF/ANSI 41;ANSI;");
    // Letters outside ASCII also count as part of a word, so a check of ASCII letters alone would
    // wrongly find HB here.
    EXPECT_EQ(terms(" \u00e9HB HB\u00aa \u00e9DNR DNR "), "DNR;");
    EXPECT_EQ(state_glossary_of_text(" OAC ", "")[0]["meaning"], " Administrative Code, the state agencies' rules.");

    std::map<std::string, std::vector<Json>> groups;
    // A null summary is skipped. The summary "I" and the citation "BC" must not run together into
    // one word when the texts are gathered.
    groups["state:GA"] = {Json{{"summary", nullptr}, {"citation", "RCW 1"}}, Json{{"summary", "I"}, {"citation", "BC"}}};
    EXPECT_EQ(state_glossary(groups, "Georgia").dump(),
              "[{\"meaning\":\"Revised Code of Washington, the state's laws.\",\"term\":\"RCW\"}]");
}
