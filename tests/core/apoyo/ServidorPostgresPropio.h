#pragma once
// A PostgreSQL server of one test's own, for tests that restart it: the
// server of the whole run must stay up for the tests running beside them.
// Started, restarted and stopped by the functions of the run's script
// (scripts/servidor-pruebas.sh), in a folder inside the run's server folder.
// While the object lives, HOLDARA_PRUEBA_POSTGRESQL names this server, so the
// Postgres row of FormasDeConexion() makes its databases there.

#include <memory>
#include <string>

#include "apoyo/CarpetaPrueba.h"
#include "apoyo/FormaDeConexion.h"

namespace holdara::pruebas {

class ServidorPostgresPropio : public ServidorReiniciable {
public:
    ServidorPostgresPropio();  // throws std::runtime_error when it cannot start
    ~ServidorPostgresPropio() override;
    ServidorPostgresPropio(const ServidorPostgresPropio&) = delete;
    ServidorPostgresPropio& operator=(const ServidorPostgresPropio&) = delete;

    void Reiniciar() override;

private:
    std::string carpeta_;
    std::unique_ptr<VariableTemporal> cadena_;
};

}  // namespace holdara::pruebas
