/*
 * Finds a control's caption by comparing its name with a short table, exactly and with regard to
 * case. A name outside the table gives an empty view.
 */
#include "window/program_texts.h"

#include <utility>

#include "render/product.h"

namespace linkloom {
namespace {

constexpr std::string_view kFreeToUse =
    "Linkloom is free: use it as much as you like and pass it on to anyone. Comments, "
    "suggestions and reports of any problem are always welcome.";
constexpr std::string_view kTeamRemark =
    "Nobody plays football like the Eagles. Every line of this program was written in the glow "
    "of their Sunday wins.";

}  // namespace

std::string_view ProgramText(std::string_view control) {
  // The table lives only for the call; the views returned point at the constants' text, not into
  // the array.
  const std::pair<std::string_view, std::string_view> texts[] = {{"Label1(6)", kFreeToUse},
                                                                 {"Label1(13)", kTeamRemark},
                                                                 {"Label1(10)", kAuthorEmail},
                                                                 {"Label1(11)", kHomePage}};
  for (const auto& [name, text] : texts) {
    if (name == control) return text;
  }
  return {};
}

}  // namespace linkloom
