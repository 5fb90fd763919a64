#include "platform/text_lines.h"

#include <algorithm>
#include <bit>
#include <cstdint>
#include <cstring>
#include <optional>
#include <string_view>
#include <utility>

#include "platform/encoding.h"

namespace linkloom {

namespace {

// The first CR or LF in [p, end), or end. Runs of other bytes, the usual
// case, are passed over eight bytes at a time.
const char* FindLineEnd(const char* p, const char* end) {
  constexpr std::uint64_t kOnes = 0x0101010101010101, kHighs = 0x8080808080808080;
  for (; end - p >= 8; p += 8) {
    std::uint64_t word;
    std::memcpy(&word, p, sizeof word);
    const std::uint64_t cr = word ^ (kOnes * '\r'), lf = word ^ (kOnes * '\n');
    // (x - kOnes) & ~x & kHighs marks the zero bytes of x: the lowest mark
    // is exact, those above it may not be.
    const std::uint64_t marks = ((cr - kOnes) & ~cr & kHighs) | ((lf - kOnes) & ~lf & kHighs);
    if (marks == 0) continue;
    if constexpr (std::endian::native == std::endian::little) {
      return p + std::countr_zero(marks) / 8;
    }
    break;
  }
  while (p < end && *p != '\r' && *p != '\n') ++p;
  return p;
}

// The bytes of a file as text: a file that starts with a UTF-16 byte-order
// mark is decoded to UTF-8, and a UTF-8 byte-order mark at the start is
// dropped; any other file is passed on as it is. The bytes come from an
// open file or from memory, where a file was read whole already.
class TextBytes {
 public:
  // `size`: the file's size when it was opened.
  TextBytes(FileBytesSource* source, std::size_t size) : source_(source), size_(size) {}
  explicit TextBytes(std::string_view bytes) : memory_(bytes) {}

  // Up to `capacity` bytes into `to` (the first call needs room for three):
  // their count, 0 at the end of the file, or -1 at an error (see error()).
  std::ptrdiff_t Read(char* to, std::size_t capacity) {
    if (!started_) return Start(to, capacity);
    if (utf16_) return ReadDecoded(to, capacity);
    return ReadRaw(to, capacity);
  }

  // The system's reason for the error a read met.
  const Status& error() const { return error_; }

 private:
  std::ptrdiff_t ReadRaw(char* to, std::size_t capacity) {
    if (source_ == nullptr) {
      const std::size_t n = std::min(capacity, memory_.size());
      std::memcpy(to, memory_.data(), n);
      memory_.remove_prefix(n);
      return static_cast<std::ptrdiff_t>(n);
    }
    // A read that stops short at the size the file had when opened has
    // reached its end: the read that would say so is spared.
    if (at_end_) return 0;
    const std::ptrdiff_t n = source_->ReadSome(to, capacity, &error_);
    if (n > 0) {
      raw_read_ += static_cast<std::size_t>(n);
      at_end_ = static_cast<std::size_t>(n) < capacity && raw_read_ == size_;
    }
    return n;
  }

  // The first read, which looks for a byte-order mark. A short read is read
  // on until there are bytes enough to tell.
  std::ptrdiff_t Start(char* to, std::size_t capacity) {
    started_ = true;
    std::size_t have = 0;
    while (have < 3) {
      const std::ptrdiff_t n = ReadRaw(to + have, capacity - have);
      if (n < 0) return -1;
      if (n == 0) break;
      have += static_cast<std::size_t>(n);
    }
    const std::string_view head(to, have);
    if (head.starts_with("\xFF\xFE") || head.starts_with("\xFE\xFF")) {
      utf16_.emplace(head[0] == '\xFE');
      raw_.assign(head.substr(2));
      return ReadDecoded(to, capacity);
    }
    if (!head.starts_with("\xEF\xBB\xBF")) return static_cast<std::ptrdiff_t>(have);
    std::memmove(to, to + 3, have - 3);
    if (have == 3) return Read(to, capacity);
    return static_cast<std::ptrdiff_t>(have - 3);
  }

  std::ptrdiff_t ReadDecoded(char* to, std::size_t capacity) {
    for (;;) {
      if (decoded_at_ < decoded_.size()) {
        const std::size_t n = std::min(capacity, decoded_.size() - decoded_at_);
        std::memcpy(to, decoded_.data() + decoded_at_, n);
        decoded_at_ += n;
        return static_cast<std::ptrdiff_t>(n);
      }
      decoded_.clear();
      decoded_at_ = 0;
      if (raw_ended_) return 0;
      if (raw_.empty()) {
        raw_.resize(kRawChunk);
        const std::ptrdiff_t n = ReadRaw(raw_.data(), raw_.size());
        if (n < 0) return -1;
        raw_.resize(static_cast<std::size_t>(n));
        if (n == 0) {
          raw_ended_ = true;
          utf16_->Finish(decoded_);
          continue;
        }
      }
      utf16_->Decode(raw_, decoded_);
      raw_.clear();
    }
  }

  static constexpr std::size_t kRawChunk = 64 * 1024;
  FileBytesSource* source_ = nullptr;
  std::size_t size_ = 0;
  std::size_t raw_read_ = 0;  // the bytes read from the file so far
  bool at_end_ = false;
  std::string_view memory_;  // what is left to pass on, without a file
  bool started_ = false;
  std::optional<Utf16Decoder> utf16_;  // for a UTF-16 file
  std::string raw_;                    // its bytes read but not yet decoded
  std::string decoded_;                // its text decoded but not yet passed on
  std::size_t decoded_at_ = 0;
  bool raw_ended_ = false;
  Status error_;
};

// `line` without its NUL characters, taken out in place.
std::string_view WithoutNuls(char* line, std::size_t size) {
  char* const nul = static_cast<char*>(std::memchr(line, '\0', size));
  if (nul == nullptr) return std::string_view(line, size);
  return std::string_view(line,
                          static_cast<std::size_t>(std::remove(nul, line + size, '\0') - line));
}

// Splits the text of a file into lines, holding no more than the longest
// line (rounded up to the buffer's growth step, which stops at the file's
// size) at a time.
class LineSplitter {
 public:
  LineSplitter(TextBytes bytes, std::string& buffer, std::size_t file_size)
      : bytes_(std::move(bytes)), buffer_(buffer), file_size_(file_size) {
    constexpr std::size_t kChunk = 64 * 1024;
    if (buffer_.size() < kChunk) buffer_.resize(kChunk);
  }

  // The next line, or false at the end of the file or at a read error.
  bool Next(std::string_view* line) {
    for (;;) {
      char* data = buffer_.data();
      const std::size_t i = FindLineEnd(data + scan_, data + end_) - data;
      if (i < end_) {
        const bool crlf_undecided = data[i] == '\r' && i + 1 == end_ && !eof_;
        if (!crlf_undecided) {
          *line = WithoutNuls(data + begin_, i - begin_);
          const bool crlf = data[i] == '\r' && i + 1 < end_ && data[i + 1] == '\n';
          begin_ = scan_ = i + (crlf ? 2 : 1);
          return true;
        }
      }
      scan_ = i;
      if (eof_) {
        if (begin_ == end_) return false;
        *line = WithoutNuls(data + begin_, end_ - begin_);
        begin_ = scan_ = end_;
        return true;
      }
      Fill();
    }
  }

  const Status& status() const { return status_; }

 private:
  // Reads more bytes after those not yet passed on; makes room first.
  void Fill() {
    if (begin_ > 0) {
      std::memmove(buffer_.data(), buffer_.data() + begin_, end_ - begin_);
      end_ -= begin_;
      scan_ -= begin_;
      begin_ = 0;
    }
    if (end_ == buffer_.size()) {
      // Room for the whole file and the read that finds its end is enough.
      std::size_t grown = buffer_.size() * 2;
      if (buffer_.size() <= file_size_ && file_size_ < grown) grown = file_size_ + 1;
      buffer_.resize(grown);
    }
    const std::ptrdiff_t n = bytes_.Read(buffer_.data() + end_, buffer_.size() - end_);
    if (n > 0) {
      end_ += static_cast<std::size_t>(n);
      return;
    }
    if (n < 0) {
      status_ = bytes_.error();
      end_ = begin_;  // a line cut short by the error is not passed on
    }
    eof_ = true;
  }

  TextBytes bytes_;
  std::string& buffer_;
  std::size_t file_size_;  // when reading began
  std::size_t begin_ = 0, scan_ = 0, end_ = 0;
  bool eof_ = false;
  Status status_;
};

// Each thread's buffer for the lines of one file, kept from file to file
// as long as no file needed more than kKeptCapacity. Initial-exec, also in
// the check module the program loads: the 40 bytes then sit in the static
// thread storage the C library keeps for loaded modules, reached without a
// __tls_get_addr call, and never in dynamic thread storage, which the leak
// checker of the sanitizer builds (GCC 12's, with glibc 2.36) misreads and
// crashes on at exit.
thread_local std::string line_buffer __attribute__((tls_model("initial-exec")));
constexpr std::size_t kKeptCapacity = 1024 * 1024;

Status PassLines(LineSplitter& lines, const LineHandler& on_line) {
  std::string_view line;
  while (lines.Next(&line)) on_line(line);
  Status status = lines.status();
  if (line_buffer.size() > kKeptCapacity) std::string().swap(line_buffer);
  return status;
}

}  // namespace

void ReadLinesOf(std::string_view bytes, const LineHandler& on_line) {
  LineSplitter lines(TextBytes(bytes), line_buffer, bytes.size());
  (void)PassLines(lines, on_line);  // memory cannot fail to be read
}

Status ReadLinesFrom(FileBytesSource& source, std::size_t size, const LineHandler& on_line) {
  LineSplitter lines(TextBytes(&source, size), line_buffer, size);
  return PassLines(lines, on_line);
}

}  // namespace linkloom
