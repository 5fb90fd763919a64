#pragma once

// Reads shortcut files on a few reader threads, ahead of a scan that takes
// what they found one file at a time, in the order the files were added.
// The readers read many files at once where the file system can, parse each
// file, and fall back to the ordinary reading for a file they could not take
// whole, so that every result is the one ReadShortcutFile would give.

#include <condition_variable>
#include <cstddef>
#include <deque>
#include <exception>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "platform/file_system.h"
#include "read/shortcut.h"
#include "read/shortcut_kinds.h"

namespace linkloom {

// Reading that a later step needs and that the readers do besides, on
// their own threads with their own batch reader, while the walk goes on
// rather than after it. For each share of shortcuts a reader has read, it
// calls Note with what they hold before it hands them to the scan, then
// Read once it has: what Read does keeps no shortcut from the scan. Both
// are called from several threads at once and must be safe so; what they
// throw ends the scan, as a failure of the readers' own reading does.
class ReadAlong {
 public:
  virtual ~ReadAlong() = default;
  // Quick: what is to be read for `texts`.
  virtual void Note(const std::vector<ShortcutText>& texts) = 0;
  // Reads what was noted, or leaves it to another reader at it.
  virtual void Read(FileBatchReader& batch) = 0;
};

class ReadAhead {
 public:
  // One shortcut file of a folder.
  struct File {
    std::string name;
    ShortcutKind kind;
  };
  // A file taken: valid until the next Take.
  struct Taken {
    const File& file;
    ShortcutText text;
  };

  // `readers` threads, each keeping up to `in_flight` reads under way;
  // `along`, when set, is given what each share of files held.
  ReadAhead(FileSystem& fs, unsigned readers, unsigned in_flight, ReadAlong* along = nullptr);
  ~ReadAhead();
  ReadAhead(const ReadAhead&) = delete;
  ReadAhead& operator=(const ReadAhead&) = delete;

  // Has `files` of `folder`, open at `folder_path`, read after those added
  // before. The readers keep the folder open until they are done with it.
  void Add(std::shared_ptr<const WalkFolder> folder, const std::string& folder_path,
           std::vector<File> files);
  // The files added and not yet taken.
  std::size_t waiting() const { return waiting_; }
  // Whether the next file to take has been read (one must be waiting).
  bool NextIsRead();
  // The next file and what it holds, waiting for it when a reader is still
  // on it. Rethrows what a reader's reading threw.
  Taken Take();

 private:
  // A share of one folder's files that one reader reads at a time, in one
  // batch: as many as it keeps in flight.
  struct Chunk {
    std::shared_ptr<const WalkFolder> folder;
    std::shared_ptr<const std::string> folder_path;
    std::vector<File> files;
    std::vector<ShortcutText> results;  // written by its reader, read once it is done
    bool done = false;                  // guarded by mutex_
  };

  // Lets the first chunk go once every file of it was taken.
  void DropTaken();
  void Read();
  void ReadChunk(Chunk& chunk, FileBatchReader& batch, std::string& path);

  FileSystem& fs_;
  const unsigned in_flight_;
  ReadAlong* const along_;

  // The scan's side: the chunks in order, the first being taken.
  std::deque<Chunk> chunks_;
  std::size_t next_ = 0;  // the next file of the first chunk
  std::size_t waiting_ = 0;

  std::mutex mutex_;  // guards what follows, and each chunk's `done`
  std::condition_variable work_, done_;
  std::deque<Chunk*> queue_;  // chunks for the readers, earliest first
  std::exception_ptr failure_;
  bool stopping_ = false;

  std::vector<std::thread> readers_;
};

}  // namespace linkloom
