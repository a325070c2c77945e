// Placeholder until the ODBC engine exists: the ODBC engine replaces this body
// with `return std::make_unique<MotorOdbc>();` (keep the function here or move it
// next to the engine, but define it exactly once).
#include "db/ado/Motor.h"

namespace holdara {

std::unique_ptr<Motor> CrearMotorOdbc() {
    throw ErrorMotor(CodigoError::FalloNoEspecificado, "ODBC connections are not available in this build",
                     "holdara");
}

}  // namespace holdara
