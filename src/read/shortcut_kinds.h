#pragma once

// The kinds of shortcut file a scan can read, each known by the extension of
// its files, and the set of kinds a run reads, chosen by a text such as
// "url,webloc" (the command line's --kinds and the stored Kinds value).

#include <array>
#include <cstdint>
#include <initializer_list>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/status.h"

namespace linkloom {

// The kind of file a shortcut was read from.
enum class ShortcutKind : std::uint8_t {
  kInternetShortcut,  // ".url", Windows' Internet shortcut
  kWebsite,           // ".website", a pinned site, read as a ".url" file
  kWebloc,            // ".webloc", macOS: a property list holding a URL
  kDesktopLink,       // ".desktop", a freedesktop desktop entry of Type=Link
};

// Every kind, in the order a kinds text names them.
inline constexpr std::array<ShortcutKind, 4> kEveryShortcutKind = {
    ShortcutKind::kInternetShortcut, ShortcutKind::kWebsite, ShortcutKind::kWebloc,
    ShortcutKind::kDesktopLink};

// A set of shortcut kinds.
class ShortcutKinds {
 public:
  constexpr ShortcutKinds() = default;
  constexpr ShortcutKinds(std::initializer_list<ShortcutKind> kinds) {
    for (const ShortcutKind kind : kinds) Add(kind);
  }

  constexpr void Add(ShortcutKind kind) { bits_ |= Bit(kind); }
  constexpr bool Has(ShortcutKind kind) const { return (bits_ & Bit(kind)) != 0; }
  constexpr bool empty() const { return bits_ == 0; }
  friend constexpr bool operator==(ShortcutKinds, ShortcutKinds) = default;

 private:
  static constexpr std::uint8_t Bit(ShortcutKind kind) {
    return static_cast<std::uint8_t>(1u << static_cast<unsigned>(kind));
  }
  std::uint8_t bits_ = 0;
};

// What a run reads when no kinds are chosen: ".url" files alone.
inline constexpr ShortcutKinds kDefaultShortcutKinds{ShortcutKind::kInternetShortcut};

// A kind's name in a kinds text: "url", "website", "webloc" or "desktop".
std::string_view KindName(ShortcutKind kind);

// The extension of a kind's files, with its dot: ".url", ".website",
// ".webloc" or ".desktop".
std::string_view KindExtension(ShortcutKind kind);

// Reads a kinds text: names separated by commas, each in any letter case,
// with spaces around it allowed; a name may repeat. Fails, naming the word
// at fault, for an unknown name, an empty item, an empty list or a kind this
// build cannot read (saying why); *kinds is then left as it was.
Status ParseKinds(std::string_view text, ShortcutKinds* kinds);

// The canonical kinds text: the names of `kinds` in the order of
// kEveryShortcutKind, joined by commas ("url,webloc").
std::string KindsText(ShortcutKinds kinds);

// The extensions of `kinds`, in the order of kEveryShortcutKind: the file
// name endings a folder listing looks for.
std::vector<std::string> KindExtensions(ShortcutKinds kinds);

// The kind among `kinds` whose extension ends `file_name`, letters compared
// without ASCII case; nothing when none does.
std::optional<ShortcutKind> KindOfFile(std::string_view file_name, ShortcutKinds kinds);

}  // namespace linkloom
