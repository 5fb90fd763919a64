/*
 * Turns the findings of a check into one string, plain text or JSON, and hands it to a sink. Both
 * forms take their links from the same verdict ordering and their totals from the same count, so
 * they agree on order and numbers. Links and duplicate groups hold entry indexes that the catalog
 * turns into paths, so the findings must come from the catalog passed with them. Entry, final and
 * group addresses go through HideCredentials in either form.
 */
#include "check/report.h"

#include <algorithm>
#include <map>
#include <nlohmann/json.hpp>
#include <sstream>

#include "check/address_parts.h"
#include "render/credentials.h"
#include "render/export_json.h"
#include "render/terminal_text.h"

namespace linkloom {
namespace {

// The links in report order: by verdict, the dead and moved first, and in
// catalog order within a verdict.
std::vector<const CheckedLink*> InReportOrder(const CheckFindings& findings) {
  // Pointers into findings.links, good only while that vector lives unchanged.
  std::vector<const CheckedLink*> order;
  for (const CheckedLink& link : findings.links) order.push_back(&link);
  std::stable_sort(order.begin(), order.end(), [](const CheckedLink* a, const CheckedLink* b) {
    // Compares the enumerators' values, so the order in which Verdict declares them is the order
    // of the report.
    return a->result.verdict < b->result.verdict;
  });
  return order;
}

// Zero means that no HTTP status came, which shows as "-".
std::string StatusText(long status) { return status == 0 ? "-" : std::to_string(status); }

void WriteLinkLine(const Catalog& catalog, const CheckedLink& link, std::ostream& out) {
  const Catalog::Entry& entry = catalog[link.entry];
  out << VerdictName(link.result.verdict) << "  " << StatusText(link.result.status) << "  "
      << Escaped(entry.title) << "  " << Escaped(HideCredentials(entry.address));
  if (!link.result.final_address.empty()) {
    out << " -> " << Escaped(HideCredentials(link.result.final_address));
  }
  out << "  " << EscapedPath(catalog.PathOf(link.entry));
  if (!link.result.detail.empty()) out << "  (" << Escaped(link.result.detail) << ')';
  out << '\n';
}

// Holds only verdicts that occur, in the order of the enum, so the totals line follows the order
// of the links above it.
std::map<Verdict, std::size_t> Counts(const CheckFindings& findings) {
  std::map<Verdict, std::size_t> counts;
  for (const CheckedLink& link : findings.links) ++counts[link.result.verdict];
  return counts;
}

}  // namespace

// Moved, redirected and unchecked links do not count as failures, and findings without links give
// false.
bool AnyFailed(const CheckFindings& findings) {
  return std::any_of(findings.links.begin(), findings.links.end(), [](const CheckedLink& link) {
    return link.result.verdict == Verdict::kDead || link.result.verdict == Verdict::kError;
  });
}

namespace {

std::string TextReport(const Catalog& catalog, const CheckFindings& findings) {
  std::ostringstream out;
  for (const CheckedLink* link : InReportOrder(findings)) WriteLinkLine(catalog, *link, out);
  for (const DuplicateGroup& group : findings.duplicates) {
    out << "duplicates  " << Escaped(HideCredentials(group.address)) << '\n';
    for (std::size_t entry : group.entries)
      out << "  " << EscapedPath(catalog.PathOf(entry)) << '\n';
  }
  // Two dead links and one good one give "3 links, 2 dead, 1 ok"; without links the line is left
  // out, while the duplicates line below is written even for 0 groups.
  if (!findings.links.empty()) {
    out << findings.links.size() << (findings.links.size() == 1 ? " link" : " links");
    for (const auto& [verdict, count] : Counts(findings)) {
      out << ", " << count << ' ' << VerdictName(verdict);
    }
    out << '\n';
  }
  const std::size_t groups = findings.duplicates.size();
  out << groups << (groups == 1 ? " group" : " groups") << " of duplicates\n";
  if (findings.interrupted) out << "Interrupted: the links not yet checked are not listed.\n";
  return out.str();
}

std::string JsonReport(const Catalog& catalog, const CheckFindings& findings) {
  nlohmann::json links = nlohmann::json::array();
  for (const CheckedLink* link : InReportOrder(findings)) {
    const Catalog::Entry& entry = catalog[link->entry];
    nlohmann::json item = {{"verdict", VerdictName(link->result.verdict)},
                           {"status", link->result.status},
                           {"title", entry.title},
                           {"address", HideCredentials(entry.address)},
                           {"file", catalog.PathOf(link->entry)}};
    // final_address and detail are left out when empty, so a reader of the JSON must treat both
    // keys as optional.
    if (!link->result.final_address.empty()) {
      item["final_address"] = HideCredentials(link->result.final_address);
    }
    if (!link->result.detail.empty()) item["detail"] = link->result.detail;
    links.push_back(std::move(item));
  }
  nlohmann::json duplicates = nlohmann::json::array();
  for (const DuplicateGroup& group : findings.duplicates) {
    nlohmann::json files = nlohmann::json::array();
    for (std::size_t entry : group.entries) files.push_back(catalog.PathOf(entry));
    duplicates.push_back({{"address", HideCredentials(group.address)}, {"files", files}});
  }
  nlohmann::json summary = nlohmann::json::object();
  // A verdict that no link has is missing here rather than 0.
  for (const auto& [verdict, count] : Counts(findings)) summary[VerdictName(verdict)] = count;
  nlohmann::json document = {{"links", links},
                             {"duplicates", duplicates},
                             {"summary", summary},
                             {"interrupted", findings.interrupted}};
  // The key is left out when IsoTime gives no text.
  if (const std::string checked = IsoTime(findings.checked); !checked.empty()) {
    document["checked"] = checked;
  }
  // Titles and paths may hold bytes that are not UTF-8; with the default handler dump would throw
  // on them, while replace writes U+FFFD instead. Other non-ASCII text stays as it is.
  return document.dump(2, ' ', false, nlohmann::json::error_handler_t::replace) + '\n';
}

}  // namespace

void RenderCheckReport(ReportFormat format, const Catalog& catalog, const CheckFindings& findings,
                       const ByteSink& sink) {
  // The report is built whole before the sink's only call, so an exception while building it
  // leaves nothing half written.
  sink(format == ReportFormat::kJson ? JsonReport(catalog, findings)
                                     : TextReport(catalog, findings));
}

}  // namespace linkloom
