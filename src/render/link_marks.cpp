/*
 * Keeps each distinct icon once under a number and gives links that number, so IconOf goes from
 * entry to number to text; link health sits in a map of its own.
 */
#include "render/link_marks.h"

#include <utility>

namespace linkloom {

void LinkMarks::SetIcon(std::size_t entry, std::string data_address) {
  SetIconNumber(entry, AddIcon(std::move(data_address)));
}

std::size_t LinkMarks::AddIcon(std::string data_address) {
  auto found = icon_numbers_.find(data_address);
  if (found == icon_numbers_.end()) {
    icons_.push_back(std::move(data_address));
    // The key must view the string now held in icons_, so the push comes first. The new icon's
    // number is its place there, starting at 0.
    found = icon_numbers_.emplace(icons_.back(), icons_.size() - 1).first;
  }
  return found->second;
}

void LinkMarks::SetIconNumber(std::size_t entry, std::size_t number) {
  // Setting entry 5 first makes six slots, with 0 to 4 left at kNoIcon.
  if (entry >= icon_of_entry_.size()) icon_of_entry_.resize(entry + 1, kNoIcon);
  icon_of_entry_[entry] = number;
}

std::optional<std::size_t> LinkMarks::IconNumberOf(std::size_t entry) const {
  if (entry >= icon_of_entry_.size() || icon_of_entry_[entry] == kNoIcon) return std::nullopt;
  return icon_of_entry_[entry];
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
