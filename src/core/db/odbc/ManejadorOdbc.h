#pragma once
// Owner of one ODBC handle (environment, connection or statement): frees it
// when it goes out of scope, so that an exception cannot leak a handle.

#include <sql.h>

namespace holdara {

class ManejadorOdbc {
public:
    ManejadorOdbc() = default;
    // Allocates a handle of `tipo` under `padre` (SQL_NULL_HANDLE for the
    // environment). Throws ErrorMotor when the driver manager refuses.
    ManejadorOdbc(SQLSMALLINT tipo, SQLHANDLE padre);
    ~ManejadorOdbc();

    ManejadorOdbc(ManejadorOdbc&& otro) noexcept;
    ManejadorOdbc& operator=(ManejadorOdbc&& otro) noexcept;
    ManejadorOdbc(const ManejadorOdbc&) = delete;
    ManejadorOdbc& operator=(const ManejadorOdbc&) = delete;

    SQLHANDLE Get() const { return h_; }
    SQLSMALLINT Tipo() const { return tipo_; }
    explicit operator bool() const { return h_ != SQL_NULL_HANDLE; }

    void Liberar();

private:
    SQLSMALLINT tipo_ = 0;
    SQLHANDLE h_ = SQL_NULL_HANDLE;
};

}  // namespace holdara
