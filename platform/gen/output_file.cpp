#include "platform/gen/output_file.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <utility>

#include "platform/os/kept_files.h"
#include "platform/os/os.h"
#include "platform/os/run_files.h"

namespace tv::gen {
namespace {
constexpr std::size_t kBufferSize = 1 << 18;

// A thread that writes file after file reuses the last one's buffer rather
// than asking for a quarter of a megabyte of fresh memory each time.
std::string& SpareBuffer() {
  thread_local std::string spare;
  return spare;
}
}  // namespace

OutputFile::OutputFile(std::filesystem::path final_path) : final_(std::move(final_path)) {
  if (final_.empty()) throw GenError("no output file name given");
  // A staged file of this run was made afresh in its folder by this run:
  // no file the run uses is named so, and its folder is there. Only another
  // name is checked and its folder made.
  const bool own_staged = os::IsOwnStagedName(final_);
  if (!own_staged)
    if (const std::string kept = os::KeptFileRefusal(final_.string()); !kept.empty())
      throw GenError(kept, kept);
  if (!own_staged && final_.has_parent_path()) {
    std::error_code ec;
    std::filesystem::create_directories(final_.parent_path(), ec);
    if (ec && !std::filesystem::is_directory(final_.parent_path()))
      throw GenError("cannot write " + final_.string() + ": cannot make its folder: " + ec.message(),
                     "cannot make the folder " + final_.parent_path().string() + ": " + ec.message());
  }
  if (own_staged) {
    // A staged file of this run (a document's PDF, put in place when its run
    // completes) is hidden already: staging it again would cost a file and a
    // rename over it, which the file system flushes to disk. Nor is it
    // opened to be cut: a file cut to nothing is flushed as it is closed,
    // and its maker made it empty.
    fd_ = ::open(final_.c_str(), O_WRONLY | O_NOFOLLOW | O_CLOEXEC);
    struct stat st {};
    // Only the file its maker made: one name, this user's (a link put in
    // its place would have the written bytes land in another file).
    if (fd_ >= 0 && (::fstat(fd_, &st) != 0 || !S_ISREG(st.st_mode) || st.st_uid != ::getuid() ||
                     st.st_nlink != 1 || (st.st_size != 0 && ::ftruncate(fd_, 0) != 0))) {
      ::close(fd_);
      fd_ = -1;
      errno = EPERM;
    }
    if (fd_ >= 0) in_place_ = true;
  } else {
    fd_ = os::CreateStagedFile(final_, "", temp_);
  }
  if (fd_ < 0)
    throw GenError("cannot create " + final_.string() + ": " + std::strerror(errno), std::strerror(errno));
  // mkstemp makes the file private; an output file is an ordinary document,
  // as private as the user's mask makes it.
  ::fchmod(fd_, 0666 & ~static_cast<mode_t>(os::CreationMask()));
  buffer_ = std::move(SpareBuffer());
  buffer_.clear();
  buffer_.reserve(kBufferSize);
}

OutputFile::OutputFile(OutputFile&& other) noexcept
    : final_(std::move(other.final_)),
      temp_(std::move(other.temp_)),
      fd_(std::exchange(other.fd_, -1)),
      in_place_(other.in_place_),
      buffer_(std::move(other.buffer_)),
      offset_(other.offset_) {}

OutputFile::~OutputFile() {
  if (fd_ >= 0) {
    // A staged file written in place is left empty, as its maker made it.
    if (in_place_) (void)::ftruncate(fd_, 0);
    ::close(fd_);
    if (!in_place_) ::unlink(temp_.c_str());
  }
  if (buffer_.capacity() >= kBufferSize) SpareBuffer() = std::move(buffer_);
}

void OutputFile::Flush() {
  std::size_t done = 0;
  while (done < buffer_.size()) {
    const ssize_t n = ::write(fd_, buffer_.data() + done, buffer_.size() - done);
    if (n < 0) {
      if (errno == EINTR) continue;
      throw GenError("cannot write " + final_.string() + ": " + std::strerror(errno), std::strerror(errno));
    }
    done += static_cast<std::size_t>(n);
  }
  buffer_.clear();
}

void OutputFile::Write(std::string_view bytes) {
  if (fd_ < 0) throw GenError("output file already closed: " + final_.string());
  offset_ += bytes.size();
  if (buffer_.size() + bytes.size() > kBufferSize) {
    Flush();
    if (bytes.size() >= kBufferSize) {
      buffer_.assign(bytes);
      Flush();
      return;
    }
  }
  buffer_.append(bytes);
}

void OutputFile::Commit() {
  if (fd_ < 0) throw GenError("output file already closed: " + final_.string());
  Flush();
  const int fd = std::exchange(fd_, -1);
  if (in_place_) {
    if (::close(fd) != 0) {
      const std::string why = std::strerror(errno);
      (void)::truncate(final_.c_str(), 0);
      throw GenError("cannot write " + final_.string() + ": " + why, why);
    }
    return;
  }
  if (::close(fd) != 0 || ::rename(temp_.c_str(), final_.c_str()) != 0) {
    const std::string why = std::strerror(errno);
    ::unlink(temp_.c_str());
    throw GenError("cannot write " + final_.string() + ": " + why, why);
  }
}

void WriteFileAtomically(const std::filesystem::path& path, std::string_view bytes) {
  OutputFile f(path);
  f.Write(bytes);
  f.Commit();
}

}  // namespace tv::gen
