/*
 * Runs Firefox on a throwaway profile and waits for its bookmark import by polling the profile's
 * database. WriteProfile must come before the start, since Firefox reads user.js as it starts.
 * Each poll then copies the database, reads its rows grouped by parent, and rebuilds the trees
 * under three roots. The import counts as finished when some root holds entries and two successful
 * reads agree; until then failed reads are only remembered for the final error message.
 */
#include "testing/firefox_import.h"

#include <fcntl.h>
#include <signal.h>
#include <sqlite3.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <optional>
#include <sstream>
#include <thread>
#include <utility>

#include "testing/processes.h"
#include "testing/test_support.h"

namespace linkloom::testing {
namespace {

using Clock = std::chrono::steady_clock;
// Also the least time between two compared reads, so a shorter interval makes it likelier that a
// pause in the import passes for its end.
constexpr auto kPollInterval = std::chrono::milliseconds(250);

// ---------------------------------------------------------------------------
// The profile.

// `text` as a JavaScript string literal for user.js.
std::string Quoted(const std::string& text) {
  // Escapes the two characters that would end or alter the literal: a"b\c becomes "a\"b\\c" with
  // its outer quotes.
  std::string literal = "\"";
  for (const char c : text) {
    if (c == '"' || c == '\\') literal += '\\';
    literal += c;
  }
  return literal + "\"";
}

// Preferences of a quiet, fast, offline first start, each value as user.js
// writes it. Every address Firefox would reach out to is emptied or turned
// off; what is left goes through a proxy on 127.0.0.1 that is not there.
constexpr std::pair<const char*, const char*> kQuietPrefs[] = {
    // Nothing but 127.0.0.1: every connection through a closed local port,
    // no name looked up by Firefox itself.
    {"network.proxy.type", "1"},
    {"network.proxy.http", "\"127.0.0.1\""},
    {"network.proxy.http_port", "9"},
    {"network.proxy.ssl", "\"127.0.0.1\""},
    {"network.proxy.ssl_port", "9"},
    {"network.proxy.socks", "\"127.0.0.1\""},
    {"network.proxy.socks_port", "9"},
    {"network.proxy.socks_remote_dns", "true"},
    {"network.proxy.no_proxies_on", "\"\""},
    {"network.trr.mode", "5"},
    {"network.dns.disablePrefetch", "true"},
    {"network.dns.native_https_query", "false"},
    {"network.dns.use_https_rr_as_altsvc", "false"},
    {"network.dns.echconfig.enabled", "false"},
    {"network.prefetch-next", "false"},
    {"network.predictor.enabled", "false"},
    {"network.http.speculative-parallel-limit", "0"},
    {"network.captive-portal-service.enabled", "false"},
    {"network.connectivity-service.enabled", "false"},
    {"dom.push.connection.enabled", "false"},
    {"geo.provider.network.url", "\"\""},
    {"browser.region.network.url", "\"\""},
    {"services.settings.server", "\"data:,#remote-settings-dummy/v1\""},
    {"security.OCSP.enabled", "0"},
    {"security.remote_settings.intermediates.enabled", "false"},
    {"security.remote_settings.crlite_filters.enabled", "false"},
    {"identity.fxaccounts.enabled", "false"},
    // No updates, experiments or telemetry.
    {"app.update.disabledForTesting", "true"},
    {"app.update.auto", "false"},
    {"app.normandy.enabled", "false"},
    {"app.normandy.api_url", "\"\""},
    {"app.shield.optoutstudies.enabled", "false"},
    {"extensions.update.enabled", "false"},
    {"extensions.getAddons.cache.enabled", "false"},
    {"extensions.systemAddon.update.enabled", "false"},
    {"media.gmp-manager.updateEnabled", "false"},
    {"browser.search.update", "false"},
    {"browser.safebrowsing.malware.enabled", "false"},
    {"browser.safebrowsing.phishing.enabled", "false"},
    {"browser.safebrowsing.downloads.enabled", "false"},
    {"browser.safebrowsing.blockedURIs.enabled", "false"},
    {"browser.safebrowsing.provider.mozilla.updateURL", "\"\""},
    {"datareporting.healthreport.uploadEnabled", "false"},
    {"datareporting.policy.dataSubmissionEnabled", "false"},
    {"datareporting.policy.dataSubmissionPolicyBypassNotification", "true"},
    {"toolkit.telemetry.enabled", "false"},
    {"toolkit.telemetry.unified", "false"},
    {"toolkit.telemetry.archive.enabled", "false"},
    {"toolkit.telemetry.server", "\"\""},
    {"toolkit.telemetry.shutdownPingSender.enabled", "false"},
    {"toolkit.telemetry.firstShutdownPing.enabled", "false"},
    {"toolkit.telemetry.newProfilePing.enabled", "false"},
    {"toolkit.telemetry.bhrPing.enabled", "false"},
    {"toolkit.telemetry.updatePing.enabled", "false"},
    {"telemetry.fog.test.localhost_port", "-1"},
    // No first-run pages, no questions, nothing restored.
    {"browser.shell.checkDefaultBrowser", "false"},
    {"browser.startup.homepage_override.mstone", "\"ignore\""},
    {"browser.startup.page", "0"},
    {"browser.startup.homepage", "\"about:blank\""},
    {"startup.homepage_welcome_url", "\"about:blank\""},
    {"startup.homepage_welcome_url.additional", "\"\""},
    {"browser.aboutwelcome.enabled", "false"},
    {"browser.newtabpage.enabled", "false"},
    {"browser.newtabpage.activity-stream.feeds.system.topstories", "false"},
    {"browser.newtabpage.activity-stream.showSponsoredTopSites", "false"},
    {"browser.topsites.contile.enabled", "false"},
    {"browser.urlbar.suggest.searches", "false"},
    {"browser.sessionstore.resume_from_crash", "false"},
    {"toolkit.startup.max_resumed_crashes", "-1"},
};

// A new profile in `folder` that imports `bookmark_file` at its first start.
void WriteProfile(const std::string& folder, const std::string& bookmark_file) {
  std::string prefs;
  // Puts `value` in as it stands, so a string value must bring its own quotes, while numbers and
  // booleans go bare: user_pref("network.proxy.type", 1);
  const auto add = [&prefs](const std::string& name, const std::string& value) {
    prefs += "user_pref(" + Quoted(name) + ", " + value + ");\n";
  };
  add("browser.places.importBookmarksHTML", "true");
  add("browser.bookmarks.file", Quoted(bookmark_file));
  for (const auto& [name, value] : kQuietPrefs) add(name, value);
  WriteFile(folder + "/user.js", prefs);
}

// ---------------------------------------------------------------------------
// Reading places.sqlite. Firefox holds it with an exclusive lock and keeps
// the newest writes in its write-ahead log, so it is read from a copy of
// both; a copy taken while Firefox writes may read short or fail, which the
// next poll mends.

struct Row {
  // Rows inside a folder carry this number as their parent, which is the key ReadRows groups them
  // by.
  std::int64_t id;
  int type;  // 1 link, 2 folder, 3 separator
  std::string title, url, guid;
  std::int64_t added;  // microseconds
};

// Copies the column at once, since SQLite's pointer does not outlive the next step or the
// finalize. NULL becomes "", as for the url of a folder.
std::string Text(sqlite3_stmt* statement, int column) {
  const unsigned char* text = sqlite3_column_text(statement, column);
  return text != nullptr ? reinterpret_cast<const char*>(text) : "";
}

// Must run before sqlite3_close, because the message belongs to the open connection. `db` is null
// only when SQLite could not allocate the connection.
Status Fail(sqlite3* db, const std::string& what) {
  return Status::Error(what + ": " + (db != nullptr ? sqlite3_errmsg(db) : "out of memory"));
}

// Every bookmark row, grouped by parent, each group in position order.
Status ReadRows(const std::string& database, std::map<std::int64_t, std::vector<Row>>* rows) {
  sqlite3* db = nullptr;
  int rc = sqlite3_open_v2(database.c_str(), &db, SQLITE_OPEN_READONLY, nullptr);
  if (rc != SQLITE_OK) {
    const Status failed = Fail(db, "open " + database);
    // A failed open usually leaves a handle that still has to be closed; closing null does
    // nothing.
    sqlite3_close(db);
    return failed;
  }
  sqlite3_busy_timeout(db, 1000);
  sqlite3_stmt* statement = nullptr;
  // The LEFT JOIN keeps rows without a matching place, such as folders and separators; an inner
  // join would drop them and the tree with them. Ordering by parent and then position lets the
  // loop simply append to each group.
  rc = sqlite3_prepare_v2(db,
                          "SELECT b.id, b.parent, b.type, b.title, p.url, b.guid, b.dateAdded "
                          "FROM moz_bookmarks b LEFT JOIN moz_places p ON p.id = b.fk "
                          "ORDER BY b.parent, b.position",
                          -1, &statement, nullptr);
  // Lets the loop start after a successful prepare. After a failed one the loop is skipped and the
  // error code stays in `rc` for the check below.
  if (rc == SQLITE_OK) rc = SQLITE_ROW;
  while (rc == SQLITE_ROW && (rc = sqlite3_step(statement)) == SQLITE_ROW) {
    (*rows)[sqlite3_column_int64(statement, 1)].push_back(
        {sqlite3_column_int64(statement, 0), sqlite3_column_int(statement, 2), Text(statement, 3),
         Text(statement, 4), Text(statement, 5), sqlite3_column_int64(statement, 6)});
  }
  // Only SQLITE_DONE means that all rows were read. Any other code is a failure, even if some rows
  // are already in `rows`, so callers must look at the status first.
  const Status status = rc == SQLITE_DONE ? Status() : Fail(db, "read " + database);
  // `statement` is still null if the prepare failed, which finalize accepts. It has to go before
  // the close, which refuses while statements are left.
  sqlite3_finalize(statement);
  sqlite3_close(db);
  return status;
}

// Rebuilds one folder's content from the flat rows, calling itself with the id of each subfolder.
// Position order carries over from the query.
std::vector<Bookmark> ChildrenOf(const std::map<std::int64_t, std::vector<Row>>& rows,
                                 std::int64_t parent) {
  std::vector<Bookmark> children;
  const auto found = rows.find(parent);
  // A folder without entries is nobody's parent and so has no group in the map.
  if (found == rows.end()) return children;
  for (const Row& row : found->second) {
    if (row.type == 2) {
      children.push_back(Bookmark::Folder(row.title, ChildrenOf(rows, row.id)));
    } else if (row.type == 1) {
      // Whole seconds, with the rest cut off: 1700000000123456 microseconds become 1700000000.
      children.push_back(Bookmark::Link(row.title, row.url, row.added / 1000000));
    } else {
      children.push_back({Bookmark::Kind::kSeparator, row.title, "", 0, {}});
    }
  }
  return children;
}

// The children of the root whose guid is `guid`.
std::vector<Bookmark> RootChildren(const std::map<std::int64_t, std::vector<Row>>& rows,
                                   const std::string& guid) {
  // The map is keyed by parent id, not guid, so every row is looked at until one matches. A root
  // that is not there gives the same empty list as a root without entries.
  for (const auto& [parent, group] : rows) {
    for (const Row& row : group) {
      if (row.guid == guid) return ChildrenOf(rows, row.id);
    }
  }
  return {};
}

// Reads the bookmarks of `profile` from a copy made in `copy_folder`.
Status ReadPlaces(const std::string& profile, const std::string& copy_folder,
                  FirefoxBookmarks* bookmarks) {
  namespace fs = std::filesystem;
  const std::string database = profile + "/places.sqlite";
  const std::string copy = copy_folder + "/places.sqlite";
  std::error_code error;
  // Expected in the first polls, before Firefox has created the database; the caller just tries
  // again.
  if (!fs::exists(database, error)) return Status::Error("no places.sqlite yet");
  // copy_file without options refuses to overwrite, so the last poll's copies must go first. This
  // also removes an old write-ahead log, which does not belong to the new copy.
  fs::remove_all(copy_folder, error);
  fs::create_directories(copy_folder, error);
  for (const char* end : {"", "-wal"}) {
    // The log may be absent, in which case the database file is read alone.
    if (!fs::exists(database + end, error)) continue;
    fs::copy_file(database + end, copy + end, error);
    if (error) return Status::Error("copy " + database + end + ": " + error.message());
  }
  std::map<std::int64_t, std::vector<Row>> rows;
  // SQLite finds the copied log by its name beside the copied database, so the writes it holds are
  // read too.
  const Status read = ReadRows(copy, &rows);
  if (!read.ok()) return read;
  *bookmarks = {RootChildren(rows, "menu________"), RootChildren(rows, "toolbar_____"),
                RootChildren(rows, "unfiled_____")};
  return Status();
}

// Appends to `text` instead of returning strings, so that one string grows through the whole
// recursion. Each level indents by two spaces: an entry at depth 2 starts after four.
void DescribeInto(const std::vector<Bookmark>& tree, int depth, std::string* text) {
  for (const Bookmark& entry : tree) {
    *text += std::string(2 * depth, ' ');
    switch (entry.kind) {
      case Bookmark::Kind::kFolder:
        *text += "folder \"" + entry.title + "\"\n";
        // The children follow their folder's own line, one level deeper.
        DescribeInto(entry.children, depth + 1, text);
        break;
      case Bookmark::Kind::kLink:
        *text += "link \"" + entry.title + "\" <" + entry.url + "> added " +
                 std::to_string(entry.added) + "\n";
        break;
      case Bookmark::Kind::kSeparator:
        *text += "separator\n";
        break;
    }
  }
}

}  // namespace

// Tries the folders of PATH in order and takes the first executable match, as a shell would. Empty
// entries, as in "/usr/bin::/bin", are skipped and do not stand for the current folder.
std::string FindFirefox() {
  const char* path = std::getenv("PATH");
  const std::string folders = path != nullptr ? path : "/usr/bin";
  std::istringstream list(folders);
  for (std::string folder; std::getline(list, folder, ':');) {
    const std::string candidate = folder + "/firefox-esr";
    if (!folder.empty() && ::access(candidate.c_str(), X_OK) == 0) return candidate;
  }
  return "";
}

Status ImportIntoFirefox(const std::string& firefox, const std::string& bookmark_file,
                         const std::string& scratch, std::chrono::seconds time_limit,
                         FirefoxBookmarks* imported) {
  // Everything the run needs lies below `scratch`: the profile, a home of its own, the log, and
  // the copies made by ReadPlaces.
  const std::string profile = scratch + "/profile", home = scratch + "/home";
  const std::string log = scratch + "/firefox.log";
  MakeFolder(profile);
  MakeFolder(home);
  WriteProfile(profile, bookmark_file);
  // MOZ_REMOTE_SETTINGS_DEVTOOLS lets the profile's settings server (none)
  // stand, so that remote settings stay off the network.
  ProgramRun run;
  // --no-remote keeps this start from being handed to a Firefox that is already running, which
  // would not use the new profile.
  run.command = {firefox, "--headless", "--no-remote", "--profile", profile, "about:blank"};
  // These point the home, configuration, cache and data folders into `scratch`, so that the run
  // does not mix with the files of the user who started the test.
  run.environment = {{"HOME", home},
                     {"XDG_CONFIG_HOME", home + "/.config"},
                     {"XDG_CACHE_HOME", home + "/.cache"},
                     {"XDG_DATA_HOME", home + "/.local/share"},
                     {"MOZ_CRASHREPORTER_DISABLE", "1"},
                     {"MOZ_REMOTE_SETTINGS_DEVTOOLS", "1"}};
  run.output_file = log;
  run.time_limit = time_limit;
  RunningProgram firefox_run(run);
  // Measured on the steady clock, so a change of the system time neither shortens nor lengthens
  // the wait.
  const auto deadline = Clock::now() + time_limit;
  // The latest successful read, empty until there is one. That is why an import needs at least two
  // polls, about half a second, before it is accepted.
  std::optional<FirefoxBookmarks> previous;
  std::string last_problem = "nothing imported";
  while (Clock::now() < deadline) {
    std::this_thread::sleep_for(kPollInterval);
    // Looked at before the database, so an exit is reported as an error even if the import had
    // already been written.
    if (firefox_run.Ended()) {
      const ProgramResult ended = firefox_run.Finish();
      return Status::Error(
          "Firefox ended early (" +
          (ended.ending.empty() ? "status " + std::to_string(ended.exit_code) : ended.ending) +
          "):\n" + ReadFile(log));
    }
    FirefoxBookmarks now;
    const Status read = ReadPlaces(profile, scratch + "/places-copy", &now);
    if (!read.ok()) {
      // A failed read leaves `previous` alone, so the reads before and after it can still be
      // compared.
      last_problem = read.reason();
      continue;
    }
    // Two equal but empty reads prove nothing: the database can exist before the import has begun.
    const bool holds_any = !now.menu.empty() || !now.toolbar.empty() || !now.unfiled.empty();
    if (holds_any && previous && *previous == now) {
      // Firefox is stopped before the result is handed over, so no caller has to end it; the
      // timeout path below does the same.
      firefox_run.Stop();
      *imported = std::move(now);
      return Status();
    }
    previous = std::move(now);
  }
  firefox_run.Stop();
  // Includes the reason of the last failed read, or "nothing imported" if no read failed. The log
  // is read after the stop, so it can also hold what Firefox wrote while ending.
  return Status::Error("no import within " + std::to_string(time_limit.count()) + " s (" +
                       last_problem + "); Firefox's output:\n" + ReadFile(log));
}

std::string Describe(const std::vector<Bookmark>& tree) {
  std::string text;
  DescribeInto(tree, 0, &text);
  return text;
}

}  // namespace linkloom::testing
