#pragma once
// Tag sets: the records a user chose. In memory, a set of LONG ids per tag set
// number, one per process and shared by its threads; on disk, rows of TAGFILE_ (user, set, id, text) that a
// view can join, read back in the order they were written.
#include <cstdint>
#include <string_view>

namespace tv::dictionary {

namespace ST {
// The current user's tag id: the TF_:Usr of that user's disk rows.
std::int32_t GETTAGUSR();
}  // namespace ST

// Disk sets of the current user.
void NEWTAG_(std::int32_t set);
void SetTag_(std::int32_t set, std::int32_t id, std::uint8_t flag = 0, std::string_view text = {});
std::int32_t FstTag_(std::int32_t set);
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
