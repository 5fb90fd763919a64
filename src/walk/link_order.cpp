/*
 * Matches order names to LinkOrder values and re-sorts a filled catalog's shortcuts by
 * modification time, run by run through SortLinks.
 */
#include "walk/link_order.h"

#include "platform/ascii.h"

namespace linkloom {
namespace {

// Whether `a` was modified before `b`.
bool Earlier(const FileTime& a, const FileTime& b) {
  // Nanoseconds count only when the seconds are equal; equal times give false.
  return a.seconds != b.seconds ? a.seconds < b.seconds : a.nanoseconds < b.nanoseconds;
}

}  // namespace

std::optional<LinkOrder> LinkOrderNamed(std::string_view name) {
  for (const LinkOrder order : {LinkOrder::kName, LinkOrder::kNewest, LinkOrder::kOldest}) {
    if (EqualsIgnoringAsciiCase(name, LinkOrderName(order))) return order;
  }
  return std::nullopt;
}

std::string_view LinkOrderName(LinkOrder order) {
  switch (order) {
    case LinkOrder::kName:
      return "name";
    case LinkOrder::kNewest:
      return "newest";
    case LinkOrder::kOldest:
      return "oldest";
  }
  return "name";
}

void OrderLinks(LinkOrder order, Catalog* catalog) {
  if (order == LinkOrder::kName) return;
  const bool newest = order == LinkOrder::kNewest;
  catalog->SortLinks([newest](const Catalog::Entry& a, const Catalog::Entry& b) {
    // Shortcuts of unknown time go last in both directions, and keep their order among themselves.
    if (a.modified.known() != b.modified.known()) return a.modified.known();
    if (!a.modified.known()) return false;
    // Swapping the arguments, rather than negating the result, keeps equal times equal, as a
    // stable sort needs.
    return newest ? Earlier(b.modified, a.modified) : Earlier(a.modified, b.modified);
  });
}

}  // namespace linkloom
