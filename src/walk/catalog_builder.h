#pragma once

// Catalogs made by hand for the tests of the export writers, and the
// example tree their golden outputs are written from.

#include <cstddef>
#include <string>
#include <string_view>

#include "platform/encoding.h"
#include "read/shortcut.h"
#include "walk/catalog.h"

namespace linkloom::testing {

// 2023-11-14T22:13:20Z, with a fraction the writers must drop.
inline constexpr FileTime kExampleTime{1700000000, 250000000};

class CatalogBuilder {
 public:
  explicit CatalogBuilder(std::string_view root = "/home/me/Favorites") {
    catalog_.Start(root);
    catalog_.MarkEntered(0, kExampleTime);
  }

  // A folder as the scanner adds it; `modified` unknown (FileTime{}) leaves
  // it as one that could not be entered.
  std::size_t Folder(std::size_t parent, std::string_view name, FileTime modified = kExampleTime) {
    const std::size_t index = catalog_.AddFolder(parent, name, NameToUtf8(name));
    if (modified.known()) catalog_.MarkEntered(index, modified);
    return index;
  }

  // A shortcut file `name` (with its extension), titled as the scanner titles it.
  std::size_t Link(std::size_t parent, std::string_view name, std::string_view address,
                   std::string_view icon = {}, FileTime modified = kExampleTime) {
    return catalog_.AddShortcut(parent, name,
                                TitleFromFileName(name, ShortcutKind::kInternetShortcut), address,
                                icon, modified);
  }

  const Catalog& catalog() const { return catalog_; }

 private:
  Catalog catalog_;
};

// Alpha (with a web icon), Blank (no address), the folder "News & <Views>"
// holding Daily "Quote" and the empty folder Empty, and the folder Z, which
// could not be entered.
inline CatalogBuilder ExampleTree() {
  CatalogBuilder tree;
  tree.Link(0, "Alpha.url", "http://alpha.example/?a=1&b=2", "http://alpha.example/favicon.ico");
  tree.Link(0, "Blank.url", "");
  const std::size_t news = tree.Folder(0, "News & <Views>");
  tree.Link(news, "Daily \"Quote\".url", "ftp://daily.example/", "C:\\icons\\daily.ico");
  tree.Folder(news, "Empty");
  tree.Folder(0, "Z", FileTime{});
  return tree;
}

}  // namespace linkloom::testing
