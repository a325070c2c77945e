/*
 * Factory returning a new MotorOdbc behind the Motor interface; the caller owns it.
 */
#include "db/ado/Motor.h"
#include "db/odbc/MotorOdbc.h"

namespace holdara {

std::unique_ptr<Motor> CrearMotorOdbc() { return std::make_unique<MotorOdbc>(); }

}  // namespace holdara
