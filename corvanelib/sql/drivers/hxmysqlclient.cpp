/*
 * Finds the client library at run time and fills one table of function pointers from it. The first
 * api() call runs load(), which opens a library, binds the functions and initialises it; later
 * calls return the same pointer, or null if any step failed.
 */
#include "sql/drivers/hxmysqlclient.h"

#include <dlfcn.h>
#include <initializer_list>

namespace corvane::mysqlclient {

namespace {

// The slot's type supplies the signature for the cast, so the declaration in Api must match the
// library's function.
template <typename F>
bool bind(void* lib, const char* name, F* slot)
{
    *slot = reinterpret_cast<F>(dlsym(lib, name));
    return *slot != nullptr;
}

Api* load()
{
    static Api a;
    void* lib = nullptr;
    // The first name that opens wins; the others are not tried, even if binding fails later.
    for (const char* name : {"libmariadb.so.3", "libmariadb.so", "libmysqlclient.so.21"})
        if ((lib = dlopen(name, RTLD_NOW | RTLD_LOCAL)))
            break;
    if (!lib)
        return nullptr;
    const bool ok = bind(lib, "mysql_server_init", &a.server_init) && bind(lib, "mysql_init", &a.init) &&
                    bind(lib, "mysql_options", &a.options) && bind(lib, "mysql_real_connect", &a.real_connect) &&
                    bind(lib, "mysql_close", &a.close) && bind(lib, "mysql_error", &a.error) &&
                    bind(lib, "mysql_errno", &a.errno_) && bind(lib, "mysql_real_query", &a.real_query) &&
                    bind(lib, "mysql_store_result", &a.store_result) && bind(lib, "mysql_free_result", &a.free_result) &&
                    bind(lib, "mysql_num_fields", &a.num_fields) && bind(lib, "mysql_num_rows", &a.num_rows) && bind(lib, "mysql_fetch_fields", &a.fetch_fields) &&
                    bind(lib, "mysql_fetch_row", &a.fetch_row) && bind(lib, "mysql_fetch_lengths", &a.fetch_lengths) &&
                    bind(lib, "mysql_field_count", &a.field_count) &&
                    bind(lib, "mysql_affected_rows", &a.affected_rows) && bind(lib, "mysql_autocommit", &a.autocommit) &&
                    bind(lib, "mysql_set_character_set", &a.set_character_set) &&
                    bind(lib, "mysql_real_escape_string", &a.real_escape_string);
    // One missing function rejects the library, so callers need to test only api() itself, not
    // single pointers.
    if (!ok) {
        dlclose(lib);
        return nullptr;
    }
    // Thread set-up of the library, before any thread uses it.
    if (a.server_init(0, nullptr, nullptr) != 0)
        return nullptr;
    return &a;
}

}  // namespace

const Api* api()
{
    // A static local is initialised once, even with several threads calling, and a failure is
    // remembered too.
    static const Api* a = load();
    return a;
}

}  // namespace corvane::mysqlclient
