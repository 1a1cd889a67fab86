// The PostgreSQL client library is loaded the first time the platform calls into it, not when a program
// starts: loading it with the libraries it pulls in (TLS, Kerberos, LDAP) was a third of every program's
// start, and a program on SQLite never needs it. By the time a call comes, Qt's PostgreSQL driver has
// loaded the library for its connection, so the load below only finds it.
//
// Each function the platform uses is defined here and forwards to the library's own. The definitions are
// hidden: they serve this program's calls alone, and never stand in for the library's own functions
// towards Qt's driver or the library itself.
#pragma GCC visibility push(hidden)
#include <libpq-fe.h>
#pragma GCC visibility pop

#include <cstdio>
#include <cstdlib>
#include <dlfcn.h>

namespace {

// Returns the client library's handle, opened once per process; each forwarding function below
// reaches the library through it, so the first call to any of them is what opens it.
void* clientLibrary()
{
    // A static local is initialised exactly once, and C++ makes that initialisation thread-safe:
    // threads that make their first call together wait for one dlopen rather than racing.
    static void* const handle = [] {
        // The versioned soname is the file the runtime package installs. When Qt's driver already
        // has it loaded, dlopen returns the same handle and raises its reference count. RTLD_NOW
        // resolves all of its symbols now, so a broken dependency fails here and not at some later
        // call. RTLD_LOCAL keeps its symbols from serving libraries loaded afterwards.
        void* library = dlopen("libpq.so.5", RTLD_NOW | RTLD_LOCAL);
        // There is no error return: each caller expects a working function, so the process stops,
        // with dlerror()'s reason on stderr.
        if (!library) {
            std::fprintf(stderr, "the PostgreSQL client library could not be loaded: %s\n", dlerror());
            std::abort();
        }
        return library;
    }();
    return handle;
}

// Function must be the exact pointer type of the library's own prototype; the cast below cannot
// check it, so a wrong type would call with the wrong arguments.
template <typename Function>
Function clientFunction(const char* name)
{
    // dlsym on this handle searches the library and the libraries it pulls in, not this program.
    // So a name resolves to the library's function, and never to the same-named wrapper defined in
    // this file.
    void* function = dlsym(clientLibrary(), name);
    // A symbol the loaded library does not export is fatal, as a missing library is.
    if (!function) {
        std::fprintf(stderr, "the PostgreSQL client library lacks %s\n", name);
        std::abort();
    }
    // C++ leaves converting dlsym's void* to a function pointer conditionally supported, but POSIX
    // requires it to work.
    return reinterpret_cast<Function>(function);
}

} // namespace

// Defines an extern "C" function with the library's name and signature that forwards its
// arguments. The parenthesised lists are pasted as they stand, and #name gives the symbol string.
// The static pointer is looked up on that function's first call only. For example, the PQstatus
// line expands to ConnStatusType PQstatus(const PGconn* conn), which looks up "PQstatus" once and
// returns function(conn). For the void functions, returning a void call is valid C++.
#define VELMORA_CLIENT_FUNCTION(Result, name, parameters, arguments)                                   \
    extern "C" Result name parameters                                                                  \
    {                                                                                                  \
        static const auto function = clientFunction<Result(*) parameters>(#name);                    \
        return function arguments;                                                                     \
    }

// Each entry must repeat its prototype from libpq-fe.h, PQcmdTuples's non-const PGresult*
// included. The header's own declaration makes a differing parameter list a compile error, since
// C-linkage functions cannot be overloaded.
VELMORA_CLIENT_FUNCTION(ConnStatusType, PQstatus, (const PGconn* conn), (conn))
VELMORA_CLIENT_FUNCTION(PGTransactionStatusType, PQtransactionStatus, (const PGconn* conn), (conn))
VELMORA_CLIENT_FUNCTION(char*, PQerrorMessage, (const PGconn* conn), (conn))
VELMORA_CLIENT_FUNCTION(int, PQbackendPID, (const PGconn* conn), (conn))
VELMORA_CLIENT_FUNCTION(PGpipelineStatus, PQpipelineStatus, (const PGconn* conn), (conn))
VELMORA_CLIENT_FUNCTION(PGresult*, PQexec, (PGconn * conn, const char* query), (conn, query))
VELMORA_CLIENT_FUNCTION(PGresult*, PQexecParams,
                        (PGconn * conn, const char* command, int nParams, const Oid* paramTypes,
                         const char* const* paramValues, const int* paramLengths, const int* paramFormats,
                         int resultFormat),
                        (conn, command, nParams, paramTypes, paramValues, paramLengths, paramFormats, resultFormat))
VELMORA_CLIENT_FUNCTION(PGresult*, PQprepare,
                        (PGconn * conn, const char* stmtName, const char* query, int nParams, const Oid* paramTypes),
                        (conn, stmtName, query, nParams, paramTypes))
VELMORA_CLIENT_FUNCTION(PGresult*, PQexecPrepared,
                        (PGconn * conn, const char* stmtName, int nParams, const char* const* paramValues,
                         const int* paramLengths, const int* paramFormats, int resultFormat),
                        (conn, stmtName, nParams, paramValues, paramLengths, paramFormats, resultFormat))
VELMORA_CLIENT_FUNCTION(int, PQsendQueryParams,
                        (PGconn * conn, const char* command, int nParams, const Oid* paramTypes,
                         const char* const* paramValues, const int* paramLengths, const int* paramFormats,
                         int resultFormat),
                        (conn, command, nParams, paramTypes, paramValues, paramLengths, paramFormats, resultFormat))
VELMORA_CLIENT_FUNCTION(int, PQsendPrepare,
                        (PGconn * conn, const char* stmtName, const char* query, int nParams, const Oid* paramTypes),
                        (conn, stmtName, query, nParams, paramTypes))
VELMORA_CLIENT_FUNCTION(int, PQsendQueryPrepared,
                        (PGconn * conn, const char* stmtName, int nParams, const char* const* paramValues,
                         const int* paramLengths, const int* paramFormats, int resultFormat),
                        (conn, stmtName, nParams, paramValues, paramLengths, paramFormats, resultFormat))
VELMORA_CLIENT_FUNCTION(PGresult*, PQgetResult, (PGconn * conn), (conn))
VELMORA_CLIENT_FUNCTION(int, PQisBusy, (PGconn * conn), (conn))
VELMORA_CLIENT_FUNCTION(int, PQconsumeInput, (PGconn * conn), (conn))
VELMORA_CLIENT_FUNCTION(int, PQenterPipelineMode, (PGconn * conn), (conn))
VELMORA_CLIENT_FUNCTION(int, PQexitPipelineMode, (PGconn * conn), (conn))
VELMORA_CLIENT_FUNCTION(int, PQpipelineSync, (PGconn * conn), (conn))
VELMORA_CLIENT_FUNCTION(int, PQputCopyData, (PGconn * conn, const char* buffer, int nbytes), (conn, buffer, nbytes))
VELMORA_CLIENT_FUNCTION(int, PQputCopyEnd, (PGconn * conn, const char* errormsg), (conn, errormsg))
VELMORA_CLIENT_FUNCTION(int, PQgetCopyData, (PGconn * conn, char** buffer, int async), (conn, buffer, async))
VELMORA_CLIENT_FUNCTION(int, PQflush, (PGconn * conn), (conn))
VELMORA_CLIENT_FUNCTION(ExecStatusType, PQresultStatus, (const PGresult* res), (res))
VELMORA_CLIENT_FUNCTION(char*, PQresultErrorMessage, (const PGresult* res), (res))
VELMORA_CLIENT_FUNCTION(char*, PQresultErrorField, (const PGresult* res, int fieldcode), (res, fieldcode))
VELMORA_CLIENT_FUNCTION(int, PQntuples, (const PGresult* res), (res))
VELMORA_CLIENT_FUNCTION(int, PQnfields, (const PGresult* res), (res))
VELMORA_CLIENT_FUNCTION(char*, PQfname, (const PGresult* res, int field_num), (res, field_num))
VELMORA_CLIENT_FUNCTION(Oid, PQftype, (const PGresult* res, int field_num), (res, field_num))
VELMORA_CLIENT_FUNCTION(char*, PQcmdTuples, (PGresult * res), (res))
VELMORA_CLIENT_FUNCTION(char*, PQgetvalue, (const PGresult* res, int tup_num, int field_num), (res, tup_num, field_num))
VELMORA_CLIENT_FUNCTION(int, PQgetlength, (const PGresult* res, int tup_num, int field_num), (res, tup_num, field_num))
VELMORA_CLIENT_FUNCTION(int, PQgetisnull, (const PGresult* res, int tup_num, int field_num), (res, tup_num, field_num))
VELMORA_CLIENT_FUNCTION(void, PQclear, (PGresult * res), (res))
VELMORA_CLIENT_FUNCTION(void, PQfreemem, (void* ptr), (ptr))
