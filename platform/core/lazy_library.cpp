#include "platform/core/lazy_library.h"

#include <dlfcn.h>

#include <cstdio>
#include <cstdlib>
#include <string>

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

}  // namespace

void LazyLibrary::Open() const {
  std::call_once(once_, [this] {
    std::string path = soname_;
    if (place_ == Place::kBesideRuntime) path = RuntimeFolder() + soname_;
    handle_ = ::dlopen(path.c_str(), RTLD_NOW | RTLD_LOCAL);
    if (!handle_) {
      const char* e = ::dlerror();
      why_ = e ? e : std::string(soname_) + " cannot be loaded";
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
  void* fn = handle_ ? ::dlsym(handle_, name) : nullptr;
  if (!fn) {
    std::fprintf(stderr, "tolvan: %s has no function %s%s%s\n", soname_, name, why_.empty() ? "" : ": ",
                 why_.c_str());
    std::abort();
  }
  return fn;
}

}  // namespace tv
