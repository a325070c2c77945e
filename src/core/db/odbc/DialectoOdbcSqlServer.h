#pragma once
// SQL Server behind its ODBC driver (FreeTDS): statements pass as they are;
// the current database is the connection's catalogue, the batch's own
// BEGIN/COMMIT TRAN are followed through @@TRANCOUNT, and a permission denied
// is told apart from a syntax error (both 42000) by its native number.

#include "db/odbc/DialectoOdbc.h"

namespace holdara {

class DialectoOdbcSqlServer final : public DialectoOdbc {
public:
    Dialecto Tipo() const override { return Dialecto::SqlServer; }
    bool CatalogoDeLaConexion() const override { return true; }
    void SeguirTransaccion(MotorOdbc& motor, const std::string& sentencia) override;
    const char* ConsultaIdentidad() const override { return "SELECT @@IDENTITY"; }
    bool PermisoDenegado(int32_t nativo) const override;
};

}  // namespace holdara
