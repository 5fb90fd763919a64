#pragma once

// What the modern page and the exports show of a link beyond its shortcut:
// the site's icon, as a data: address, and what a saved link check said of
// it. Both are kept by the link's catalog index; identical icons are kept
// once, so that a page can write each of them once.

#include <cstddef>
#include <cstdint>
#include <deque>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

namespace linkloom {

// What a saved check found of a link that is not well: gone, or moved.
struct LinkHealth {
  enum class State : std::uint8_t { kDead, kMoved };
  State state = State::kDead;
  std::string verdict;   // as the report gave it: "404 Not Found", ...
  std::string checked;   // when it was checked, as the report gave it
  std::string moved_to;  // for a moved link, where it went now
};

class LinkMarks {
 public:
  // Moved, never copied: the icons' numbers are kept by views into the
  // icons, which a move keeps where they are.
  LinkMarks() = default;
  LinkMarks(const LinkMarks&) = delete;
  LinkMarks& operator=(const LinkMarks&) = delete;
  LinkMarks(LinkMarks&&) = default;
  LinkMarks& operator=(LinkMarks&&) = default;

  // Gives the link `entry` the icon `data_address` (a data: image); an icon
  // given to another link already is shared, not kept twice.
  void SetIcon(std::size_t entry, std::string data_address);
  // The same in two steps, for many links of one icon: the icon's number
  // (AddIcon), then the number given to each link (SetIconNumber).
  std::size_t AddIcon(std::string data_address);
  void SetIconNumber(std::size_t entry, std::size_t number);
  // The number of the icon of `entry` among the distinct icons, or nothing.
  std::optional<std::size_t> IconNumberOf(std::size_t entry) const;
  // The data: address of the icon numbered `number` (below icon_count()).
  std::string_view Icon(std::size_t number) const { return icons_.at(number); }
  std::size_t icon_count() const { return icons_.size(); }
  // The data: address of the icon of `entry`; empty for none.
  std::string_view IconOf(std::size_t entry) const;

  void SetHealth(std::size_t entry, LinkHealth health);
  // What a check found of `entry`, or nothing when it is well or unknown.
  const LinkHealth* HealthOf(std::size_t entry) const;
  bool has_health() const { return !health_.empty(); }

 private:
  std::deque<std::string> icons_;  // grows without moving what it holds
  std::unordered_map<std::string_view, std::size_t> icon_numbers_;  // views into icons_
  std::vector<std::size_t> icon_of_entry_;                          // by entry; kNoIcon for none
  static constexpr std::size_t kNoIcon = static_cast<std::size_t>(-1);
  std::unordered_map<std::size_t, LinkHealth> health_;
};

}  // namespace linkloom
