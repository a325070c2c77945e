#pragma once
// Oracle behind its ODBC driver: one database per connection, no identity
// value, the client's character set fixed to UTF-8 before connecting, and
// ORA-01031 as a permission denied.

#include "db/odbc/DialectoOdbc.h"

namespace holdara {

class DialectoOdbcOracle final : public DialectoOdbc {
public:
    Dialecto Tipo() const override { return Dialecto::Oracle; }
    void PrepararCadena(std::string& cadena) const override;
    bool PermisoDenegado(int32_t nativo) const override { return nativo == 1031; }  // insufficient privileges
};

}  // namespace holdara
