/*
 * Checks the kinds text in both directions, the refusals of ParseKinds, and the matching of file
 * names to kinds.
 */
#include "read/shortcut_kinds.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace linkloom {
namespace {

using Kind = ShortcutKind;

TEST(KindsTextTest, ListsParseToTheirCanonicalText) {
  struct Case {
    const char* text;
    const char* canonical;
  };
  // Order, letter case, spaces and repeats in the input must all vanish in the canonical text:
  // "webloc,url" comes back as "url,webloc".
  const Case cases[] = {
      {"url", "url"},
      {"webloc,url", "url,webloc"},
      {"desktop,website,webloc,url", "url,website,webloc,desktop"},
      {" URL , WebLoc ", "url,webloc"},
      {"url,url", "url"},
  };
  for (const Case& c : cases) {
    ShortcutKinds kinds;
    const Status status = ParseKinds(c.text, &kinds);
    EXPECT_TRUE(status.ok()) << c.text << ": " << status.reason();
    EXPECT_EQ(KindsText(kinds), c.canonical) << c.text;
  }
  EXPECT_EQ(KindsText(kDefaultShortcutKinds), "url");
}

TEST(KindsTextTest, BadListsAreRefusedNamingTheWordAtFault) {
  struct Case {
    const char* text;
    const char* reason_start;
  };
  // Only a comma separates names, so "url;webloc" is reported as one unknown word. An empty item
  // has no word to name, so the whole text is quoted instead.
  const Case cases[] = {
      {"url,lnk", "unknown shortcut kind \"lnk\""},
      {"urls", "unknown shortcut kind \"urls\""},
      {"url;webloc", "unknown shortcut kind \"url;webloc\""},
      {"url,,webloc", "an empty item in the shortcut kinds \"url,,webloc\""},
      {"url,", "an empty item in the shortcut kinds \"url,\""},
      {",url", "an empty item in the shortcut kinds \",url\""},
      {"", "no shortcut kind given"},
      {"  ", "no shortcut kind given"},
  };
  for (const Case& c : cases) {
    // Starts with a kind already in the set, so that a partial result would show: "url,lnk" parses
    // url before it fails on lnk, and url must not reach the caller's set.
    ShortcutKinds kinds{Kind::kWebloc};
    const Status status = ParseKinds(c.text, &kinds);
    EXPECT_FALSE(status.ok()) << c.text;
    EXPECT_TRUE(status.reason().starts_with(c.reason_start)) << c.text << ": " << status.reason();
    EXPECT_TRUE(status.reason().ends_with("the kinds are url, website, webloc and desktop"))
        << status.reason();
    EXPECT_EQ(kinds, ShortcutKinds{Kind::kWebloc}) << c.text;  // left as it was
  }
}

TEST(KindOfFileTest, TheExtensionOfAChosenKindInAnyCase) {
  const ShortcutKinds every{Kind::kInternetShortcut, Kind::kWebsite, Kind::kWebloc,
                            Kind::kDesktopLink};
  struct Case {
    const char* name;
    ShortcutKinds kinds;
    std::optional<Kind> kind;
  };
  // The same "a.webloc" is found among all kinds but not among the default ones, as only chosen
  // kinds count. A bare "url" lacks the dot of the extension and matches nothing.
  const Case cases[] = {
      {"a.url", every, Kind::kInternetShortcut}, {"a.URL", every, Kind::kInternetShortcut},
      {"a.Website", every, Kind::kWebsite},      {"a.webloc", every, Kind::kWebloc},
      {"a.DESKTOP", every, Kind::kDesktopLink},  {"a.webloc", kDefaultShortcutKinds, std::nullopt},
      {"a.url.txt", every, std::nullopt},        {"url", every, std::nullopt},
  };
  for (const Case& c : cases) EXPECT_EQ(KindOfFile(c.name, c.kinds), c.kind) << c.name;
  // Given with desktop first, yet listed with ".url" first.
  EXPECT_EQ(KindExtensions(ShortcutKinds{Kind::kDesktopLink, Kind::kInternetShortcut}),
            (std::vector<std::string>{".url", ".desktop"}));
}

}  // namespace
}  // namespace linkloom
