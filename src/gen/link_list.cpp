/*
 * Keeps a blank entry at index 0, so that the first one appended gets 1.
 */
#include "gen/link_list.h"

namespace linkloom {

LinkList::LinkList() { Clear(); }

std::size_t LinkList::Append(EntryKind kind, std::string_view title, std::string_view target) {
  entries_.push_back(Entry{target, title, kind});
  return iURLCount();
}

void LinkList::Clear() { entries_.assign(1, Entry{}); }

}  // namespace linkloom
