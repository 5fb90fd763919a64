#include "render/link_marks.h"

#include <utility>

namespace linkloom {

void LinkMarks::SetIcon(std::size_t entry, std::string data_address) {
  auto found = icon_numbers_.find(data_address);
  if (found == icon_numbers_.end()) {
    icons_.push_back(std::move(data_address));
    found = icon_numbers_.emplace(icons_.back(), icons_.size() - 1).first;
  }
  icon_of_entry_[entry] = found->second;
}

std::optional<std::size_t> LinkMarks::IconNumberOf(std::size_t entry) const {
  const auto found = icon_of_entry_.find(entry);
  if (found == icon_of_entry_.end()) return std::nullopt;
  return found->second;
}

std::string_view LinkMarks::IconOf(std::size_t entry) const {
  const std::optional<std::size_t> number = IconNumberOf(entry);
  return number ? std::string_view(icons_[*number]) : std::string_view();
}

void LinkMarks::SetHealth(std::size_t entry, LinkHealth health) {
  health_[entry] = std::move(health);
}

const LinkHealth* LinkMarks::HealthOf(std::size_t entry) const {
  const auto found = health_.find(entry);
  return found == health_.end() ? nullptr : &found->second;
}

}  // namespace linkloom
