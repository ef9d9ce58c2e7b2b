#include "platform/data/pg/statement.h"

#include <fmt/format.h>
#include <libpq-fe.h>

#include <algorithm>
#include <cctype>
#include <charconv>
#include <cmath>
#include <cstdlib>
#include <utility>

#include "platform/data/convert.h"
#include "platform/data/sql_params.h"

namespace tv::data::pg {

std::string ValueText(const Cell& c) {
  switch (c.kind) {
    case ColumnKind::Null:
      return {};
    case ColumnKind::Int:
      return std::to_string(c.i);
    case ColumnKind::Real:
      if (std::isnan(c.d)) return "NaN";
      if (std::isinf(c.d)) return c.d > 0 ? "Infinity" : "-Infinity";
      return fmt::format("{}", c.d);
    case ColumnKind::Text:
    case ColumnKind::Numeric: {
      std::string v = c.s;
      for (auto& ch : v)
        if (ch == '\0') ch = ' ';
      return v;
    }
    case ColumnKind::Blob: {
      std::string hex = "\\x";
      for (const char ch : c.s)
        fmt::format_to(std::back_inserter(hex), "{:02x}", static_cast<unsigned char>(ch));
      return hex;
    }
  }
  return {};
}

std::string ServerParams(std::string_view sql, int& params) {
  std::string out;
  out.reserve(sql.size());
  params = 0;
  EachSqlParam(sql, '?', out, [&](int n) {
    params = std::max(params, n);
    out += fmt::format("${}", n);
    return true;
  });
  return out;
}

namespace {

ColumnKind KindOfType(Oid type) {
  switch (type) {
    case 20:  // int8
    case 21:  // int2
    case 23:  // int4
    case 26:  // oid
      return ColumnKind::Int;
    case 700:  // float4
    case 701:  // float8
      return ColumnKind::Real;
    case 1700:  // numeric
      return ColumnKind::Numeric;
    case 17:  // bytea
      return ColumnKind::Blob;
    default:
      return ColumnKind::Text;
  }
}

class ServerStmt final : public Stmt {
 public:
  ServerStmt(Connection& conn, std::string sql, int params, bool keep, bool batches)
      : conn_(conn),
        sql_(std::move(sql)),
        keep_(keep),
        batches_(batches),
        values_(params),
        null_(params, 1),
        formats_(params, 0) {}
  ~ServerStmt() override {
    EndCopy();
    ahead_ = {};
    conn_.CloseCursor(std::move(cursor_));
    conn_.Release(std::move(name_));
  }
  ServerStmt(const ServerStmt&) = delete;
  ServerStmt& operator=(const ServerStmt&) = delete;

  void Bind(int i, const Cell& c) override {
    if (i < 1) return;
    // New values: what was run ahead with the old ones is no one's.
    ahead_ = {};
    Grow(i);
    auto& v = values_[i - 1];
    null_[i - 1] = 0;
    formats_[i - 1] = 0;
    switch (c.kind) {
      case ColumnKind::Null:
        null_[i - 1] = 1;
        break;
      case ColumnKind::Int:
      case ColumnKind::Real:
      case ColumnKind::Text:
      case ColumnKind::Numeric:
        v = ValueText(c);
        break;
      case ColumnKind::Blob:
        v = c.s;
        formats_[i - 1] = 1;
        break;
    }
  }
  void BindInt(int i, std::int64_t v) override { Bind(i, Cell{ColumnKind::Int, v, 0, {}}); }
  bool RunAhead(ReadMark read) override {
    if (ran_ || ahead_ || !keep_ || batches_ || pages_ > 0) return false;
    const Bound bound(*this);
    ahead_ = conn_.Send(Ask(bound), std::move(read));
    return static_cast<bool>(ahead_);
  }
  int RunsAhead() const override { return ahead_.Id(); }
  bool StreamsApart() const override { return side_ != nullptr; }
  bool AskAhead() override {
    if (ran_ || ahead_ || !keep_ || batches_ || pages_ > 0) return false;
    const Bound bound(*this);
    return conn_.AskRead(Ask(bound));
  }
  void Pages(int first_rows) override { pages_ = std::max(first_rows, 0); }
  void Batches(bool many) override { batches_ = many; }
  void EveryRow(bool every) override { every_ = every; }
  void ExpectRows(std::int64_t rows) override { expected_ = rows; }
  void CountApart(std::string uncounted, std::string count) override {
    int params = 0;
    uncounted_ = ServerParams(uncounted, params);
    count_sql_ = ServerParams(count, params);
  }

  bool Step(Status& status) override {
    status = {};
    if (!ran_ && !Run(status)) return false;
    if (side_) return StepCopy(status);
    if (++row_ < rows_) return true;
    if (!cursor_.empty() && !drained_) {
      // The batch is read: the next one, until a batch comes short.
      if (!Fetch(status)) return false;
      if (++row_ < rows_) return true;
    }
    // Past the end: the next step runs the statement again, as the embedded
    // database's statements do.
    Reset();
    return false;
  }

  std::int64_t CarriedTotal(Status& status) override {
    status = {};
    if (!ran_ && !Run(status)) return -1;
    if (side_ && counted_apart_) {
      // Counted on this session while the other sends the rows.
      Result r;
      if (!conn_.Take(counted_apart_, r) || r.Rows() != 1 || r.IsNull(0, 0)) return -1;
      return WholeNumber(r.Text(0, 0));
    }
    if (side_) {
      // Its first row read ahead, handed out by the next step.
      if (!copy_row_ && !peeked_) {
        if (!StepCopy(status)) {
          if (!status.ok()) return -1;
          // No row: the next step answers the end, as a result of none would.
          ran_ = true;
          rows_ = 0;
          row_ = -1;
          return 0;
        }
        peeked_ = true;
      }
      if (fields_.empty() || nulls_.back()) return -1;
      return WholeNumber(fields_.back());
    }
    if (rows_ <= 0) return 0;
    const int col = result_.Columns() - 1;
    if (col < 0 || result_.IsNull(0, col)) return -1;
    return WholeNumber(result_.Text(0, col));
  }

  void Reset() override {
    EndCopy();
    ahead_ = {};
    counted_apart_ = {};
    ran_ = false;
    result_ = Result();
    conn_.CloseCursor(std::move(cursor_));
    cursor_.clear();
  }

  ColumnView Column(int col) const override {
    if (side_) {
      if (!copy_row_ || col < 0 || col >= static_cast<int>(fields_.size())) return {};
      return ServerColumn(kinds_[col], fields_[col], nulls_[col] != 0, scratch_[col]);
    }
    if (!ran_ || row_ < 0 || row_ >= rows_ || col < 0 || col >= static_cast<int>(kinds_.size())) return {};
    return ServerColumn(kinds_[col], result_.Text(row_, col), result_.IsNull(row_, col), scratch_[col]);
  }
  std::int64_t Changes() const override { return changes_; }
  int Columns() const override { return static_cast<int>(kinds_.size()); }
  std::string Name(int col) const override {
    if (side_) return col >= 0 && col < static_cast<int>(names_.size()) ? names_[col] : "";
    const char* n = result_.get() ? PQfname(result_.get(), col) : nullptr;
    return n ? n : "";
  }

 private:
  // The bound values as the client library takes them: each one's text (or
  // none for a null) and its length.
  struct Bound {
    std::vector<const char*> values;
    std::vector<int> lengths;
    explicit Bound(const ServerStmt& s) : values(s.values_.size()), lengths(s.values_.size()) {
      for (std::size_t i = 0; i < s.values_.size(); ++i) {
        values[i] = s.null_[i] ? nullptr : s.values_[i].c_str();
        lengths[i] = static_cast<int>(s.values_[i].size());
      }
    }
  };
  // The statement with its bound values, as the connection sends it ahead.
  Connection::Ask Ask(const Bound& bound) {
    return {
        sql_,           &name_, static_cast<int>(values_.size()), bound.values.data(), bound.lengths.data(),
        formats_.data()};
  }

  // The statement run, or its cursor declared with its first batch, before
  // its first row.
  bool Run(Status& status) {
    // Or asked for ahead with these values, by this statement or another.
    if (!ahead_ && keep_ && !batches_ && pages_ == 0 && conn_.HoldsAsked()) {
      const Bound bound(*this);
      ahead_ = conn_.TakeAsked(Ask(bound));
    }
    // Its rows run ahead; one that failed there runs again, and answers then.
    if (ahead_ && conn_.Take(ahead_, result_) && PQresultStatus(result_.get()) == PGRES_TUPLES_OK) {
      ran_ = true;
      changes_ = 0;
      Took();
      return true;
    }
    // Prepared ahead and refused there: prepared again now, which says why.
    if (!name_.empty() && !conn_.HoldsStatement(name_)) name_.clear();
    if ((batches_ || pages_ > 0) && !conn_.InTransaction()) {
      if (every_ && pages_ == 0 && expected_ >= kCopiedRows && Copy()) return true;
      return Declare(status);
    }
    const Bound bound(*this);
    const auto& [values, lengths] = bound;
    const int n = static_cast<int>(values_.size());
    status = keep_ ? conn_.RunKept(sql_, name_, n, values.data(), lengths.data(), formats_.data(), result_)
                   : conn_.Run(sql_, nullptr, n, values.data(), lengths.data(), formats_.data(), result_);
    if (!status.ok()) {
      result_ = Result();
      return false;
    }
    ran_ = true;
    Took();
    const char* changed = PQcmdTuples(result_.get());
    changes_ = changed && *changed ? std::atoll(changed) : 0;
    return true;
  }

  // A walk of very many rows, every one read: the query runs whole on the
  // connection's second session, which sends its rows as the server makes
  // them, while the run's other statements (the records it reads for each
  // row) go on on this one. Run whole, the server may share the query's
  // work among its processes, which it never does for a cursor's (a sort of
  // ten years' stock moves waits half as long). Its rows are those of the
  // moment it began, as a cursor's are of its declaration. False where it
  // cannot be (no second session, one busy with another walk, a value in
  // bytes, the query refused there), and the cursor reads the rows instead
  // (and says why, where the query is at fault).
  bool Copy() {
    for (int f : formats_)
      if (f != 0) return false;
    Connection* side = conn_.Side();
    if (!side || side->Copying()) return false;
    const int n = static_cast<int>(values_.size());
    // The statement with its values written in, each quoted.
    const auto written = [&](const std::string& sql, Connection& on, std::string& out) {
      return EachSqlParam(sql, '$', out, [&](int p) {
        if (p < 1 || p > n) return false;
        if (null_[p - 1]) {
          out += "NULL";
          return true;
        }
        return on.QuoteLiteral(values_[p - 1], out);
      });
    };
    // Rows numbered by a window over all of them are counted on this
    // session instead, while the other sends them: the window would hold
    // every row before the first went. The count is planned for its values,
    // as the copy is.
    // The rows of the run's snapshot, where it holds one.
    const std::string snapshot = conn_.ExportSnapshot();
    Pending counted;
    if (std::string count; !uncounted_.empty() && written(count_sql_, conn_, count))
      counted = conn_.Send({count});
    const std::string& sql = counted ? uncounted_ : sql_;
    std::string copy = "COPY (";
    std::vector<unsigned> types;
    bool started = written(sql, *side, copy);
    if (started) {
      copy += ") TO STDOUT";
      started = side->StartCopyOut(sql, n, copy, types, names_, snapshot).ok();
    }
    if (!started) return false;
    counted_apart_ = std::move(counted);
    side_ = side;
    result_ = Result();
    kinds_.clear();
    for (unsigned t : types) kinds_.push_back(KindOfType(t));
    scratch_.assign(kinds_.size(), std::string());
    changes_ = 0;
    ran_ = true;
    return true;
  }

  // A count the server sent as text; -1 for any other text.
  static std::int64_t WholeNumber(std::string_view text) {
    std::int64_t n = -1;
    return std::from_chars(text.data(), text.data() + text.size(), n).ec == std::errc() ? n : -1;
  }

  // The copy's next row, its values found in its text.
  bool StepCopy(Status& status) {
    if (peeked_) {
      peeked_ = false;
      return copy_row_ != nullptr;
    }
    Connection::FreeCopyRow(std::exchange(copy_row_, nullptr));
    char* row = nullptr;
    const int len = side_->CopyRow(row, status);
    if (len <= 0) {
      // The end, or a failure: the next step runs the statement again.
      side_ = nullptr;
      ran_ = false;
      return false;
    }
    copy_row_ = row;
    conn_.CountReceived(1);
    if (!SplitCopyRow(row, static_cast<std::size_t>(len))) {
      status = Status::Of(Err::Driver, "a row the server sent is not of the walk's columns");
      EndCopy();
      ran_ = false;
      return false;
    }
    return true;
  }

  // The row's values, each unescaped where it lies (the text form is never
  // shorter than the value): tabs between them, \N a null.
  bool SplitCopyRow(char* row, std::size_t len) {
    if (len == 0 || row[len - 1] != '\n') return false;
    --len;
    fields_.clear();
    nulls_.clear();
    std::size_t at = 0;
    while (true) {
      std::size_t end = at;
      while (end < len && row[end] != '\t') ++end;
      if (end - at == 2 && row[at] == '\\' && row[at + 1] == 'N') {
        fields_.emplace_back();
        nulls_.push_back(1);
      } else {
        fields_.push_back(Unescape(row + at, end - at));
        nulls_.push_back(0);
      }
      if (end >= len) break;
      at = end + 1;
    }
    return fields_.size() == kinds_.size();
  }

  static std::string_view Unescape(char* text, std::size_t n) {
    std::size_t out = 0;
    for (std::size_t i = 0; i < n; ++i) {
      char c = text[i];
      if (c == '\\' && i + 1 < n) {
        const char e = text[++i];
        switch (e) {
          case 'b':
            c = '\b';
            break;
          case 'f':
            c = '\f';
            break;
          case 'n':
            c = '\n';
            break;
          case 'r':
            c = '\r';
            break;
          case 't':
            c = '\t';
            break;
          case 'v':
            c = '\v';
            break;
          case 'x':
            c = 0;
            for (int k = 0; k < 2 && i + 1 < n && std::isxdigit(static_cast<unsigned char>(text[i + 1]));
                 ++k) {
              const char h = text[++i];
              c = static_cast<char>(c * 16 + (h <= '9' ? h - '0' : (h | 0x20) - 'a' + 10));
            }
            break;
          default:
            if (e >= '0' && e <= '7') {
              int v = e - '0';
              for (int k = 0; k < 2 && i + 1 < n && text[i + 1] >= '0' && text[i + 1] <= '7'; ++k)
                v = v * 8 + (text[++i] - '0');
              c = static_cast<char>(v);
            } else {
              c = e;
            }
        }
      }
      text[out++] = c;
    }
    return {text, out};
  }

  // A copy left before its end: its session closed where rows are still
  // on their way (the server stops as it goes), kept where they are all in.
  void EndCopy() {
    Connection::FreeCopyRow(std::exchange(copy_row_, nullptr));
    peeked_ = false;
    fields_.clear();
    nulls_.clear();
    if (!side_) return;
    if (!side_->CopyEnded()) conn_.DropSide();
    side_ = nullptr;
  }

  // The rows of the query through a cursor of its own, which the server
  // holds: its rows stay what they were when it was declared, whatever the
  // run commits or rolls back meanwhile, as a result read whole would.
  bool Declare(Status& status) {
    const Bound bound(*this);
    const auto& [values, lengths] = bound;
    result_ = Result();
    std::string name;
    paged_ = pages_;
    largest_ = 0;
    wanted_ = paged_ > 0 ? paged_ : kFirstBatch;
    status = conn_.DeclareCursor(sql_, static_cast<int>(values_.size()), values.data(), lengths.data(),
                                 formats_.data(), name, wanted_, &result_, every_ && paged_ == 0);
    if (!status.ok()) {
      result_ = Result();
      return false;
    }
    cursor_ = std::move(name);
    if (paged_ > 0) conn_.PagedCursor(cursor_);
    changes_ = 0;
    passed_ = 0;
    TookBatch();
    ran_ = true;
    return true;
  }

  // A list's cursor closed as the connection's own transaction ended: it is
  // declared again and the rows the list has read are passed over, so that
  // the list reads on from where it was.
  bool DeclareAgain(Status& status) {
    const Bound bound(*this);
    const auto& [values, lengths] = bound;
    const std::int64_t read = passed_ + rows_;
    cursor_.clear();
    std::string name;
    const int wanted = static_cast<int>(read) + wanted_;
    status = conn_.DeclareCursor(sql_, static_cast<int>(values_.size()), values.data(), lengths.data(),
                                 formats_.data(), name, wanted, &result_);
    if (!status.ok()) {
      Reset();
      return false;
    }
    cursor_ = std::move(name);
    conn_.PagedCursor(cursor_);
    Took();
    passed_ = 0;
    row_ = static_cast<int>(std::min<std::int64_t>(read, rows_)) - 1;
    drained_ = rows_ < wanted;
    if (!drained_) wanted_ = std::min(kLargestBatch, wanted_ * kPageGrowth);
    return true;
  }

  // The cursor's next batch. The rows read are let go first: a walk holds
  // its batch and the one asked for ahead, never more.
  bool Fetch(Status& status) {
    result_ = Result();
    if (paged_ > 0 && conn_.PageDropped(cursor_)) return DeclareAgain(status);
    passed_ += rows_;
    status = conn_.Fetch(cursor_, wanted_, result_);
    if (!status.ok()) {
      Reset();
      return false;
    }
    TookBatch();
    return true;
  }

  // A batch come, the one after it is asked for at once. The batches grow
  // from a small first one, so that the first rows come soon, to as many as
  // the first one's width allows. A list's pages ask for nothing ahead: the
  // next batch comes when the steps reach it.
  void TookBatch() {
    Took();
    drained_ = rows_ < wanted_;
    if (drained_) return;
    if (paged_ > 0) {
      wanted_ = std::min(kLargestBatch, wanted_ * kPageGrowth);
      return;
    }
    if (largest_ == 0) largest_ = LargestBatch();
    wanted_ = std::min(largest_, wanted_ * kGrowth);
    conn_.FetchAhead(cursor_, wanted_);
  }

  // The rows of the largest batch, from the first batch's: as many as the
  // window's bytes hold as the client library keeps them (each row's and
  // each value's place, and its text), so that a walk of ten years' rows
  // holds what a walk of one does.
  int LargestBatch() const {
    if (rows_ <= 0) return kFirstBatch;
    std::int64_t bytes = 0;
    const int cols = result_.Columns();
    for (int r = 0; r < rows_; ++r) {
      bytes += kRowPlace + kValuePlace * static_cast<std::int64_t>(cols);
      for (int c = 0; c < cols; ++c) bytes += PQgetlength(result_.get(), r, c);
    }
    const std::int64_t per_row = std::max<std::int64_t>(1, bytes / rows_);
    return static_cast<int>(std::clamp<std::int64_t>(kBatchBytes / per_row, kFirstBatch, kLargestBatch));
  }

  // A new result's rows and column kinds, before its first row.
  void Took() {
    row_ = -1;
    rows_ = result_.Rows();
    conn_.CountReceived(rows_);
    kinds_.clear();
    for (int c = 0; c < result_.Columns(); ++c) kinds_.push_back(KindOfType(PQftype(result_.get(), c)));
    scratch_.assign(kinds_.size(), std::string());
  }

  // Rows of the first batch, and the bytes a later one holds at most (the
  // first batch's rows are the fewest): a batch's place in memory, not its
  // number of rows, is bounded.
  static constexpr int kFirstBatch = 1000;
  // The rows expected of a walk that streams over the second session: a
  // session of its own costs the server its start and a first look at the
  // tables' records, which a walk of fewer rows would not win back.
  static constexpr std::int64_t kCopiedRows = 10000;
  static constexpr std::int64_t kBatchBytes = std::int64_t{1} << 19;
  static constexpr int kLargestBatch = 25000;
  // What the client library keeps beside each row's and each value's text.
  static constexpr std::int64_t kRowPlace = 8;
  static constexpr std::int64_t kValuePlace = 17;
  static constexpr int kGrowth = 4;
  // A list's batches double as it scrolls on: a page, two, four...
  static constexpr int kPageGrowth = 2;

  void Grow(int n) {
    if (static_cast<int>(values_.size()) >= n) return;
    values_.resize(n);
    null_.resize(n, 1);
    formats_.resize(n, 0);
  }

  Connection& conn_;
  std::string sql_;
  bool keep_;
  bool batches_;
  bool every_ = false;          // the caller reads every row (EveryRow)
  std::int64_t expected_ = -1;  // of those rows (ExpectRows)
  // While the rows come over the second session: it, the row in hand (the
  // server's text, unescaped in place), its values and which are null; the
  // columns' names; and whether the row was read ahead (CarriedTotal).
  Connection* side_ = nullptr;
  char* copy_row_ = nullptr;
  std::vector<std::string_view> fields_;
  std::vector<char> nulls_;
  std::vector<std::string> names_;
  bool peeked_ = false;
  // The statement without its rows' number and the count of its rows
  // (CountApart), and the ticket of that count while the rows come.
  std::string uncounted_, count_sql_;
  Pending counted_apart_;
  std::string name_;    // once prepared on the server
  Pending ahead_;       // its rows sent ahead (RunAhead, AskAhead), not yet taken
  std::string cursor_;  // while the rows come through a cursor
  bool drained_ = false;
  int wanted_ = 0;
  int largest_ = 0;          // the rows of the cursor's largest batch, once known
  int pages_ = 0;            // the rows of a list's first page, for the next run (Pages)
  int paged_ = 0;            // the same, for the run in progress
  std::int64_t passed_ = 0;  // the cursor's rows before the batch held
  std::vector<std::string> values_;
  std::vector<char> null_;
  std::vector<int> formats_;
  Result result_;
  bool ran_ = false;
  int row_ = -1, rows_ = 0;
  std::int64_t changes_ = 0;
  std::vector<ColumnKind> kinds_;
  mutable std::vector<std::string> scratch_;
};

}  // namespace

std::unique_ptr<Stmt> PrepareStatement(Connection& conn, const std::string& sql, Status& status, bool keep,
                                       bool batches) {
  status = {};
  int params = 0;
  std::string text = ServerParams(sql, params);
  return std::make_unique<ServerStmt>(conn, std::move(text), params, keep, batches);
}

}  // namespace tv::data::pg
