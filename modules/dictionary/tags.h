#pragma once
// Tag sets: the records a user chose. In memory, a set of LONG ids per tag set
// number, one per process and shared by its threads; on disk, rows of TAGFILE_ (user, set, id, text) that a
// view can join, read back in the order they were written.
#include <cstdint>
#include <functional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace tv::dictionary {

namespace ST {
// The current user's tag id: the TF_:Usr of that user's disk rows (the
// run's key while a RunTagRows lives on the thread).
std::int32_t GETTAGUSR();
}  // namespace ST

// A run's own disk tag rows. Runs of one user at once (two batches started
// side by side) would otherwise share the user's rows and each empty the
// other's set. While a RunTagRows lives on a thread, that thread's disk sets
// (GETTAGUSR and the calls below) are the run's alone, under a key no user
// and no other run has: the negative id of a claim row the run writes (its
// user, set kRunClaims, its process id and host). It ends with the run: its
// rows and its claim go. A run that was killed leaves them; the next run of
// the same user on the same host removes the claims of processes gone. A
// claim that cannot be written leaves the thread on the user's own rows,
// which a run that copies tagged documents must not print from (Claimed).
class RunTagRows {
 public:
  static constexpr std::int32_t kRunClaims = -1;
  RunTagRows();
  ~RunTagRows();
  RunTagRows(const RunTagRows&) = delete;
  RunTagRows& operator=(const RunTagRows&) = delete;
  bool Claimed() const { return key_ != 0; }
  std::int32_t Key() const { return key_; }

 private:
  std::int32_t key_ = 0;       // -TF_:TagID of the claim
  std::int32_t previous_ = 0;  // the thread's key before this run (nested runs)
};

// Tests only: called by a run that claims, between reading which claims
// belong to runs gone and removing them; null for none.
void SetClaimSweepHook(std::function<void()> hook);

// Disk sets of the current user (of the run, while it has rows of its own).
// NEWTAG_ and SetTag_ answer whether the write went in; TagError says why
// the thread's last one did not.
bool NEWTAG_(std::int32_t set);
bool SetTag_(std::int32_t set, std::int32_t id, std::uint8_t flag = 0, std::string_view text = {});
// Tags every id of `ids` in the set, in their order, as SetTag_ each would:
// in one transaction, and on a server in a few statements rather than one a row.
bool SetTags_(std::int32_t set, std::span<const std::int32_t> ids, std::string_view text = {});
std::string TagError();
std::int32_t FstTag_(std::int32_t set);
// Every id of the set's disk rows, in the rows' order.
std::vector<std::int32_t> TaggedIds_(std::int32_t set);
std::int32_t CNTTAG_(std::int32_t set);

// In-memory sets of the process (safe from any thread). Ids come back in
// ascending order.
void NEWTAG_PTRM(std::int32_t set);
void SetTag_PtrM(std::int32_t set, std::int32_t id, std::uint8_t flag = 1, std::string_view text = {});
void ClrTag_PtrM(std::int32_t set, std::int32_t id);
void RvsTag_PtrM(std::int32_t set, std::int32_t id, std::uint8_t flag = 1, std::string_view text = {});
std::uint8_t GetTag_PtrM(std::int32_t set, std::int32_t id);
std::int32_t FstTag_PtrM(std::int32_t set);
std::int32_t NXTTAG_PTRM(std::int32_t set);
std::int32_t CNTTAG_PTRM(std::int32_t set);

}  // namespace tv::dictionary
