/*
 * Cuts a folder's files into chunks of at most in_flight_ files, which reader threads fill while
 * the scan's thread takes the results in the order of Add. The scan's side alone uses chunks_,
 * next_ and waiting_; the readers get pointers to chunks through queue_, and these stay good
 * because adding at a deque's back and removing its front leave the other elements in place.
 * Setting done under mutex_ hands a chunk's results from its reader to the scan.
 */
#include "walk/read_ahead.h"

#include <algorithm>

#include "read/webloc.h"

namespace linkloom {
namespace {

// The most bytes a file read ahead may have; a larger one, rare among
// shortcuts, is read the ordinary way, a piece at a time.
constexpr std::size_t kMostAheadBytes = 64 * 1024;

std::size_t MostBytes(ShortcutKind kind) {
  return kind == ShortcutKind::kWebloc ? std::min(kMostAheadBytes, kMostWeblocBytes)
                                       : kMostAheadBytes;
}

}  // namespace

ReadAhead::ReadAhead(FileSystem& fs, unsigned readers, unsigned in_flight, ReadAlong* along)
    : fs_(fs), in_flight_(std::max(in_flight, 1u)), along_(along) {
  readers = std::max(readers, 1u);
  readers_.reserve(readers);
  for (unsigned i = 0; i < readers; ++i) readers_.emplace_back([this] { Read(); });
}

// Chunks not yet begun are dropped, but a reader in the middle of one finishes it before it sees
// stopping_, so the joins may wait for reads under way.
ReadAhead::~ReadAhead() {
  {
    const std::lock_guard lock(mutex_);
    stopping_ = true;
    queue_.clear();
  }
  work_.notify_all();
  for (std::thread& reader : readers_) reader.join();
}

void ReadAhead::Add(std::shared_ptr<const WalkFolder> folder, const std::string& folder_path,
                    std::vector<File> files) {
  if (files.empty()) return;
  const auto path = std::make_shared<const std::string>(folder_path);
  const std::size_t first_new = chunks_.size();
  // A chunk is what a reader keeps in flight: one batch, whose reads that
  // wait for the device all wait at once.
  for (std::size_t first = 0; first < files.size(); first += in_flight_) {
    Chunk& chunk = chunks_.emplace_back();
    chunk.folder = folder;
    chunk.folder_path = path;
    // With in_flight_ at 32, 70 files make chunks of 32, 32 and 6.
    const std::size_t end = std::min<std::size_t>(first + in_flight_, files.size());
    chunk.files.assign(std::make_move_iterator(files.begin() + first),
                       std::make_move_iterator(files.begin() + end));
    chunk.results.resize(chunk.files.size());
  }
  waiting_ += files.size();
  {
    // Queued once they are filled, since a reader may start on a chunk as soon as the lock is
    // released.
    const std::lock_guard lock(mutex_);
    for (std::size_t i = first_new; i < chunks_.size(); ++i) queue_.push_back(&chunks_[i]);
  }
  work_.notify_all();
}

void ReadAhead::DropTaken() {
  // A used-up chunk goes at the next call, not with its last file, because Take has handed out a
  // reference into its files. There must be a chunk here.
  if (next_ == chunks_.front().files.size()) {
    chunks_.pop_front();
    next_ = 0;
  }
}

bool ReadAhead::NextIsRead() {
  DropTaken();
  // The Take of this chunk's first file has already waited for all of it.
  if (next_ > 0) return true;
  const std::lock_guard lock(mutex_);
  // A failure counts as read, so that the caller goes on to Take, which rethrows it.
  return chunks_.front().done || failure_ != nullptr;
}

ReadAhead::Taken ReadAhead::Take() {
  DropTaken();
  Chunk& chunk = chunks_.front();
  if (next_ == 0) {
    std::unique_lock lock(mutex_);
    done_.wait(lock, [&] { return chunk.done || failure_ != nullptr; });
    if (failure_ != nullptr) std::rethrow_exception(failure_);
  }
  --waiting_;
  const std::size_t i = next_++;
  return {chunk.files[i], std::move(chunk.results[i])};
}

// A reader thread: reads chunks until the scan ends.
void ReadAhead::Read() {
  std::unique_ptr<FileBatchReader> batch = fs_.NewBatchReader(in_flight_);
  std::string path;  // one buffer for every file's path
  std::unique_lock lock(mutex_);
  for (;;) {
    work_.wait(lock, [&] { return stopping_ || !queue_.empty(); });
    if (stopping_) return;
    Chunk& chunk = *queue_.front();
    queue_.pop_front();
    lock.unlock();
    std::exception_ptr failure;
    try {
      ReadChunk(chunk, *batch, path);
    } catch (...) {
      failure = std::current_exception();
    }
    lock.lock();
    chunk.done = true;
    if (failure != nullptr && failure_ == nullptr) failure_ = failure;
    done_.notify_one();
    // The lock is still held at this continue, as the wait at the top of the loop needs.
    if (along_ == nullptr || failure != nullptr) continue;
    lock.unlock();
    try {
      along_->Read(*batch);
    } catch (...) {
      failure = std::current_exception();
    }
    lock.lock();
    if (failure != nullptr && failure_ == nullptr) failure_ = failure;
  }
}

void ReadAhead::ReadChunk(Chunk& chunk, FileBatchReader& batch, std::string& path) {
  std::vector<BatchFile> files(chunk.files.size());
  for (std::size_t i = 0; i < files.size(); ++i) {
    // Points into chunk.files, which must stay unchanged until the batch has been read.
    files[i].name = chunk.files[i].name.c_str();
    files[i].most_bytes = MostBytes(chunk.files[i].kind);
  }
  batch.Read(*chunk.folder, files);
  for (std::size_t i = 0; i < files.size(); ++i) {
    const ShortcutKind kind = chunk.files[i].kind;
    if (files[i].read) {
      chunk.results[i] = ShortcutFromBytes(kind, files[i].bytes, files[i].modified);
      continue;
    }
    path.assign(*chunk.folder_path);
    EndWithSeparator(path);
    path += chunk.files[i].name;
    chunk.results[i] = ReadShortcutFile(fs_, kind, path, *chunk.folder);
  }
  // Must come before done is set, since the scan then moves the texts out of results.
  if (along_ != nullptr) along_->Note(chunk.results);
}

}  // namespace linkloom
