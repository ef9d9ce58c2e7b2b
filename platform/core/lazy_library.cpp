#include "platform/core/lazy_library.h"

#include <dlfcn.h>

#include <cstdio>
#include <cstdlib>

namespace tv {

void LazyLibrary::Open() const {
  std::call_once(once_, [this] {
    handle_ = ::dlopen(soname_, RTLD_NOW | RTLD_LOCAL);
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
