#pragma once

// Reading a freedesktop desktop entry file (".desktop") as a shortcut. Only
// its [Desktop Entry] group counts; the entry is a shortcut only when it is
// of Type=Link, and its address is the unlocalised URL key. Group names,
// keys and the type compare exactly, as desktop entries are written.

#include <string>
#include <string_view>

#include "platform/file_system.h"
#include "read/shortcut.h"

namespace linkloom {

// A desktop entry string value with its escapes decoded: \s (space), \n,
// \t, \r and \\. A backslash before anything else stands as it is.
std::string DecodeDesktopValue(std::string_view value);

// Follows a desktop entry file line by line and keeps what makes it a link.
class DesktopEntryReader {
 public:
  void OnLine(std::string_view line);

  // Whether the [Desktop Entry] group said Type=Link.
  bool link() const { return link_; }
  // The URL key's value decoded, as text (a file that is not valid UTF-8 is
  // read as Windows-1252); empty when there is none. A script address is
  // left out by the readers below, not here.
  std::string Address() const;

 private:
  void ReadKey(std::string_view text);

  bool in_group_ = false;  // in the first [Desktop Entry] group
  bool seen_group_ = false;
  bool seen_type_ = false, seen_url_ = false;
  bool link_ = false;
  std::string url_;  // as written, escapes and all
  bool valid_utf8_ = true;
};

// Reads the desktop entry file `path`; with `folder`, the open folder that
// holds it, its name is looked up there and its time read too. `shortcut`
// is true only for a link.
ShortcutText ReadDesktopEntry(FileSystem& fs, const std::string& path, const WalkFolder* folder);
// The same from the file's bytes, read whole already.
ShortcutText DesktopEntryFromBytes(std::string_view bytes, FileTime modified);

}  // namespace linkloom
