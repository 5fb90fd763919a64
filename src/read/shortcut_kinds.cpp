/*
 * Maps shortcut kinds to their names and extensions and back, and turns a comma-separated text
 * into a set of kinds and back. Each loop over kinds follows kEveryShortcutKind, so results come
 * out in that order whatever order the kinds were given in. The two switches are the only source
 * of names and extensions; a new kind needs a case in both, a place in that array and a mention in
 * kChoices.
 */
#include "read/shortcut_kinds.h"

#include <algorithm>

#include "platform/ascii.h"

namespace linkloom {
namespace {

constexpr std::string_view kChoices = "the kinds are url, website, webloc and desktop";

std::optional<ShortcutKind> KindNamed(std::string_view name) {
  for (const ShortcutKind kind : kEveryShortcutKind) {
    if (EqualsIgnoringAsciiCase(name, KindName(kind))) return kind;
  }
  return std::nullopt;
}

}  // namespace

std::string_view KindName(ShortcutKind kind) {
  switch (kind) {
    case ShortcutKind::kInternetShortcut:
      return "url";
    case ShortcutKind::kWebsite:
      return "website";
    case ShortcutKind::kWebloc:
      return "webloc";
    case ShortcutKind::kDesktopLink:
      return "desktop";
  }
  return "";
}

std::string_view KindExtension(ShortcutKind kind) {
  switch (kind) {
    case ShortcutKind::kInternetShortcut:
      return ".url";
    case ShortcutKind::kWebsite:
      return ".website";
    case ShortcutKind::kWebloc:
      return ".webloc";
    case ShortcutKind::kDesktopLink:
      return ".desktop";
  }
  return "";
}

Status ParseKinds(std::string_view text, ShortcutKinds* kinds) {
  // Caught before the loop, which would report blank text as an empty item instead.
  if (TrimSpaces(text).empty())
    return Status::Error("no shortcut kind given; " + std::string(kChoices));
  // Collected apart from *kinds, so a bad word after good ones leaves the caller's set untouched.
  ShortcutKinds parsed;
  // The bound includes text.size() so that a trailing comma is noticed: in "url," start becomes 4,
  // equal to the size, and the empty word there is refused. For "url" start also becomes 4, past
  // the size of 3, and the loop ends.
  for (std::size_t start = 0; start <= text.size();) {
    const std::size_t comma = std::min(text.find(',', start), text.size());
    const std::string_view word = TrimSpaces(text.substr(start, comma - start));
    if (word.empty()) {
      return Status::Error("an empty item in the shortcut kinds \"" + std::string(text) + "\"; " +
                           std::string(kChoices));
    }
    const std::optional<ShortcutKind> kind = KindNamed(word);
    if (!kind) {
      return Status::Error("unknown shortcut kind \"" + std::string(word) + "\"; " +
                           std::string(kChoices));
    }
    parsed.Add(*kind);
    start = comma + 1;
  }
  *kinds = parsed;
  return Status();
}

std::string KindsText(ShortcutKinds kinds) {
  std::string text;
  for (const ShortcutKind kind : kEveryShortcutKind) {
    if (!kinds.Has(kind)) continue;
    if (!text.empty()) text += ',';
    text += KindName(kind);
  }
  return text;
}

std::vector<std::string> KindExtensions(ShortcutKinds kinds) {
  std::vector<std::string> extensions;
  for (const ShortcutKind kind : kEveryShortcutKind) {
    if (kinds.Has(kind)) extensions.emplace_back(KindExtension(kind));
  }
  return extensions;
}

std::optional<ShortcutKind> KindOfFile(std::string_view file_name, ShortcutKinds kinds) {
  for (const ShortcutKind kind : kEveryShortcutKind) {
    const std::string_view extension = KindExtension(kind);
    // No extension here is the ending of another, so at most one kind can match.
    if (kinds.Has(kind) && EndsWithIgnoringAsciiCase(file_name, extension)) {
      return kind;
    }
  }
  return std::nullopt;
}

}  // namespace linkloom
