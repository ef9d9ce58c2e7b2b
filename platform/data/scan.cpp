// Scans: the statement of a range, its conditions and sorts (File::OpenScan),
// and a scan's rows, read ahead on a thread of their own where they come
// over a session apart.
#include <fmt/format.h>

#include <atomic>
#include <condition_variable>
#include <deque>
#include <mutex>
#include <system_error>
#include <thread>

#include "platform/core/processor.h"
#include "platform/data/collation.h"
#include "platform/data/file.h"
#include "platform/data/file_internal.h"
#include "platform/data/packed_image.h"
#include "platform/data/pg/ddl.h"
#include "platform/data/sql_text.h"

namespace tv::data {

ScanSpec ScanSpec::ByKey(const KeyDef& key) {
  ScanSpec s;
  s.order = key.components;
  return s;
}

Scan File::OpenScan(const ScanSpec& spec) {
  Scan scan;
  scan.file_ = this;
  if (!db_) {
    scan.status_ = Done(Status::Of(Err::NotOpen, schema_->file));
    return scan;
  }
  std::vector<KeyComponent> order = spec.order.empty() ? schema_->PrimaryKey().components : spec.order;
  for (const auto& c : order)
    if (c.field >= schema_->fields.size() || schema_->fields[c.field].columns.empty()) {
      scan.status_ =
          Done(Status::Of(Err::BadSchema, fmt::format("{}: a field that cannot order", schema_->file)));
      return scan;
    }
  const std::string shape = PlainScanShape(spec, order);
  if (!shape.empty() && LendIdleScan(shape, order, spec, scan)) return scan;
  std::string sql, uncounted, count;
  std::vector<const Cell*> where_values;
  if (Status bad = ScanSql(spec, order, sql, uncounted, count, where_values); !bad.ok()) {
    scan.status_ = Done(bad);
    return scan;
  }
  std::unique_ptr<Stmt> st;
  auto& pool = *cache_->scans;
  if (auto it = pool.idle.find(shape.empty() ? sql : shape); it != pool.idle.end() && !it->second.empty()) {
    st = std::move(it->second.back());
    it->second.pop_back();
  } else {
    Status prepared;
    st = db_->Prepare(sql, prepared, true, false);
    if (!st) {
      scan.status_ = Done(In(*schema_, prepared));
      return scan;
    }
  }
  // A scan with no range on its order reads the whole table, however big,
  // and a report's walk rows that grow with the data: a server hands them
  // over in batches.
  st->Pages(spec.first_rows);
  st->Batches((spec.low.empty() && spec.high.empty()) || spec.many);
  st->EveryRow(spec.many && spec.first_rows == 0);
  st->ExpectRows(-1);
  if (!count.empty()) st->CountApart(std::move(uncounted), std::move(count));
  BindScan(*st, order, spec, where_values);
  scan.stmt_ = std::move(st);
  scan.read_ = spec.read;
  scan.sql_ = shape.empty() ? std::move(sql) : std::move(shape);
  scan.generation_ = pool.generation;
  scan.pool_ = cache_->scans;
  scan.total_ = spec.total;
  return scan;
}

// A plain range scan (no conditions, sorts or joins) is known by its shape,
// which decides its text: a statement it gave back is found again without
// the text being built (a wide record's column list is long). Empty for
// any other scan.
std::string File::PlainScanShape(const ScanSpec& spec, const std::vector<KeyComponent>& order) const {
  std::string shape;
  const bool total = spec.total;
  if (spec.where.empty() && spec.sort.empty() && spec.joins.empty() && spec.bounds.empty() && !total) {
    shape = fmt::format("#{}|{}|{}|{}|", spec.read ? spec.read->serial : 0, spec.low.size(), spec.high.size(),
                        spec.reverse ? 1 : 0);
    for (const auto& c : order)
      shape += fmt::format("{},{},{};", c.field, c.descending ? 1 : 0, c.nocase ? 1 : 0);
  }
  return shape;
}

// The statement a scan of that shape gave back, lent to `scan` with the
// range bound; false where none is idle.
bool File::LendIdleScan(const std::string& shape, const std::vector<KeyComponent>& order,
                        const ScanSpec& spec, Scan& scan) {
  auto& pool = *cache_->scans;
  if (auto it = pool.idle.find(shape); it != pool.idle.end() && !it->second.empty()) {
    std::unique_ptr<Stmt> st = std::move(it->second.back());
    it->second.pop_back();
    BindRange(*st, order, spec);
    st->Pages(spec.first_rows);
    st->Batches((spec.low.empty() && spec.high.empty()) || spec.many);
    st->EveryRow(spec.many && spec.first_rows == 0);
    st->ExpectRows(-1);
    scan.stmt_ = std::move(st);
    scan.read_ = spec.read;
    scan.sql_ = shape;
    scan.generation_ = pool.generation;
    scan.pool_ = cache_->scans;
    return true;
  }
  return false;
}

// The reader of a scan whose rows come over a session of their own: the
// rows after the first read and decoded on a thread of its own into the
// images the scan's read keeps, handed over a chunk at a time, a bounded
// number of bytes ahead of the scan.
struct Scan::Ahead {
  struct Kept {
    std::int64_t row = 0;
    std::vector<std::byte> image;
  };
  struct Chunk {
    std::vector<Kept> rows;
    std::size_t bytes = 0;
  };
  // A view takes its rows a batch (1,024) at a time: the reader keeps about
  // a batch ahead, packed (PackImage), of 4 MB at most.
  static constexpr std::size_t kChunkRows = 64;
  static constexpr std::size_t kChunksAhead = 16;
  static constexpr std::size_t kBytesAhead = std::size_t{4} << 20;

  std::mutex mutex;
  std::condition_variable ready, room;
  std::deque<Chunk> chunks;
  std::size_t bytes = 0;  // the images of the chunks not yet taken
  bool done = false;      // the reader is past its last row
  bool stop = false;      // the scan wants no more rows
  Status status;          // why the rows ended before their end
  bool unfit = false;     // a row did not fit its fields (else the step failed)
  Chunk taking;           // the chunk the scan hands out
  std::size_t next = 0;
  std::thread thread;

  void Read(Stmt& st, const std::shared_ptr<const Schema>& schema,
            const std::shared_ptr<const ReadSet>& read);
};

void Scan::Ahead::Read(Stmt& st, const std::shared_ptr<const Schema>& schema,
                       const std::shared_ptr<const ReadSet>& read) {
  std::vector<ColumnView> views;
  std::vector<std::byte> record(schema->size), image;
  for (bool end = false; !end;) {
    Chunk chunk;
    Status failed;
    bool bad_row = false;
    try {
      while (chunk.rows.size() < kChunkRows) {
        Status stepped;
        if (!st.Step(stepped)) {
          end = true;
          if (!stepped.ok()) failed = In(*schema, stepped);
          break;
        }
        Kept& k = chunk.rows.emplace_back();
        if (Status d = File::DecodeRow(*schema, read.get(), read->columns, st, views, record.data(), k.row);
            !d.ok()) {
          chunk.rows.pop_back();
          failed = std::move(d);
          bad_row = end = true;
          break;
        }
        File::KeepReadOf(record.data(), *read, image);
        PackImage(image, k.image);
        k.image.shrink_to_fit();
        chunk.bytes += k.image.size();
      }
    } catch (const std::exception& e) {
      failed = Status::Of(Err::Driver, schema->file + ": " + e.what());
      end = true;
    }
    std::unique_lock lock(mutex);
    room.wait(lock, [&] { return stop || (bytes < kBytesAhead && chunks.size() < kChunksAhead); });
    if (stop) return;
    bytes += chunk.bytes;
    chunks.push_back(std::move(chunk));
    if (end) {
      done = true;
      status = std::move(failed);
      unfit = bad_row;
    }
    ready.notify_one();
  }
}

namespace {

std::atomic<std::uint64_t> readers_started{0};

}  // namespace

std::uint64_t Scan::ReadersStarted() { return readers_started.load(); }

void Scan::StartAhead() {
  auto ahead = std::make_unique<Ahead>();
  Ahead* a = ahead.get();
  Stmt* st = stmt_.get();
  std::shared_ptr<const Schema> schema = file_->schema_ptr();
  try {
    a->thread = ThreadApart([a, st, schema, read = read_] { a->Read(*st, schema, read); });
  } catch (const std::system_error&) {
    return;  // no thread: the scan reads its rows itself
  }
  ahead_ = std::move(ahead);
  ++readers_started;
}

void Scan::StopAhead() {
  if (!ahead_) return;
  {
    std::lock_guard lock(ahead_->mutex);
    ahead_->stop = true;
  }
  ahead_->room.notify_one();
  ahead_->thread.join();
  ahead_.reset();
}

Scan::Scan() = default;

Scan::Scan(Scan&& o) noexcept
    : ahead_(std::move(o.ahead_)),
      file_(o.file_),
      stmt_(std::move(o.stmt_)),
      read_(std::move(o.read_)),
      status_(std::move(o.status_)),
      sql_(std::move(o.sql_)),
      generation_(o.generation_),
      pool_(std::move(o.pool_)),
      total_(o.total_) {
  o.file_ = nullptr;
}
Scan& Scan::operator=(Scan&& o) noexcept {
  if (this != &o) {
    Release();
    ahead_ = std::move(o.ahead_);
    file_ = o.file_;
    stmt_ = std::move(o.stmt_);
    read_ = std::move(o.read_);
    status_ = std::move(o.status_);
    sql_ = std::move(o.sql_);
    generation_ = o.generation_;
    pool_ = std::move(o.pool_);
    total_ = o.total_;
    o.file_ = nullptr;
  }
  return *this;
}
Scan::~Scan() { Release(); }

void Scan::Release() {
  // The reader first: the statement is its until it stops.
  StopAhead();
  if (!stmt_) return;
  // Reset at once either way: a statement left mid-walk would hold its read snapshot.
  stmt_->Reset();
  auto pool = pool_.lock();
  if (pool && pool->generation == generation_) {
    auto& idle = pool->idle[sql_];
    if (idle.size() < ScanStatements::kIdlePerText) {
      idle.push_back(std::move(stmt_));
      return;
    }
  }
  stmt_.reset();
}

std::int64_t Scan::Total() {
  if (!stmt_ || !file_ || !total_) return -1;
  Status st;
  const std::int64_t n = stmt_->CarriedTotal(st);
  if (!st.ok()) {
    status_ = In(file_->schema(), st);
    file_->Done(status_);
    Release();
  }
  return n;
}

bool Scan::Next() {
  if (!stmt_ || !file_) return false;
  Status stepped;
  if (stmt_->Step(stepped)) {
    status_ = file_->LoadRow(*stmt_, read_);
    if (status_.ok()) return true;
    file_->Done(status_);
  } else if (!stepped.ok()) {
    status_ = In(file_->schema(), stepped);
  }
  Release();
  return false;
}

bool Scan::NextKept(std::vector<std::byte>& image, std::int64_t& row) {
  if (!ahead_) {
    if (!read_ || !Next()) return false;
    file_->KeepRead(*read_, image);
    row = file_->CurrentRow();
    // The rows after the first from a reader of their own, where a thread
    // may take them and the image it keeps is the row's alone: a byte the
    // read keeps but does not load would be the buffer's as the row is read.
    if (stmt_->StreamsApart() && read_->kept == read_->loads) StartAhead();
    return true;
  }
  Ahead& a = *ahead_;
  while (a.next == a.taking.rows.size()) {
    std::unique_lock lock(a.mutex);
    a.ready.wait(lock, [&] { return !a.chunks.empty() || a.done; });
    if (a.chunks.empty()) {
      // The end, or a failure, once every row before it is out: as Next
      // leaves the file, a row that did not fit leaving it blank.
      status_ = std::move(a.status);
      const bool unfit = a.unfit;
      lock.unlock();
      StopAhead();
      if (unfit) {
        file_->Clear();
        file_->current_row_ = 0;
        file_->Done(status_);
      }
      Release();
      return false;
    }
    a.bytes -= a.chunks.front().bytes;
    a.taking = std::move(a.chunks.front());
    a.chunks.pop_front();
    a.next = 0;
    a.room.notify_one();
  }
  const Ahead::Kept& k = a.taking.rows[a.next++];
  image.resize(KeptLength(*read_));
  if (!UnpackImage(k.image, image)) {
    status_ = Status::Of(Err::Driver, file_->schema().file + ": a row read ahead is not whole");
    file_->Done(status_);
    Release();
    return false;
  }
  row = k.row;
  return true;
}

}  // namespace tv::data
