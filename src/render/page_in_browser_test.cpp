// The page in a real browser: Debian's Chromium, headless, opens pages made
// from a tree of hostile names and addresses, and the document it builds is
// checked against the link list the program held.

#include <gtest/gtest.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <map>
#include <set>
#include <tuple>

#include "render/modern_page.h"
#include "render/page_lines.h"
#include "render/product.h"
#include "testing/dumped_dom.h"
#include "testing/processes.h"
#include "testing/test_support.h"
#include "window/generation_fixture.h"
#include "window/generator.h"

namespace linkloom {
namespace {

using testing::DomElement;
using testing::MakeFolder;
using testing::ReadFile;
using testing::TempDir;
using testing::WriteFile;

constexpr auto kChromiumTimeLimit = std::chrono::seconds(120);
const std::string kUserTitle = "L\xC3\xAFnks & more \xE2\x80\x93 mine";  // "Lïnks & more – mine"
// A picture and colours that try to leave their attribute values.
const std::string kUserPicture = "\"><img src=x id=pwnpic>";
const std::string kUserColour = "\"><u>";
const std::string kUserTextColour = "a&amp;";

// The chromium program on PATH, or "".
std::string FindChromium() {
  const char* path = std::getenv("PATH");
  std::string folders = path != nullptr ? path : "/usr/bin";
  for (std::size_t start = 0; start <= folders.size();) {
    std::size_t end = folders.find(':', start);
    if (end == std::string::npos) end = folders.size();
    const std::string candidate = folders.substr(start, end - start) + "/chromium";
    if (::access(candidate.c_str(), X_OK) == 0) return candidate;
    start = end + 1;
  }
  return "";
}

// Runs headless Chromium on `page` with a fresh profile and home under
// `scratch`, and gives the document it dumps; "" after a failure, which it
// reports.
std::string DumpDom(const std::string& chromium, const std::string& page,
                    const std::string& scratch) {
  const std::string home = scratch + "/home";
  MakeFolder(home);
  const testing::ProgramResult run = testing::RunProgram(
      {.command = {chromium, "--headless", "--no-sandbox", "--disable-gpu", "--no-first-run",
                   "--disable-background-networking", "--disable-component-update",
                   "--disable-sync", "--user-data-dir=" + scratch + "/profile", "--dump-dom",
                   "file://" + page},
       .environment = {{"HOME", home},
                       {"XDG_CONFIG_HOME", home + "/.config"},
                       {"XDG_CACHE_HOME", home + "/.cache"}},
       .time_limit = kChromiumTimeLimit});
  if (run.exit_code != 0) {
    ADD_FAILURE() << "Chromium ended with " << run.exit_code << " " << run.ending << ":\n"
                  << run.err;
    return "";
  }
  return run.out;
}

std::string Shortcut(const std::string& address) {
  return "[InternetShortcut]\r\nURL=" + address + "\r\n";
}

// The hostile names and addresses that hold control or bidirectional
// formatting characters, as the pages show them: names without them (a
// break between words as a space), addresses with them percent-encoded.
// Every other text shows exactly as held.
std::string Shown(const std::string& held) {
  static const std::map<std::string, std::string> kShown = {
      {"esc\x1B[31m \xE2\x80\xAE"
       "exe.txt",
       "esc[31m exe.txt"},
      {"http://c.example/\x1B\xE2\x80\xAE", "http://c.example/%1B%E2%80%AE"},
      {"Tab\tfolder\xE2\x81\xA6", "Tab folder"},
  };
  const auto shown = kShown.find(held);
  return shown != kShown.end() ? shown->second : held;
}

// Names and addresses that try to break out of the page: markup, quotes,
// ampersands and character references, script, names in Windows-1252 and
// in UTF-8, an escape sequence and a right-to-left override, a shortcut
// without an address, one whose address is no web address; folders of one
// name in two places, ones named as the pages' own ids, one named like an
// address, one holding a tab. No name may hold "/".
void MakeHostileTree(const std::string& root) {
  const std::pair<std::string, std::string> files[] = {
      {"Tom &not Jerry", Shortcut("https://ex.com/?a=1&para;=2")},
      {"esc\x1B[31m \xE2\x80\xAE"
       "exe.txt",
       Shortcut("http://c.example/\x1B\xE2\x80\xAE")},
      {"<img src=x onerror=alert(1)>", Shortcut("http://img.example/?a=1&b=2&copy=3")},
      {"\"Quoted\" & 'single'", Shortcut("http://quote.example/\" onmouseover=\"alert(1)")},
      {"AT&T Q&A R&D", Shortcut("https://amp.example/?x=<b>&y='1'")},
      {"Evil script",
       Shortcut("http://evil.example/\"><script>alert(document.title)</script><a href=\"x")},
      {"<a href=\"#top\">fake", Shortcut("ftp://fake.example/</a><a href=\"http://other/\">")},
      {"<title>Pwned", Shortcut("gopher://title.example/</title><title>Pwned")},
      {"Caf\xE9 cr\xE8me", Shortcut("http://caf\xE9.example/cr\xE8me")},
      {"\xCE\xA9mega \xE2\x80\x93 \xC3\xBCn\xC3\xAF"
       "code",
       Shortcut("https://\xC3\xBC.example/p\xC3\xA4th")},
      {"\x80uro \x93quoted\x94", Shortcut("http://euro.example/")},
      {"No address", "[InternetShortcut]\r\nIconIndex=0\r\n"},
      {"Game", Shortcut("steam://rungameid/1")},
  };
  for (const auto& [stem, content] : files) WriteFile(root + "/" + stem + ".url", content);
  WriteFile(root + "/<i>Section \"One\" & more/Inner.url", Shortcut("http://inner.example/"));
  WriteFile(root + "/R\xE9sum\xE9/x.url", Shortcut("http://resume.example/"));
  WriteFile(root + "/<script>alert(2)</s.url", Shortcut("http://s.example/"));
  WriteFile(root + "/News/Daily.url", Shortcut("http://daily.example/"));
  WriteFile(root + "/News/Deep <b>/d.url", Shortcut("http://d.example/?q=\"<x>\""));
  WriteFile(root + "/Home/Linux/h.url", Shortcut("http://home.example/"));
  WriteFile(root + "/Work/Linux/w.url", Shortcut("http://work.example/"));
  WriteFile(root + "/Work/Linux-2/v.url", Shortcut("http://work2.example/"));
  WriteFile(root + "/top/t.url", Shortcut("http://top.example/"));
  WriteFile(root + "/filter/f.url", Shortcut("http://filter.example/"));
  WriteFile(root + "/filter-count/c.url", Shortcut("http://count.example/"));
  WriteFile(root + "/R&D &copy team/r.url", Shortcut("http://rd.example/"));
  WriteFile(root + "/Tab\tfolder\xE2\x81\xA6/t.url", Shortcut("http://tab.example/"));
  WriteFile(root + "/https stuff/s.url", Shortcut("https://stuff.example/"));
}

struct Variant {
  const char* name;
  bool table, index, target;
};

void PrintTo(const Variant& variant, std::ostream* out) { *out << variant.name; }

// The generation command over the hostile tree with the variant's options,
// the page in `out`.
struct HostileGeneration : testing::Generation {
  HostileGeneration(const std::string& in, const std::string& out, const Variant& variant)
      : Generation(in, out) {
    (void)fields.chkTable.SetValue(variant.table);
    (void)fields.chkName.SetValue(variant.index);
    (void)fields.chkTarget.SetValue(variant.target);
    fields.txtTitle.SetText(kUserTitle);
    fields.txtPicture.SetText(kUserPicture);
    fields.txtColor.SetText(kUserColour);
    fields.txtText.SetText(kUserTextColour);
  }
};

// An <a> as the page means it: by href (or by name, without one), its text
// and its target attribute.
using Anchor = std::tuple<std::string, std::string, std::string, std::string>;

std::string Describe(const Anchor& a) {
  return std::get<0>(a) + "=\"" + std::get<1>(a) + "\" text \"" + std::get<2>(a) + "\" target \"" +
         std::get<3>(a) + "\"";
}

Anchor AnchorOf(const DomElement& a) {
  const std::string* target = a.Attribute("target");
  const std::string target_text = target != nullptr ? *target : "";
  if (const std::string* href = a.Attribute("href")) return {"href", *href, a.text, target_text};
  const std::string* name = a.Attribute("name");
  return {"name", name != nullptr ? *name : "", a.text, target_text};
}

// An entry of the link list as the program held it.
struct Held {
  std::string target;
  std::string title;
  bool link;
};

// The anchor name each section must read back with: its name as shown,
// followed by "-2", "-3", ... when that was an anchor already or an id of
// the pages' own.
std::vector<std::string> SectionAnchorNames(const std::vector<Held>& entries) {
  std::set<std::string> written(kPageOwnIds.begin(), kPageOwnIds.end());
  std::vector<std::string> names;
  for (const Held& entry : entries) {
    if (entry.link) continue;
    const std::string shown = Shown(entry.target);
    std::string number;
    for (int n = 2; written.count(shown + number) != 0; ++n) number = "-" + std::to_string(n);
    written.insert(shown + number);
    names.push_back(shown + number);
  }
  return names;
}

// Every <a> the page must hold but the top one: the links, the sections'
// anchors, with the index its lines and the returns to the top, the credit.
std::multiset<Anchor> PageAnchors(const std::vector<Held>& entries, const Variant& variant) {
  std::multiset<Anchor> anchors;
  const std::vector<std::string> names = SectionAnchorNames(entries);
  std::size_t section = 0;
  for (const Held& entry : entries) {
    const std::string target = Shown(entry.target);
    if (entry.link) {
      anchors.insert({"href", target, Shown(entry.title), variant.target ? "_top" : ""});
      continue;
    }
    const std::string& name = names[section++];
    anchors.insert({"name", name, target, ""});
    if (variant.index) {
      anchors.insert({"href", "#" + name, target, ""});
      anchors.insert({"href", "#top", "(Return to top)", ""});
    }
  }
  anchors.insert({"href", std::string(kArchiveAddress), "Linkloom", ""});
  anchors.insert({"href", "mailto:" + std::string(kAuthorEmail), "Marbeck", ""});
  return anchors;
}

std::size_t SectionCount(const std::vector<Held>& entries) {
  std::size_t sections = 0;
  for (const Held& entry : entries) sections += !entry.link;
  return sections;
}

class PageInBrowserTest : public ::testing::TestWithParam<Variant> {
 protected:
  // Generates the page and has Chromium read it.
  void SetUp() override {
    chromium_ = FindChromium();
    ASSERT_FALSE(chromium_.empty())
        << "chromium is not installed: the browser tests need Debian's chromium package, which "
           "scripts/setup (make test) installs";
    MakeHostileTree(dir_ / "tree");
    MakeFolder(dir_ / "out");
    HostileGeneration run(dir_ / "tree", dir_ / "out", GetParam());
    const RunReport report = run.generator.Run();
    ASSERT_TRUE(report.page_written) << report.write_error;
    const LinkList& links = run.generator.links();
    for (std::size_t i = 1; i <= links.iURLCount(); ++i) {
      held_.push_back({std::string(links.strURLList(i)), std::string(links.strNameList(i)),
                       links.IsLinkEntry(i)});
    }
    const std::string dom = DumpDom(chromium_, dir_ / "out/links.htm", dir_ / "chromium");
    ASSERT_FALSE(dom.empty());
    elements_ = testing::ParseDumpedDom(dom);
    ASSERT_GT(held_.size(), 15u) << "the tree was not read whole";
  }

  std::vector<const DomElement*> Named(std::string_view name) const {
    std::vector<const DomElement*> found;
    for (const DomElement& e : elements_) {
      if (e.name == name) found.push_back(&e);
    }
    return found;
  }

  // Each check reports what it finds wrong.
  void CheckNoElementOrAttributeComesFromOutsideText();
  void CheckTheDocumentsTitleIsTheOneTheUserSet();
  void CheckEveryEntryIsExactlyOneAnchorAndThereAreNoOthers();
  void CheckNonAsciiTextReadsBackAsTheRightCharacters();
  void CheckEveryIndexLineNamesOneAnchorThatExists();

  TempDir dir_;
  std::string chromium_;
  std::vector<Held> held_;
  std::vector<DomElement> elements_;
};

void PageInBrowserTest::CheckNoElementOrAttributeComesFromOutsideText() {
  const std::map<std::string, std::set<std::string>> kPageOwn = {
      {"html", {}},
      {"head", {}},
      {"title", {}},
      {"h1", {}},
      {"p", {}},
      {"br", {}},
      {"b", {}},
      {"i", {}},
      {"center", {}},
      {"tbody", {}},
      {"tr", {}},
      {"td", {}},
      {"hr", {"width"}},
      {"table", {"width"}},
      {"a", {"href", "name", "target"}},
      {"body", {"bgproperties", "background", "bgcolor", "text", "link", "vlink"}}};
  for (const DomElement& e : elements_) {
    const auto own = kPageOwn.find(e.name);
    if (own == kPageOwn.end()) {
      ADD_FAILURE() << "<" << e.name << "> reached the document, holding \"" << e.text << "\"";
      continue;
    }
    for (const auto& [attribute, value] : e.attributes) {
      EXPECT_EQ(own->second.count(attribute), 1u)
          << "<" << e.name << "> has " << attribute << "=\"" << value << "\"";
    }
  }
  // The picture and the colours read back as typed, inside their attributes.
  const std::vector<const DomElement*> bodies = Named("body");
  ASSERT_EQ(bodies.size(), 1u);
  for (const auto& [attribute, typed] : {std::pair{"background", kUserPicture},
                                         {"bgcolor", kUserColour},
                                         {"text", kUserTextColour}}) {
    const std::string* value = bodies[0]->Attribute(attribute);
    ASSERT_NE(value, nullptr) << attribute;
    EXPECT_EQ(*value, typed) << attribute;
  }
  // Bold is each section's anchor and index line, italics each return to the top.
  const std::size_t sections = SectionCount(held_);
  EXPECT_EQ(Named("b").size(), sections * (GetParam().index ? 2 : 1));
  EXPECT_EQ(Named("i").size(), GetParam().index ? sections : 0);
}

void PageInBrowserTest::CheckTheDocumentsTitleIsTheOneTheUserSet() {
  const std::vector<const DomElement*> titles = Named("title");
  ASSERT_EQ(titles.size(), 1u);
  EXPECT_EQ(titles[0]->text, kUserTitle);
  const std::vector<const DomElement*> headings = Named("h1");
  ASSERT_EQ(headings.size(), 1u);
  EXPECT_EQ(headings[0]->text, kUserTitle);
}

void PageInBrowserTest::CheckEveryEntryIsExactlyOneAnchorAndThereAreNoOthers() {
  std::multiset<Anchor> expected = PageAnchors(held_, GetParam());
  std::vector<const DomElement*> anchors = Named("a");
  // The page's first line opens the top anchor and never closes it; the
  // browser may carry it over block elements as copies, all named "top".
  ASSERT_FALSE(anchors.empty());
  EXPECT_EQ(AnchorOf(*anchors[0]), Anchor("name", "top", anchors[0]->text, ""));
  std::string unexpected;
  for (const DomElement* a : anchors) {
    const Anchor anchor = AnchorOf(*a);
    if (std::get<0>(anchor) == "name" && std::get<1>(anchor) == "top") continue;
    const auto match = expected.find(anchor);
    if (match == expected.end()) {
      unexpected += "\n  " + Describe(anchor);
    } else {
      expected.erase(match);
    }
  }
  EXPECT_EQ(unexpected, "") << "anchors the page does not hold";
  std::string missing;
  for (const Anchor& anchor : expected) missing += "\n  " + Describe(anchor);
  EXPECT_EQ(missing, "") << "anchors missing from the document";
}

void PageInBrowserTest::CheckNonAsciiTextReadsBackAsTheRightCharacters() {
  // The byte-order mark tells any browser the page is UTF-8; Chromium would
  // also guess so for a local file without it.
  EXPECT_EQ(ReadFile(dir_ / "out/links.htm").substr(0, 3), "\xEF\xBB\xBF");
  const Anchor expected[] = {
      {"href", "http://caf\xC3\xA9.example/cr\xC3\xA8me", "Caf\xC3\xA9 cr\xC3\xA8me", ""},
      {"href", "https://\xC3\xBC.example/p\xC3\xA4th",
       "\xCE\xA9mega \xE2\x80\x93 \xC3\xBCn\xC3\xAF"
       "code",
       ""},
      {"href", "http://euro.example/", "\xE2\x82\xACuro \xE2\x80\x9Cquoted\xE2\x80\x9D", ""},
      {"name", "R\xC3\xA9sum\xC3\xA9", "R\xC3\xA9sum\xC3\xA9", ""},
  };
  std::set<Anchor> found;
  for (const DomElement* a : Named("a")) {
    Anchor anchor = AnchorOf(*a);
    std::get<3>(anchor).clear();  // the target attribute is another test's
    found.insert(anchor);
  }
  for (const Anchor& anchor : expected) {
    EXPECT_EQ(found.count(anchor), 1u) << Describe(anchor);
  }
}

// Each index line, and each return to the top, leads to an anchor that
// exists, and to that one only: no two sections share an anchor, not even
// with the top (which the browser may copy).
void PageInBrowserTest::CheckEveryIndexLineNamesOneAnchorThatExists() {
  std::multiset<std::string> names;
  for (const DomElement* a : Named("a")) {
    if (const std::string* name = a->Attribute("name")) names.insert(*name);
  }
  std::size_t index_lines = 0;
  for (const DomElement* a : Named("a")) {
    const std::string* href = a->Attribute("href");
    if (href == nullptr || href->empty() || href->front() != '#') continue;
    ++index_lines;
    const std::string name = href->substr(1);
    if (name == "top") {
      EXPECT_GE(names.count(name), 1u) << "no top anchor";
    } else {
      EXPECT_EQ(names.count(name), 1u) << "anchors for " << *href;
    }
  }
  EXPECT_EQ(index_lines, GetParam().index ? 2 * SectionCount(held_) : 0);
  for (auto name = names.begin(); name != names.end(); name = names.upper_bound(*name)) {
    if (*name != "top") {
      EXPECT_EQ(names.count(*name), 1u) << "anchor " << *name;
    }
  }
}

// One run of Chromium for each layout: it takes seconds to start.
TEST_P(PageInBrowserTest, TheDocumentIsThePagesOwnAndReadsBackAsHeld) {
  {
    SCOPED_TRACE("NoElementOrAttributeComesFromOutsideText");
    CheckNoElementOrAttributeComesFromOutsideText();
  }
  {
    SCOPED_TRACE("TheDocumentsTitleIsTheOneTheUserSet");
    CheckTheDocumentsTitleIsTheOneTheUserSet();
  }
  {
    SCOPED_TRACE("EveryEntryIsExactlyOneAnchorAndThereAreNoOthers");
    CheckEveryEntryIsExactlyOneAnchorAndThereAreNoOthers();
  }
  {
    SCOPED_TRACE("NonAsciiTextReadsBackAsTheRightCharacters");
    CheckNonAsciiTextReadsBackAsTheRightCharacters();
  }
  {
    SCOPED_TRACE("EveryIndexLineNamesOneAnchorThatExists");
    CheckEveryIndexLineNamesOneAnchorThatExists();
  }
}

INSTANTIATE_TEST_SUITE_P(Layouts, PageInBrowserTest,
                         ::testing::Values(Variant{"Plain", false, false, false},
                                           Variant{"Index", false, true, false},
                                           Variant{"Table", true, false, true},
                                           Variant{"TableAndIndex", true, true, true}),
                         [](const auto& info) { return std::string(info.param.name); });

// The modern page of the hostile tree, read by Chromium with its script run:
// only the page's own elements and attributes, each shortcut one entry with
// its address and title as held, each folder a section with the classic
// page's anchor, and the filter box shown with its count.
TEST(ModernPageInBrowserTest, TheDocumentIsThePagesOwnAndReadsBackAsHeld) {
  const std::string chromium = FindChromium();
  ASSERT_FALSE(chromium.empty()) << "chromium is not installed (scripts/setup installs it)";
  TempDir dir;
  MakeHostileTree(dir / "tree");
  MakeFolder(dir / "out");
  HostileGeneration run(dir / "tree", dir / "out", Variant{"IndexAndTarget", false, true, true});
  run.generator.set_style(PageStyle::kModern);
  const RunReport report = run.generator.Run();
  ASSERT_TRUE(report.page_written) << report.write_error;
  std::vector<Held> held;
  const LinkList& links = run.generator.links();
  for (std::size_t i = 1; i <= links.iURLCount(); ++i) {
    held.push_back({std::string(links.strURLList(i)), std::string(links.strNameList(i)),
                    links.IsLinkEntry(i)});
  }
  const std::string dom = DumpDom(chromium, dir / "out/links.htm", dir / "chromium");
  ASSERT_FALSE(dom.empty());
  const std::vector<DomElement> elements = testing::ParseDumpedDom(dom);

  const std::map<std::string, std::set<std::string>> kPageOwn = {
      {"html", {"lang"}},
      {"head", {}},
      {"meta", {"charset", "name", "content", "http-equiv"}},
      {"title", {}},
      {"style", {}},
      {"script", {}},
      {"body", {}},
      {"header", {}},
      {"h1", {}},
      {"p", {"class"}},
      {"div", {"class", "hidden"}},
      {"input", {"type", "id", "aria-label", "placeholder", "autocomplete", "spellcheck"}},
      {"output", {"id", "for", "aria-live"}},
      {"nav", {"class", "aria-label"}},
      {"main", {}},
      {"ul", {"class"}},
      {"li", {"class"}},
      {"a", {"href", "rel", "target"}},
      {"span", {}},
      {"details", {"open", "class", "id"}},  // the contents' without class or id
      {"summary", {}},
      {"h2", {}},
      {"h3", {}},
  };
  std::vector<std::string> hrefs, titles, section_ids, index_hrefs;
  std::set<std::string> ids;
  for (const DomElement& e : elements) {
    const auto own = kPageOwn.find(e.name);
    if (own == kPageOwn.end()) {
      ADD_FAILURE() << "<" << e.name << "> reached the document, holding \"" << e.text << "\"";
      continue;
    }
    for (const auto& [attribute, value] : e.attributes) {
      EXPECT_EQ(own->second.count(attribute), 1u)
          << "<" << e.name << "> has " << attribute << "=\"" << value << "\"";
    }
    const std::string* href = e.Attribute("href");
    const std::string* class_name = e.Attribute("class");
    if (e.name == "a" && href != nullptr && e.Attribute("target") != nullptr) {
      hrefs.push_back(*href);
      EXPECT_EQ(*e.Attribute("target"), "_top");
    } else if (e.name == "a" && href != nullptr && href->starts_with("#")) {
      index_hrefs.push_back(href->substr(1));
    }
    // A link's item is classed by its host ("h0", ...); its text is the
    // title (and the line end after it, the item's end tag being left
    // out), the host coming from the style.
    if (e.name == "li" && class_name != nullptr && class_name->starts_with("h")) {
      titles.push_back(e.text.ends_with('\n') ? e.text.substr(0, e.text.size() - 1) : e.text);
    }
    if (e.name == "details" && class_name != nullptr && *class_name == "section") {
      section_ids.push_back(*e.Attribute("id"));
    }
    if (const std::string* id = e.Attribute("id")) {
      EXPECT_TRUE(ids.insert(*id).second) << "two elements of id \"" << *id << "\"";
    }
    if (e.name == "div" && class_name != nullptr && *class_name == "filter") {
      EXPECT_EQ(e.Attribute("hidden"), nullptr) << "the script did not run";
    }
    if (e.name == "output") {
      std::size_t count = 0;
      for (const Held& entry : held) count += entry.link;
      EXPECT_EQ(e.text, std::to_string(count) + " of " + std::to_string(count) + " links");
    }
    if (e.name == "title" || e.name == "h1") {
      EXPECT_EQ(e.text, kUserTitle);
    }
  }
  std::vector<std::string> held_hrefs, held_titles;
  for (const Held& entry : held) {
    if (!entry.link) continue;
    held_titles.push_back(Shown(entry.title));
    if (!entry.target.empty()) held_hrefs.push_back(Shown(entry.target));
  }
  EXPECT_EQ(hrefs, held_hrefs);
  EXPECT_EQ(titles, held_titles);
  EXPECT_EQ(section_ids, SectionAnchorNames(held));
  EXPECT_EQ(index_hrefs, SectionAnchorNames(held));
  EXPECT_EQ(ReadFile(dir / "out/links.htm").substr(0, 15), "<!DOCTYPE html>");
}

}  // namespace
}  // namespace linkloom
