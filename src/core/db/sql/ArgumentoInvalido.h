#pragma once
// The platform's invalid-argument failure (5), raised where a text rule cannot
// take its argument apart; the caller's error handling receives it.

#include "comun/ErrorRegistro.h"

namespace holdara::textosql {

[[noreturn]] inline void LanzarArgumentoInvalido() {
    throw ErrorEjecucion(CodigoError::ArgumentoInvalido, "Invalid procedure call or argument");
}

}  // namespace holdara::textosql
