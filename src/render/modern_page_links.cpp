#include "render/modern_page_links.h"

#include <algorithm>
#include <array>

#include "platform/ascii.h"
#include "platform/encoding.h"
#include "read/shortcut.h"
#include "render/modern_page.h"
#include "render/modern_page_style.h"

namespace linkloom::modern_page {
namespace {

bool Usable(std::string_view address) { return !address.empty() && !IsScriptAddress(address); }

// What a link shows under its title: its host as shown, or why it is no link.
std::string ShownHost(std::string_view address) {
  if (address.empty()) return "no address";
  if (IsScriptAddress(address)) return "script address, not a link";
  std::string storage;
  return std::string(ReadableText(AddressHost(address), &storage));
}

// The tile's letter of a host: its first character, a lower-case ASCII
// letter in upper case; past a leading "www.", which so many hosts share
// that its "W" would tell them apart from nothing.
std::string TileLetter(std::string_view host) {
  if (host.size() > 4 && EqualsIgnoringAsciiCase(host.substr(0, 4), "www.")) host.remove_prefix(4);
  const std::size_t length = host.empty() ? 0 : Utf8SequenceLength(host);
  if (length == 0) return "";
  std::string letter(host.substr(0, length));
  if (letter[0] >= 'a' && letter[0] <= 'z') letter[0] = static_cast<char>(letter[0] - 'a' + 'A');
  return letter;
}

// Whether `text` holds a byte CssString escapes. One look-up a byte: the
// icons' data addresses make up most of a page's style.
bool NeedsCssEscapes(std::string_view text) {
  static constexpr auto kEscaped = [] {
    std::array<bool, 256> escaped{};
    for (int byte = 0; byte < 0x20; ++byte) escaped[byte] = true;
    for (const unsigned char byte : {'"', '\\', '<', '>', '\x7F'}) escaped[byte] = true;
    return escaped;
  }();
  bool any = false;
  for (const char c : text) any |= kEscaped[static_cast<unsigned char>(c)];
  return any;
}

}  // namespace

LinkLooks::LinkLooks(const Catalog& catalog, const LinkMarks* marks)
    : marks_(marks),
      host_of_(catalog.size()),
      icon_class_used_(marks_ == nullptr ? 0 : marks_->icon_count()) {
  std::vector<bool> shown(icon_class_used_.size());
  for (std::size_t i = 1; i < catalog.size(); ++i) {
    if (catalog[i].kind != EntryKind::kLink) continue;
    std::string host = ShownHost(catalog[i].address);
    const auto [found, added] = numbers_.try_emplace(std::move(host), hosts_.size());
    if (added) {
      hosts_.push_back(found->first);
      host_icon_.push_back(kNoLinkYet);
    }
    host_of_[i] = found->second;
    const std::size_t icon = IconOf(i);
    if (icon != kNoIcon) shown[icon] = true;
    std::size_t& of_host = host_icon_[found->second];
    if (of_host == kNoLinkYet) {
      of_host = icon;
    } else if (of_host != icon) {
      of_host = kIconsDiffer;
    }
  }
  for (std::size_t i = 1; i < catalog.size(); ++i) {
    if (catalog[i].kind != EntryKind::kLink || host_icon_[host_of_[i]] != kIconsDiffer) continue;
    if (const std::size_t icon = IconOf(i); icon != kNoIcon) icon_class_used_[icon] = true;
  }
  for (std::size_t number = 0; number < shown.size(); ++number) {
    if (shown[number]) icons_.push_back(number);
  }
}

std::size_t LinkLooks::IconOf(std::size_t entry) const {
  if (marks_ == nullptr) return kNoIcon;
  return marks_->IconNumberOf(entry).value_or(kNoIcon);
}

std::string LinkLooks::Rules() const {
  std::string rules;
  for (std::size_t number = 0; number < hosts_.size(); ++number) {
    rules += "." + HostClass(number) + "{--h:\"" + CssString(hosts_[number]) + "\";--l:\"" +
             CssString(TileLetter(hosts_[number])) + "\"}\n";
  }
  // Each icon's rule, for the hosts that give it and its class: after the
  // hosts' rules, so that its empty letter wins.
  std::vector<std::vector<std::size_t>> hosts_of_icon(icon_class_used_.size());
  for (std::size_t host = 0; host < hosts_.size(); ++host) {
    if (host_icon_[host] < hosts_of_icon.size()) hosts_of_icon[host_icon_[host]].push_back(host);
  }
  for (const std::size_t number : icons_) {
    const char* comma = "";
    for (const std::size_t host : hosts_of_icon[number]) {
      rules.append(comma).append(".").append(HostClass(host));
      comma = ",";
    }
    if (icon_class_used_[number]) rules.append(comma).append(".").append(IconClass(number));
    // A data: address in base64 holds nothing a CSS string must escape.
    const std::string_view icon = marks_->Icon(number);
    rules.append("{--i:url(\"");
    if (!NeedsCssEscapes(icon)) {
      rules.append(icon);
    } else {
      rules.append(CssString(icon));
    }
    rules.append("\");--l:\"\"}\n");
  }
  return rules;
}

std::string LinkLooks::Classes(std::size_t entry) const {
  const std::size_t host = host_of_.at(entry);
  std::string classes = HostClass(host);
  if (marks_ == nullptr) return classes;
  if (const std::size_t icon = IconOf(entry); icon != kNoIcon && host_icon_[host] == kIconsDiffer) {
    classes += " " + IconClass(icon);
  }
  if (const LinkHealth* health = marks_->HealthOf(entry)) {
    classes += health->state == LinkHealth::State::kDead ? " d" : " m";
  }
  return classes;
}

namespace {

// What a check found, for the link's title on hover: "404 Not Found,
// checked 2026-12-01".
std::string HealthNote(const LinkHealth& health) {
  std::string note = health.verdict;
  if (!health.checked.empty()) note += (note.empty() ? "checked " : ", checked ") + health.checked;
  return note;
}

// Where a moved link went, under it: a link unless it is no usable address.
void WriteMovedTo(const PageOptions& options, std::string_view moved_to, PageOut& out) {
  out << "<span class=\"moved\">moved";
  if (moved_to.empty()) {
    out << "</span>";
    return;
  }
  out << " to ";
  if (Usable(moved_to)) {
    out << "<a href=\"";
    out.Address(moved_to) << "\"" << (options.target ? " target=\"_top\"" : "") << ">";
    out.Address(moved_to) << "</a>";
  } else {
    out.Address(moved_to);
  }
  out << "</span>";
}

// One link: its list item, classed by its looks, holding the link (or a
// span when its address is none to follow) with the title, and what a
// check found of it. The host and the tile come from the classes' rules.
void WriteLink(const Body& body, std::size_t index, PageOut& out) {
  const Catalog::Entry& entry = body.catalog[index];
  const LinkHealth* health = body.marks ? body.marks->HealthOf(index) : nullptr;
  const std::string classes = body.looks.Classes(index);
  const bool quoted = classes.find(' ') != std::string::npos;
  out << "<li class=" << (quoted ? "\"" : "") << classes << (quoted ? "\">" : ">");
  const bool usable = Usable(entry.address);
  if (usable) {
    out << "<a href=\"";
    out.Address(entry.address) << "\"" << (body.options.target ? " target=\"_top\"" : "");
  } else {
    out << "<span";
  }
  if (health != nullptr && !HealthNote(*health).empty()) {
    out << " title=\"";
    out.Shown(HealthNote(*health)) << "\"";
  }
  out << ">";
  const bool dead = health != nullptr && health->state == LinkHealth::State::kDead;
  if (dead) out << "<s>";
  out.Shown(entry.title);
  if (dead) out << "</s> <span class=\"badge\">dead</span>";
  out << (usable ? "</a>" : "</span>");
  if (health != nullptr && health->state == LinkHealth::State::kMoved) {
    WriteMovedTo(body.options, health->moved_to, out);
  }
  out << "\n";
}

}  // namespace

void WriteIndex(const Body& body, PageOut& out) {
  if (body.anchors.empty()) return;
  out << "<nav class=\"toc\" aria-label=\"Sections\"><details><summary>Contents</summary>\n<ul>\n";
  std::size_t section = 0;
  std::uint32_t depth = 0;  // of the section whose line was written last
  for (std::size_t i = 1; i < body.catalog.size(); ++i) {
    const Catalog::Entry& entry = body.catalog[i];
    if (entry.kind != EntryKind::kSection) continue;
    if (depth != 0 && entry.depth > depth) {
      out << "\n<ul>\n";  // a subfolder comes right after its folder
    } else if (depth != 0) {
      out << "</li>\n";
      for (; depth > entry.depth; --depth) out << "</ul></li>\n";
    }
    depth = entry.depth;
    out << "<li><a href=\"#";
    out.Anchor(body.anchors[section++]) << "\">";
    out.Shown(entry.title) << "</a>";
  }
  out << "</li>\n";
  for (; depth > 1; --depth) out << "</ul></li>\n";
  out << "</ul>\n</details></nav>\n";
}

void WriteEntries(const Body& body, PageOut& out) {
  out << "<main";
  if (!body.main_class.empty()) out << " class=\"" << body.main_class << "\"";
  out << ">\n";
  std::size_t in_list = 0;  // links in the open list; 0 when none is open
  std::uint32_t open_sections = 0;
  std::size_t section = 0;
  for (std::size_t i = 1; i < body.catalog.size(); ++i) {
    const Catalog::Entry& entry = body.catalog[i];
    if (entry.kind == EntryKind::kLink) {
      if (in_list == kLinksPerList) out << "</ul>\n";
      if (in_list == kLinksPerList) in_list = 0;
      if (in_list++ == 0) out << "<ul class=\"links\">\n";
      WriteLink(body, i, out);
      continue;
    }
    if (in_list != 0) out << "</ul>\n";
    in_list = 0;
    for (; open_sections >= entry.depth; --open_sections) out << "</details>\n";
    const std::string level = std::to_string(std::min<std::uint32_t>(entry.depth + 1, 6));
    out << "<details open class=\"section\" id=\"";
    out.Anchor(body.anchors[section++]) << "\"><summary><h" << level << ">";
    out.Shown(entry.title) << "</h" << level << "></summary>\n";
    ++open_sections;
  }
  if (in_list != 0) out << "</ul>\n";
  for (; open_sections > 0; --open_sections) out << "</details>\n";
  out << "</main>\n";
}

}  // namespace linkloom::modern_page
