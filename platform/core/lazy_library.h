#pragma once
// A shared library the runtime loads the first time a run needs it, rather
// than at every start: the server's client, the spreadsheet writer and the
// archive library (with the libraries each of them needs) are used by few
// runs, and loading them cost the start of every run.
//
// The library's functions the runtime calls are defined in the runtime's own
// source, each passing on to the loaded library's function of the same name
// (TV_LAZY_FUNCTION), so the code that calls them is as it was. Callers ask
// Load first where the library begins to be used, so that a missing library
// is an error saying so rather than the end of the program.
#include <mutex>
#include <string>
#include <utility>
#include <vector>

namespace tv {

class LazyLibrary {
 public:
  // Where the library is looked for: the system's search path, or (a plugin
  // of our own) only the folder the runtime itself was loaded from.
  enum class Place { kSearchPath, kBesideRuntime };
  // Where the library's own references find what they call: first among the
  // libraries the program has loaded, as the loader has it, or first among
  // the library's own dependencies. The latter only for a library of C
  // functions that brings many libraries of its own and shares nothing with
  // the runtime (the server's client: its twenty libraries of TLS, Kerberos
  // and directory lookups then find each other's functions without a search
  // through every library of the program, a millisecond of every run on a
  // server). Never for one linked with the runtime or with C++ of its own,
  // which must share the runtime's single copy of what both define.
  enum class Binding { kProgramFirst, kOwnFirst };

  explicit LazyLibrary(const char* soname, Place place = Place::kSearchPath,
                       Binding binding = Binding::kProgramFirst)
      : soname_(soname), place_(place), binding_(binding) {}
  LazyLibrary(const char* soname, Place place, std::vector<const char*> needs)
      : soname_(soname), place_(place), needs_(std::move(needs)) {}
  LazyLibrary(const LazyLibrary&) = delete;
  LazyLibrary& operator=(const LazyLibrary&) = delete;

  // Whether the library is loaded, loading it the first time; `why` says
  // what failed. The file the loader would open (beside the runtime, or the
  // first found along the search path) must be a whole regular file (a
  // damaged or truncated one, a pipe or a folder in its place is refused
  // before the loader maps it) and is opened by that path; every function
  // the runtime needs of it (Needs) must be there, else it is not loaded.
  bool Load(std::string& why) const;
  // Names a function the runtime calls, checked at Load. Called before the
  // first Load (TV_LAZY_FUNCTION does, as the program starts); answers true.
  bool Needs(const char* name) const;
  // A function of the library. Reached before a successful Load, or for a
  // function the library lacks, it throws std::runtime_error saying which.
  // A function named by Needs is the one Load found: no look-up of the
  // loader's, which waits while another thread loads a library.
  void* Function(const char* name) const;

 private:
  void Open() const;

  const char* soname_;
  Place place_;
  Binding binding_ = Binding::kProgramFirst;
  mutable std::once_flag once_;
  mutable void* handle_ = nullptr;
  mutable std::string why_;
  mutable std::vector<const char*> needs_;
  // Where each function of needs_ is, found as the library is loaded.
  mutable std::vector<void*> found_;
};

}  // namespace tv

// Defines the library function `name`, declared by the library's header, as
// one that calls the loaded library's own. Hidden: nothing outside the
// runtime, the loaded library itself included, is bound to it.
#define TV_LAZY_FUNCTION(library, ret, name, params, args)                               \
  [[maybe_unused]] static const bool tv_lazy_needs_##name = (library).Needs(#name);      \
  __attribute__((visibility("hidden"))) ret name params {                                \
    static const auto fn = reinterpret_cast<decltype(&name)>((library).Function(#name)); \
    return fn args;                                                                      \
  }
