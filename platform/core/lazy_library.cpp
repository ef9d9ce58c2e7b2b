#include "platform/core/lazy_library.h"

#include <dlfcn.h>
#include <elf.h>
#include <sys/stat.h>

#include <cstdint>
#include <cstring>
#include <fstream>
#include <stdexcept>
#include <string>
#include <vector>

namespace tv {

namespace {

// The folder holding the runtime's own shared object. A plugin of ours is
// opened by its full path there: a bare name would be searched for along
// the caller's run path, and the caller is not always the runtime (a
// sanitizer's dlopen stands between), nor should a library path of the
// environment decide which file is loaded.
std::string RuntimeFolder() {
  Dl_info info{};
  if (::dladdr(reinterpret_cast<void*>(&RuntimeFolder), &info) == 0 || !info.dli_fname) return {};
  std::string path = info.dli_fname;
  const auto slash = path.rfind('/');
  return slash == std::string::npos ? std::string() : path.substr(0, slash + 1);
}

// Why the file at `path` cannot be a whole shared object of this system:
// not a regular file, or an ELF file whose headers or loaded segments reach
// past its end (the loader would map pages that are not there and the
// process would die reading them). Blank when it may be loaded.
std::string Damage(const std::string& path) {
  struct stat st {};
  if (::stat(path.c_str(), &st) != 0) return {};  // not there: the loader says so
  if (!S_ISREG(st.st_mode)) return path + " is not a regular file";
  const auto size = static_cast<std::uint64_t>(st.st_size);
  std::ifstream in(path, std::ios::binary);
  Elf64_Ehdr eh{};
  const std::string damaged = path + " is damaged or cut short";
  if (!in.read(reinterpret_cast<char*>(&eh), sizeof eh) || std::memcmp(eh.e_ident, ELFMAG, SELFMAG) != 0 ||
      eh.e_ident[EI_CLASS] != ELFCLASS64 || eh.e_phentsize != sizeof(Elf64_Phdr))
    return damaged;
  if (eh.e_phoff + std::uint64_t{eh.e_phnum} * eh.e_phentsize > size) return damaged;
  if (eh.e_shoff + std::uint64_t{eh.e_shnum} * eh.e_shentsize > size) return damaged;
  in.seekg(static_cast<std::streamoff>(eh.e_phoff));
  for (int i = 0; i < eh.e_phnum; ++i) {
    Elf64_Phdr ph{};
    if (!in.read(reinterpret_cast<char*>(&ph), sizeof ph)) return damaged;
    if (ph.p_type == PT_LOAD && ph.p_offset + ph.p_filesz > size) return damaged;
  }
  return {};
}

// The file the loader would open for `soname` along the runtime's search
// path (LD_LIBRARY_PATH, the run path, the system's folders, in the order the
// loader itself reports), blank when none of those folders has it (the
// loader's cache may still know it).
std::string OnSearchPath(const std::string& soname) {
  Dl_info info{};
  if (::dladdr(reinterpret_cast<void*>(&RuntimeFolder), &info) == 0 || !info.dli_fname) return {};
  void* self = ::dlopen(info.dli_fname, RTLD_LAZY | RTLD_NOLOAD);
  if (!self) self = ::dlopen(nullptr, RTLD_LAZY);
  if (!self) return {};
  std::string found;
  Dl_serinfo size{};
  if (::dlinfo(self, RTLD_DI_SERINFOSIZE, &size) == 0 && size.dls_size >= sizeof(Dl_serinfo)) {
    std::vector<Dl_serinfo> buffer(size.dls_size / sizeof(Dl_serinfo) + 1);
    Dl_serinfo* paths = buffer.data();
    paths->dls_size = size.dls_size;
    paths->dls_cnt = size.dls_cnt;
    if (::dlinfo(self, RTLD_DI_SERINFOSIZE, paths) == 0 && ::dlinfo(self, RTLD_DI_SERINFO, paths) == 0)
      for (unsigned i = 0; i < paths->dls_cnt && found.empty(); ++i) {
        const char* dir = paths->dls_serpath[i].dls_name;
        if (!dir || !*dir) continue;
        std::string candidate = std::string(dir) + (dir[std::strlen(dir) - 1] == '/' ? "" : "/") + soname;
        struct stat st {};
        if (::stat(candidate.c_str(), &st) == 0) found = std::move(candidate);
      }
  }
  ::dlclose(self);
  return found;
}

// The loader's flag for `binding`. A sanitized build keeps the loader's
// own order: its checks stand between the program and the C library (the
// memory functions above all, and under the thread checks the locks and
// threads too), and a library bound to its own first would go past them.
int BindingFlag(LazyLibrary::Binding binding) {
#if defined(__SANITIZE_ADDRESS__) || defined(__SANITIZE_THREAD__)
  (void)binding;
  return 0;
#else
  return binding == LazyLibrary::Binding::kOwnFirst ? RTLD_DEEPBIND : 0;
#endif
}

}  // namespace

bool LazyLibrary::Needs(const char* name) const {
  needs_.push_back(name);
  return true;
}

void LazyLibrary::Open() const {
  std::call_once(once_, [this] {
    // Whatever the loader would open is checked first, and then opened by
    // that path: a system library found by the search path too.
    std::string path = place_ == Place::kBesideRuntime ? RuntimeFolder() + soname_ : OnSearchPath(soname_);
    if (path.empty())
      path = soname_;
    else if (why_ = Damage(path); !why_.empty())
      return;
    handle_ = ::dlopen(path.c_str(), RTLD_NOW | RTLD_LOCAL | BindingFlag(binding_));
    if (!handle_) {
      const char* e = ::dlerror();
      why_ = e ? e : std::string(soname_) + " cannot be loaded";
      return;
    }
    found_.reserve(needs_.size());
    for (const char* name : needs_) {
      void* fn = ::dlsym(handle_, name);
      if (!fn) {
        why_ = std::string(soname_) + " has no function " + name;
        found_.clear();
        ::dlclose(handle_);
        handle_ = nullptr;
        return;
      }
      found_.push_back(fn);
    }
  });
}

bool LazyLibrary::Load(std::string& why) const {
  Open();
  if (handle_) return true;
  why = why_;
  return false;
}

void* LazyLibrary::Function(const char* name) const {
  Open();
  void* fn = nullptr;
  if (handle_) {
    // The connection is made on a thread of its own while the program
    // loads its report library; the loader's own look-up would wait for that.
    for (std::size_t i = 0; i < found_.size() && !fn; ++i)
      if (std::strcmp(needs_[i], name) == 0) fn = found_[i];
    if (!fn) fn = ::dlsym(handle_, name);
  }
  if (!fn)
    throw std::runtime_error(std::string(soname_) + " has no function " + name + (why_.empty() ? "" : ": ") +
                             why_);
  return fn;
}

}  // namespace tv
