/*
 * Sorts rows by a caller's comparison, in memory while they fit the budget and through sorted runs
 * in a temporary file once they do not. Rows are added first, then Finish is called once, and only
 * then does Next hand out payloads. Without runs, Next replays the held rows through a sorted list
 * of indexes; with runs, it takes the top of a heap of readers, one for each run. Each row on disk
 * is a four-byte length, the encoded key and the payload, and the key is decoded again to be
 * compared. The first error is kept, and from then on adding, finishing and reading all return
 * false.
 */
#include "platform/data/sorted_rows.h"

#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <filesystem>
#include <numeric>
#include <system_error>
#include <utility>

namespace tv::data {

namespace {

constexpr std::size_t kSortFanIn = 16;              // runs merged at once
constexpr std::size_t kSortReadBuffer = 32 << 10;   // per run being merged
constexpr std::size_t kSortWriteBuffer = 64 << 10;  // the run being written
constexpr std::size_t kSortAllocation = 16;         // what the allocator adds to a block

enum SortTag : char { kSortLong, kSortReal, kSortDecimal, kSortString };

// Seven bits a byte, lowest first, the high bit set on all but the last: 300 becomes AC 02.
void SortPutVarint(std::uint64_t v, std::string& out) {
  while (v >= 0x80) {
    out.push_back(static_cast<char>((v & 0x7f) | 0x80));
    v >>= 7;
  }
  out.push_back(static_cast<char>(v));
}

bool SortGetVarint(std::string_view& in, std::uint64_t& v) {
  v = 0;
  // Stops after ten bytes, the most a 64-bit number takes, so the shift stays below 64. Input that
  // runs out first, or a tenth byte that still has its high bit set, gives false.
  for (int shift = 0; shift < 64 && !in.empty(); shift += 7) {
    const auto b = static_cast<unsigned char>(in.front());
    in.remove_prefix(1);
    v |= static_cast<std::uint64_t>(b & 0x7f) << shift;
    if (!(b & 0x80)) return true;
  }
  return false;
}

// Folds the sign into the lowest bit so that small negative numbers stay short as varints: 0, -1,
// 1, -2 become 0, 1, 2, 3. Without it -1 would take ten bytes.
std::uint64_t SortZigzag(std::int64_t v) {
  return (static_cast<std::uint64_t>(v) << 1) ^ static_cast<std::uint64_t>(v >> 63);
}
std::int64_t SortUnzigzag(std::uint64_t v) {
  return static_cast<std::int64_t>(v >> 1) ^ -static_cast<std::int64_t>(v & 1);
}

// Copies the object's bytes in the machine's own order, so a real comes back bit for bit. Reader
// and writer must agree on the type's size.
template <typename T>
void SortPutRaw(const T& v, std::string& out) {
  char bytes[sizeof(T)];
  std::memcpy(bytes, &v, sizeof(T));
  out.append(bytes, sizeof(T));
}

template <typename T>
bool SortGetRaw(std::string_view& in, T& v) {
  if (in.size() < sizeof(T)) return false;
  std::memcpy(&v, in.data(), sizeof(T));
  in.remove_prefix(sizeof(T));
  return true;
}

std::string SortCause(int err) { return std::error_code(err, std::generic_category()).message(); }

}  // namespace

void EncodeValues(const std::vector<Value>& values, std::string& out) {
  SortPutVarint(values.size(), out);
  for (const auto& v : values) {
    switch (v.type()) {
      case Value::Type::Long:
        out.push_back(kSortLong);
        SortPutVarint(SortZigzag(v.ToLong()), out);
        break;
      case Value::Type::Real:
        out.push_back(kSortReal);
        SortPutRaw(v.ToReal(), out);
        break;
      case Value::Type::Decimal: {
        const Decimal d = v.ToDecimal();
        out.push_back(kSortDecimal);
        // DecodeValues reads the mantissa as an __int128, so what Mantissa() returns must have
        // that size, or everything after it would be read out of step.
        SortPutRaw(d.Mantissa(), out);
        SortPutVarint(SortZigzag(d.Places()), out);
        break;
      }
      case Value::Type::String:
        out.push_back(kSortString);
        SortPutVarint(v.Str().size(), out);
        out += v.Str();
        break;
    }
  }
}

bool DecodeValues(std::string_view& in, std::vector<Value>& out) {
  out.clear();
  std::uint64_t count = 0;
  // Each value takes at least its tag byte, so a count above the bytes left cannot be right. The
  // check comes before reserve, which would otherwise try to allocate whatever a damaged count
  // asks for.
  if (!SortGetVarint(in, count) || count > in.size()) return false;
  out.reserve(count);
  for (std::uint64_t i = 0; i < count; ++i) {
    if (in.empty()) return false;
    const char tag = in.front();
    in.remove_prefix(1);
    std::uint64_t u = 0;
    switch (tag) {
      case kSortLong:
        if (!SortGetVarint(in, u)) return false;
        out.emplace_back(SortUnzigzag(u));
        break;
      case kSortReal: {
        double d = 0;
        if (!SortGetRaw(in, d)) return false;
        out.emplace_back(d);
        break;
      }
      case kSortDecimal: {
        __int128 mant = 0;
        if (!SortGetRaw(in, mant) || !SortGetVarint(in, u)) return false;
        out.emplace_back(Decimal::FromMantissa(mant, static_cast<int>(SortUnzigzag(u))));
        break;
      }
      case kSortString:
        if (!SortGetVarint(in, u) || u > in.size()) return false;
        // The length was checked against the bytes left, so the text is taken whole; it may hold
        // zero bytes.
        out.emplace_back(std::string(in.substr(0, u)));
        in.remove_prefix(u);
        break;
      default:
        return false;
    }
  }
  return true;
}

// The temporary file the runs go to, appended through a buffer.
class SortedRows::Spill {
 public:
  ~Spill() {
    if (fd_ >= 0) ::close(fd_);
  }
  bool Open(std::string& why) {
    std::error_code ec;
    const auto dir = std::filesystem::temp_directory_path(ec);
    if (ec) {
      why = "no temporary folder: " + ec.message();
      return false;
    }
    std::string name = (dir / "tolvan-sort-XXXXXX").string();
    // mkostemp replaces the X's in name itself, so name then holds the real path that unlink
    // needs. The open descriptor keeps the file usable after its name is gone.
    fd_ = ::mkostemp(name.data(), O_CLOEXEC);
    if (fd_ < 0) {
      why = "cannot make a temporary file in " + dir.string() + ": " + SortCause(errno);
      return false;
    }
    ::unlink(name.c_str());
    buffer_.reserve(kSortWriteBuffer);
    return true;
  }
  int fd() const { return fd_; }
  // Bytes written so far, the buffered ones too.
  std::int64_t Size() const { return written_ + static_cast<std::int64_t>(buffer_.size()); }
  bool Write(std::string_view bytes, std::string& why) {
    // The bytes are buffered first and flushed once the buffer reaches its limit, so a row larger
    // than the buffer needs no special path.
    buffer_.append(bytes);
    return buffer_.size() < kSortWriteBuffer || Flush(why);
  }
  bool Flush(std::string& why) {
    std::size_t done = 0;
    while (done < buffer_.size()) {
      // Writes at written_, which moves on with each partial write, so the loop resumes where the
      // last one stopped. The descriptor's own position plays no part, and the readers' pread
      // calls cannot disturb it.
      const ssize_t n = ::pwrite(fd_, buffer_.data() + done, buffer_.size() - done, written_);
      if (n < 0 && errno == EINTR) continue;
      if (n <= 0) {
        why = "cannot write the temporary file: " + SortCause(n < 0 ? errno : ENOSPC);
        return false;
      }
      done += static_cast<std::size_t>(n);
      written_ += n;
    }
    buffer_.clear();
    return true;
  }

 private:
  int fd_ = -1;
  std::int64_t written_ = 0;
  std::string buffer_;
};

// One run read back a row at a time: each row is its length (four bytes),
// its key's values and its payload.
class SortedRows::Reader {
 public:
  Reader(int fd, Run run) : fd_(fd), pos_(run.offset), end_(run.offset + run.bytes) {}

  // The run's next row into `record` and `key`: false at the run's end, or
  // on a failure (with `why` said).
  bool Load(std::string& why) {
    std::uint32_t length = 0;
    // The run ends cleanly only here, between rows, with `why` left empty. Callers tell the end
    // from a failure by that text, so they must pass it in empty.
    if (at_ == buffer_.size() && pos_ == end_) return false;
    if (!Take(reinterpret_cast<char*>(&length), sizeof length, why)) return false;
    record.resize(length);
    if (!Take(record.data(), length, why)) return false;
    std::string_view rest = record;
    if (!DecodeValues(rest, key)) {
      why = "the temporary file reads back other than written";
      return false;
    }
    // DecodeValues has taken the key off the front of `rest`, so what remains is the payload. A
    // key of the single Long 5 takes three bytes (count, tag, number), and payload_at is 3.
    payload_at = record.size() - rest.size();
    return true;
  }

  std::string record;
  std::vector<Value> key;
  std::size_t payload_at = 0;

 private:
  bool Take(char* out, std::size_t n, std::string& why) {
    while (n > 0) {
      if (at_ == buffer_.size()) {
        // A read stops at the run's end, since the next run's bytes follow directly in the same
        // file. A row may span several fills; the outer loop goes on until n bytes are copied.
        const auto want = static_cast<std::size_t>(std::min<std::int64_t>(kSortReadBuffer, end_ - pos_));
        buffer_.resize(want);
        at_ = 0;
        std::size_t got = 0;
        while (got < want) {
          const ssize_t r = ::pread(fd_, buffer_.data() + got, want - got, pos_);
          if (r < 0 && errno == EINTR) continue;
          if (r <= 0) {
            why = "cannot read the temporary file: " +
                  (r < 0 ? SortCause(errno) : std::string("it ends early"));
            return false;
          }
          got += static_cast<std::size_t>(r);
          pos_ += r;
        }
        if (want == 0) {
          why = "the temporary file ends within a row";
          return false;
        }
      }
      const std::size_t k = std::min(n, buffer_.size() - at_);
      std::memcpy(out, buffer_.data() + at_, k);
      at_ += k;
      out += k;
      n -= k;
    }
    return true;
  }

  int fd_;
  std::int64_t pos_, end_;
  std::string buffer_;
  std::size_t at_ = 0;
};

// Runs merged: the reader holding the smallest row is on top, an earlier
// run's row before a later run's equal one.
class SortedRows::Merge {
 public:
  Merge(const Compare& compare) : compare_(compare) {}

  bool Start(int fd, const Run* runs, std::size_t count, std::string& why) {
    readers_.clear();
    heap_.clear();
    for (std::size_t i = 0; i < count; ++i) {
      readers_.push_back(std::make_unique<Reader>(fd, runs[i]));
      // A run without rows gets no place in the heap, but its reader stays in the list, so that
      // heap entries remain valid as run numbers.
      if (readers_.back()->Load(why))
        heap_.push_back(static_cast<int>(i));
      else if (!why.empty())
        return false;
    }
    std::make_heap(heap_.begin(), heap_.end(), Later{this});
    return true;
  }
  // The reader with the smallest row; null when every run is done.
  Reader* Top() const {
    return heap_.empty() ? nullptr : readers_[static_cast<std::size_t>(heap_.front())].get();
  }
  // Past the top row.
  bool Advance(std::string& why) {
    // The top is moved to the back before its reader loads the next row. The heap compares the
    // readers' current keys, so loading while the entry was still inside would break its order.
    std::pop_heap(heap_.begin(), heap_.end(), Later{this});
    if (readers_[static_cast<std::size_t>(heap_.back())]->Load(why)) {
      std::push_heap(heap_.begin(), heap_.end(), Later{this});
      return true;
    }
    heap_.pop_back();
    return why.empty();
  }

 private:
  // Whether run a's row comes after run b's: the heap's top comes first.
  struct Later {
    const Merge* m;
    bool operator()(int a, int b) const {
      const int c = m->compare_(m->readers_[static_cast<std::size_t>(a)]->key,
                                m->readers_[static_cast<std::size_t>(b)]->key);
      // Equal keys go by run number. Earlier runs hold earlier rows, so this keeps the whole sort
      // stable.
      return c != 0 ? c > 0 : a > b;
    }
  };
  // Held by reference, so the comparison must outlive the merge.
  const Compare& compare_;
  std::vector<std::unique_ptr<Reader>> readers_;
  std::vector<int> heap_;
};

SortedRows::SortedRows(Compare compare, std::size_t budget) : compare_(std::move(compare)), budget_(budget) {}

// Defined here, where Spill and Merge are complete types, as the unique_ptr members need for
// deleting them.
SortedRows::~SortedRows() = default;

bool SortedRows::Fail(std::string why) {
  if (error_.empty()) error_ = std::move(why);
  return false;
}

bool SortedRows::Add(std::vector<Value> key, std::string_view payload) {
  if (!error_.empty()) return false;
  Held h{std::move(key), std::string(payload)};
  // Estimates the memory the row takes: the struct, its share of the sort's indexes, the key's
  // array, and a block for each text too long to sit inside its string object. Capacity counts
  // rather than size, as that is what was allocated.
  std::size_t bytes =
      sizeof(Held) + 3 * sizeof(std::uint32_t) + h.key.capacity() * sizeof(Value) + kSortAllocation;
  for (const auto& v : h.key)
    if (v.IsString() && v.Str().capacity() > 15) bytes += v.Str().capacity() + 1 + kSortAllocation;
  if (h.payload.capacity() > 15) bytes += h.payload.capacity() + 1 + kSortAllocation;
  held_.push_back(std::move(h));
  held_bytes_ += bytes;
  ++rows_;
  // Checked after the row is stored, so the held rows can pass the budget by one row before they
  // are written out.
  return held_bytes_ <= budget_ || WriteRun();
}

void SortedRows::SortHeld() {
  // Sorts indexes and leaves the rows in place: keys 30, 10, 20 give the order 1, 2, 0.
  order_.resize(held_.size());
  std::iota(order_.begin(), order_.end(), 0u);
  // Stable: rows the keys do not tell apart stay in the order they came.
  std::stable_sort(order_.begin(), order_.end(), [this](std::uint32_t a, std::uint32_t b) {
    return compare_(held_[a].key, held_[b].key) < 0;
  });
}

bool SortedRows::WriteRun() {
  if (!spill_) {
    spill_ = std::make_unique<Spill>();
    std::string why;
    if (!spill_->Open(why)) return Fail(why);
  }
  SortHeld();
  // Size() counts buffered bytes too, so the offset is right even when the previous run has not
  // reached the file yet.
  Run run{spill_->Size(), 0};
  std::string record;
  std::string why;
  for (std::uint32_t i : order_) {
    // Four bytes are kept free for the length, which is known only once key and payload are
    // appended. It does not count itself.
    record.assign(4, '\0');
    EncodeValues(held_[i].key, record);
    record += held_[i].payload;
    const auto length = static_cast<std::uint32_t>(record.size() - 4);
    std::memcpy(record.data(), &length, 4);
    if (!spill_->Write(record, why)) return Fail(why);
  }
  run.bytes = spill_->Size() - run.offset;
  runs_.push_back(run);
  ++runs_written_;
  held_.clear();
  order_.clear();
  held_bytes_ = 0;
  return true;
}

bool SortedRows::Finish() {
  if (!error_.empty()) return false;
  finished_ = true;
  replay_ = 0;
  // Nothing was ever written, so no file is opened and merge_ stays null, which is how Next knows
  // to replay from memory.
  if (runs_.empty()) {
    SortHeld();
    return true;
  }
  if (!held_.empty() && !WriteRun()) return false;
  std::string why;
  // The readers see only what is in the file, so the buffered tail must be written before any
  // merge starts.
  if (!spill_->Flush(why)) return Fail(why);
  // Merged sixteen at a time, in order, until sixteen at most are left: a
  // merge of neighbouring runs keeps equal rows in the order they came.
  while (runs_.size() > kSortFanIn) {
    auto next = std::make_unique<Spill>();
    if (!next->Open(why)) return Fail(why);
    std::vector<Run> merged;
    Merge m(compare_);
    for (std::size_t i = 0; i < runs_.size(); i += kSortFanIn) {
      Run out{next->Size(), 0};
      if (!m.Start(spill_->fd(), runs_.data() + i, std::min(kSortFanIn, runs_.size() - i), why))
        return Fail(why);
      std::string record;
      while (Reader* r = m.Top()) {
        // The record is copied as it was read, key bytes included, so a merged run has the same
        // form as a first one.
        const auto length = static_cast<std::uint32_t>(r->record.size());
        record.assign(reinterpret_cast<const char*>(&length), 4);
        record += r->record;
        if (!next->Write(record, why) || !m.Advance(why)) return Fail(why);
      }
      out.bytes = next->Size() - out.offset;
      merged.push_back(out);
    }
    if (!next->Flush(why)) return Fail(why);
    // The new file is flushed before it takes the old one's place, which closes the old. 300 runs
    // become 19 and then 2, and those two are left for the merge that Next reads.
    spill_ = std::move(next);
    runs_ = std::move(merged);
  }
  merge_ = std::make_unique<Merge>(compare_);
  if (!merge_->Start(spill_->fd(), runs_.data(), runs_.size(), why)) return Fail(why);
  return true;
}

bool SortedRows::Next(std::string& payload) {
  if (!error_.empty() || !finished_) return false;
  if (!merge_) {
    if (replay_ >= order_.size()) return false;
    // The payload is moved out, so the rows can be handed out once only.
    payload = std::move(held_[order_[replay_++]].payload);
    return true;
  }
  Reader* r = merge_->Top();
  if (!r) return false;
  // Copied before Advance, which loads the run's next row over this record.
  payload.assign(r->record, r->payload_at);
  std::string why;
  if (!merge_->Advance(why)) return Fail(why);
  return true;
}

}  // namespace tv::data
