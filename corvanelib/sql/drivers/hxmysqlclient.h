// The MySQL/MariaDB client library, loaded at run time: the MySQL drivers are
// offered only where libmariadb (or libmysqlclient) can be loaded, and the
// program starts without it.
#pragma once

#include <mysql.h>

namespace corvane::mysqlclient {

struct Api {
    int (*server_init)(int, char**, char**);
    MYSQL* (*init)(MYSQL*);
    int (*options)(MYSQL*, enum mysql_option, const void*);
    MYSQL* (*real_connect)(MYSQL*, const char*, const char*, const char*, const char*, unsigned int, const char*,
                           unsigned long);
    void (*close)(MYSQL*);
    const char* (*error)(MYSQL*);
    unsigned int (*errno_)(MYSQL*);
    int (*real_query)(MYSQL*, const char*, unsigned long);
    MYSQL_RES* (*store_result)(MYSQL*);
    void (*free_result)(MYSQL_RES*);
    unsigned int (*num_fields)(MYSQL_RES*);
    my_ulonglong (*num_rows)(MYSQL_RES*);
    MYSQL_FIELD* (*fetch_fields)(MYSQL_RES*);
    MYSQL_ROW (*fetch_row)(MYSQL_RES*);
    unsigned long* (*fetch_lengths)(MYSQL_RES*);
    unsigned int (*field_count)(MYSQL*);
    my_ulonglong (*affected_rows)(MYSQL*);
    my_bool (*autocommit)(MYSQL*, my_bool);
    int (*set_character_set)(MYSQL*, const char*);
    unsigned long (*real_escape_string)(MYSQL*, char*, const char*, unsigned long);
};

// The loaded library, or null when no client library can be loaded (tried once).
const Api* api();

}  // namespace corvane::mysqlclient
