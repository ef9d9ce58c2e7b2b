/*
 * Makes the one handle on the PostgreSQL client library that the process shares, and gives the
 * libpq functions the driver uses definitions that go through it. Code such as connection.cpp
 * includes libpq-fe.h and calls PQexec or PQfinish by their usual names; those calls land on the
 * definitions below, which reach the real functions by way of ClientLibrary(). Connection::OpenNow
 * calls Load on the same handle before its first libpq call, so a machine without the library gets
 * a Status carrying the reason instead of a connection.
 */
#include "platform/data/pg/client_library.h"

#include <libpq-fe.h>

namespace tv::data::pg {

// Every caller gets the same object, so a Load made on one thread serves the others.
// Connection::OpenAhead relies on this: its caller's thread loads the library while the login
// thread waits, and that thread's OpenNow then asks the same handle.
const LazyLibrary& ClientLibrary() {
  // Being a function's static, the handle is made at the first call, and once only even when two
  // threads arrive together. The 5 in the name is the library's binary interface number: the
  // declarations taken from libpq-fe.h have to agree with that interface.
  static const LazyLibrary lib("libpq.so.5", LazyLibrary::Place::kSearchPath,
                               LazyLibrary::Binding::kOwnFirst);
  return lib;
}

}  // namespace tv::data::pg

// The library's functions the driver calls.
#define TV_PQ(ret, name, params, args) \
  TV_LAZY_FUNCTION(tv::data::pg::ClientLibrary(), ret, name, params, args)

// These stand outside the namespace because libpq-fe.h declares the same names globally, and each
// parameter list has to match its declaration there. The parameters and the arguments are each
// wrapped in parentheses so that their commas do not split them into more macro arguments:
// PQgetvalue passes (res, tup_num, field_num) as one. The arguments repeat the parameters' names
// in the same order, and a function without parameters, such as PQlibVersion, takes (void) and ().
// A further libpq function called by the driver needs its own entry in this list.
TV_PQ(PGconn*, PQconnectStartParams,
      (const char* const* keywords, const char* const* values, int expand_dbname),
      (keywords, values, expand_dbname))
TV_PQ(PostgresPollingStatusType, PQconnectPoll, (PGconn * conn), (conn))
TV_PQ(int, PQsocket, (const PGconn* conn), (conn))
TV_PQ(PQconninfoOption*, PQconninfo, (PGconn * conn), (conn))
TV_PQ(void, PQfinish, (PGconn * conn), (conn))
TV_PQ(PQconninfoOption*, PQconninfoParse, (const char* conninfo, char** errmsg), (conninfo, errmsg))
TV_PQ(void, PQconninfoFree, (PQconninfoOption * options), (options))
TV_PQ(PGcancel*, PQgetCancel, (PGconn * conn), (conn))
TV_PQ(void, PQfreeCancel, (PGcancel * cancel), (cancel))
TV_PQ(int, PQcancel, (PGcancel * cancel, char* errbuf, int errbufsize), (cancel, errbuf, errbufsize))
TV_PQ(ConnStatusType, PQstatus, (const PGconn* conn), (conn))
TV_PQ(PGTransactionStatusType, PQtransactionStatus, (const PGconn* conn), (conn))
TV_PQ(char*, PQerrorMessage, (const PGconn* conn), (conn))
TV_PQ(const char*, PQparameterStatus, (const PGconn* conn, const char* paramName), (conn, paramName))
TV_PQ(int, PQserverVersion, (const PGconn* conn), (conn))
TV_PQ(PQnoticeProcessor, PQsetNoticeProcessor, (PGconn * conn, PQnoticeProcessor proc, void* arg),
      (conn, proc, arg))
TV_PQ(PGresult*, PQexec, (PGconn * conn, const char* query), (conn, query))
TV_PQ(PGresult*, PQexecParams,
      (PGconn * conn, const char* command, int nParams, const Oid* paramTypes, const char* const* paramValues,
       const int* paramLengths, const int* paramFormats, int resultFormat),
      (conn, command, nParams, paramTypes, paramValues, paramLengths, paramFormats, resultFormat))
TV_PQ(PGresult*, PQprepare,
      (PGconn * conn, const char* stmtName, const char* query, int nParams, const Oid* paramTypes),
      (conn, stmtName, query, nParams, paramTypes))
TV_PQ(PGresult*, PQexecPrepared,
      (PGconn * conn, const char* stmtName, int nParams, const char* const* paramValues,
       const int* paramLengths, const int* paramFormats, int resultFormat),
      (conn, stmtName, nParams, paramValues, paramLengths, paramFormats, resultFormat))
TV_PQ(int, PQsendQuery, (PGconn * conn, const char* query), (conn, query))
TV_PQ(int, PQsendQueryParams,
      (PGconn * conn, const char* command, int nParams, const Oid* paramTypes, const char* const* paramValues,
       const int* paramLengths, const int* paramFormats, int resultFormat),
      (conn, command, nParams, paramTypes, paramValues, paramLengths, paramFormats, resultFormat))
TV_PQ(int, PQsetSingleRowMode, (PGconn * conn), (conn))
TV_PQ(int, PQlibVersion, (void), ())
TV_PQ(int, PQenterPipelineMode, (PGconn * conn), (conn))
TV_PQ(int, PQexitPipelineMode, (PGconn * conn), (conn))
TV_PQ(int, PQpipelineSync, (PGconn * conn), (conn))
TV_PQ(int, PQsendFlushRequest, (PGconn * conn), (conn))
TV_PQ(int, PQflush, (PGconn * conn), (conn))
TV_PQ(int, PQsendPrepare,
      (PGconn * conn, const char* stmtName, const char* query, int nParams, const Oid* paramTypes),
      (conn, stmtName, query, nParams, paramTypes))
TV_PQ(int, PQsendQueryPrepared,
      (PGconn * conn, const char* stmtName, int nParams, const char* const* paramValues,
       const int* paramLengths, const int* paramFormats, int resultFormat),
      (conn, stmtName, nParams, paramValues, paramLengths, paramFormats, resultFormat))
TV_PQ(PGresult*, PQgetResult, (PGconn * conn), (conn))
TV_PQ(ExecStatusType, PQresultStatus, (const PGresult* res), (res))
TV_PQ(char*, PQresultErrorField, (const PGresult* res, int fieldcode), (res, fieldcode))
TV_PQ(int, PQntuples, (const PGresult* res), (res))
TV_PQ(int, PQnfields, (const PGresult* res), (res))
TV_PQ(char*, PQfname, (const PGresult* res, int field_num), (res, field_num))
TV_PQ(Oid, PQftype, (const PGresult* res, int field_num), (res, field_num))
TV_PQ(char*, PQcmdTuples, (PGresult * res), (res))
TV_PQ(char*, PQgetvalue, (const PGresult* res, int tup_num, int field_num), (res, tup_num, field_num))
TV_PQ(int, PQgetlength, (const PGresult* res, int tup_num, int field_num), (res, tup_num, field_num))
TV_PQ(int, PQgetisnull, (const PGresult* res, int tup_num, int field_num), (res, tup_num, field_num))
TV_PQ(void, PQclear, (PGresult * res), (res))
TV_PQ(void, PQfreemem, (void* ptr), (ptr))
TV_PQ(PGresult*, PQdescribePrepared, (PGconn * conn, const char* stmt), (conn, stmt))
TV_PQ(char*, PQescapeLiteral, (PGconn * conn, const char* str, size_t len), (conn, str, len))
TV_PQ(int, PQgetCopyData, (PGconn * conn, char** buffer, int async), (conn, buffer, async))
TV_PQ(int, PQconsumeInput, (PGconn * conn), (conn))
