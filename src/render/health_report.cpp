/*
 * Turns a saved link check into marks on a catalog's links. The report is parsed without
 * exceptions and its shape is checked before the first mark is set, so a refused text leaves the
 * marks as they were. The catalog is then indexed by address once, and each dead or moved item is
 * looked up there and its health given to every link filed under that address. Members that are
 * missing or of another type read as empty instead of failing.
 */
#include "render/health_report.h"

#include <nlohmann/json.hpp>
#include <string>
#include <unordered_map>
#include <vector>

#include "render/credentials.h"

namespace linkloom {
namespace {

using Json = nlohmann::json;

// A string member of `item`, or empty.
std::string Text(const Json& item, const char* name) {
  const auto found = item.find(name);
  return found != item.end() && found->is_string() ? found->get<std::string>() : std::string();
}

// What the page says of a link's verdict: "dead (HTTP 404)", "dead: no such host", ...
std::string VerdictText(const Json& item, const std::string& verdict) {
  std::string text = verdict;
  const auto status = item.find("status");
  // Only a positive integer is shown as an HTTP status, so an item with status 0 and a detail
  // gives just "dead: no such host".
  if (status != item.end() && status->is_number_integer() && status->get<long>() > 0) {
    text += " (HTTP " + std::to_string(status->get<long>()) + ")";
  }
  if (const std::string detail = Text(item, "detail"); !detail.empty()) text += ": " + detail;
  return text;
}

// The links of `catalog` by their addresses as a report names them.
std::unordered_map<std::string, std::vector<std::size_t>> LinksByAddress(const Catalog& catalog) {
  std::unordered_map<std::string, std::vector<std::size_t>> links;
  for (std::size_t index = 1; index < catalog.size(); ++index) {
    const Catalog::Entry& entry = catalog[index];
    if (entry.kind == EntryKind::kLink && !entry.address.empty()) {
      // Keyed with user information hidden, as the report writes it. Each key holds a list, since
      // several shortcuts can have the same address.
      links[HideCredentials(entry.address)].push_back(index);
    }
  }
  return links;
}

}  // namespace

Status ApplyHealthReport(std::string_view text, const Catalog& catalog, LinkMarks& marks) {
  const Json report = Json::parse(text, nullptr, /*allow_exceptions=*/false);
  if (report.is_discarded()) return Status::Error("it is not JSON");
  // The member is looked up only in an object; for any other JSON value the first test below
  // refuses the text.
  const auto items = report.is_object() ? report.find("links") : report.end();
  if (!report.is_object() || items == report.end() || !items->is_array()) {
    return Status::Error("it is not a report of linkloom check --format json (no \"links\" list)");
  }
  const std::string checked = Text(report, "checked");
  const auto links = LinksByAddress(catalog);
  for (const Json& item : *items) {
    if (!item.is_object()) continue;
    const std::string verdict = Text(item, "verdict");
    if (verdict != "dead" && verdict != "moved") continue;
    const auto found = links.find(Text(item, "address"));
    if (found == links.end()) continue;
    LinkHealth health;
    health.state = verdict == "dead" ? LinkHealth::State::kDead : LinkHealth::State::kMoved;
    health.verdict = VerdictText(item, verdict);
    health.checked = checked;
    if (health.state == LinkHealth::State::kMoved) health.moved_to = Text(item, "final_address");
    for (const std::size_t entry : found->second) marks.SetHealth(entry, health);
  }
  return {};
}

}  // namespace linkloom
