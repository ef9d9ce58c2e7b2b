#pragma once
// Copies data files from an embedded database to the server: each table made
// from its schema, its rows under their own row ids (so that rows equal in a
// key keep their order), in one server transaction: a failure leaves the
// server's database without any of the copied tables.
#include <functional>
#include <memory>
#include <span>

#include "platform/data/database.h"
#include "platform/data/pg/connection.h"
#include "platform/data/schema.h"

namespace tv::data {

// `schemas` may hold aliases; a table is copied once. A table already on the
// server is an error unless `replace`, which drops it in the same transaction.
// Answers the rows copied through `rows` when given. `also` runs inside the
// same transaction, after the tables (what else the copy takes along).
Status CopyToServer(const std::shared_ptr<Database>& from, pg::Connection& to,
                    std::span<const std::shared_ptr<const Schema>> schemas, bool replace = false,
                    std::int64_t* rows = nullptr, const std::function<Status()>& also = nullptr);

}  // namespace tv::data
