#include "db/odbc/DialectoOdbcSqlServer.h"

#include "db/odbc/MotorOdbc.h"
#include "db/sql/TextoSinCaso.h"

namespace holdara {

void DialectoOdbcSqlServer::SeguirTransaccion(MotorOdbc& motor, const std::string& sentencia) {
    // Only the server knows what a batch did with BEGIN/COMMIT TRAN.
    if (!textosql::Contiene(sentencia, "TRAN")) return;
    try {
        ResultadoConsulta f = motor.ConsultaSuelta("SELECT @@TRANCOUNT");
        if (f.NumFilas() == 1) {
            const Valor cuenta = f.En(0, 0);
            if (auto n = std::get_if<int64_t>(&cuenta)) {
                // With autocommit off the driver's own transaction counts one.
                motor.TransaccionDeTexto(*n > (motor.TransaccionDeLaApi() ? 1 : 0));
            }
        }
    } catch (const ErrorMotor&) {
        // A lost link: the state is unknown, the caller sees the statement's own error.
    }
}

bool DialectoOdbcSqlServer::PermisoDenegado(int32_t nativo) const {
    // SQL Server reports these with SQLSTATE 42000, as it does syntax errors.
    switch (nativo) {
        case 229:    // The %ls permission was denied on the object
        case 230:    // The %ls permission was denied on the column
        case 262:    // %ls permission denied in database
        case 297:    // The user does not have permission to perform this action
        case 300:    // %ls permission was denied on object, database
        case 916:    // The server principal is not able to access the database under the current security context
        case 1088:   // Cannot find the object because it does not exist or you do not have permissions
        case 2571:   // User does not have permission to use DBCC
        case 8189:   // You do not have permission to run
        case 15151:  // Cannot find or alter the object, because it does not exist or you do not have permission
        case 15247:  // User does not have permission to perform this action
            return true;
        default: return false;
    }
}

}  // namespace holdara
