#pragma once

// What the scanner takes out of one shortcut file: its title from the file's
// name and its address from the file's text, read by the rules of its kind.

#include <optional>
#include <string>
#include <string_view>

#include "platform/file_system.h"
#include "read/shortcut_kinds.h"

namespace linkloom {

// The target a line carries by the keyword rule: from the earliest place
// where one of "https", "ftp:", "gopher:" or "http" occurs to the end of the
// line, trimmed of spaces. Case counts. Nothing when no keyword occurs.
std::optional<std::string_view> FindTarget(std::string_view line);

// Whether a browser would take `address`, written into a link, for a
// `javascript:`, `vbscript:` or `data:` address: letter case, character
// references, leading controls and spaces, and tabs and line ends anywhere
// are seen through as a browser does.
bool IsScriptAddress(std::string_view address);

// The title of a shortcut file of `kind`: its name without the extension
// of that kind, as text, trimmed.
std::string TitleFromFileName(std::string_view file_name, ShortcutKind kind);

// The address of a shortcut file, as text (a file that is not valid UTF-8 is
// read as Windows-1252): the first `URL` key of its first [InternetShortcut]
// section, or the UTF-7 `URL` of its first [InternetShortcut.W] section when
// that decodes. A file with no `URL` key in any [InternetShortcut] section
// takes the target of the last line that carries one by the keyword rule.
// Empty when there is none, and for a script address. `status` tells
// whether the whole file could be read; an address found before a read
// error stands.
struct ShortcutText {
  std::string target;
  std::string icon_file;  // the first IconFile of the first [InternetShortcut] section
  FileTime modified;      // read only with `folder`
  Status status;
  bool shortcut = true;         // false: the file is no shortcut at all, and is not listed
  bool script_address = false;  // the target was a script address, left out
};

// Leaves out a script address (see IsScriptAddress) of `text`: its target
// becomes empty and script_address true.
void LeaveOutScriptAddress(ShortcutText& text);
// With `folder`, the open folder that holds the file, only the file's name
// is looked up, in that folder, and its modification time is read too.
ShortcutText ReadShortcutTarget(FileSystem& fs, const std::string& path,
                                const WalkFolder* folder = nullptr);

// Reads the shortcut file `path`, of `kind`, in the open folder `folder`:
// ".url" and ".website" files as above, ".webloc" files as property lists
// and ".desktop" files as desktop entries, of which only links are shortcuts.
ShortcutText ReadShortcutFile(FileSystem& fs, ShortcutKind kind, const std::string& path,
                              const WalkFolder& folder);

// What ReadShortcutFile finds in a file of `kind`, from the file's bytes,
// read whole already, and its modification time.
ShortcutText ShortcutFromBytes(ShortcutKind kind, std::string_view bytes, FileTime modified);

}  // namespace linkloom
