#pragma once
// The PostgreSQL client library, loaded when a run first reaches a server:
// most runs read a database file.
#include "platform/core/lazy_library.h"

namespace tv::data::pg {

const LazyLibrary& ClientLibrary();

}  // namespace tv::data::pg
