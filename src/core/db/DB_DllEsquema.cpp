// The catalogue: whether a table or a column exists, adding a missing column.

#include "comun/Procedimiento.h"
#include "db/DB_Dll.h"
#include "db/ado/Ado.h"
#include "db/ado/Connection.h"
#include "db/ado/Recordset.h"
#include "util/Utilidades.h"

namespace holdara {

bool DB_Dll::ExisteTablaDB(const std::string& Tabla) {
    bool existe = false;
    Recordset rs;
    const std::string buscada = Utilidades::Recortar(Tabla);
    Procedimiento(Politica::ReintentarIgnorar,
                  [this](const ErrorRegistro& e) { return Compartida().TratamientoErrores(e, {}, "VerificaCampos"); })
        .Paso([&] { rs = gCnn().OpenSchema(adSchemaTables); })
        .Paso([&] {
            if (rs.State() == adStateClosed || rs.BOF()) Procedimiento::Fin();
        })
        .Paso([&] {
            for (; !rs.Eof(); rs.MoveNext()) {
                std::string nombre = Utilidades::NuloATexto(rs.Fields("TABLE_NAME").Value());
                if (Utilidades::IgualesSinMayusculas(Utilidades::Recortar(nombre), buscada)) {
                    existe = true;
                    return;
                }
            }
        })
        .Ejecutar();
    return existe;
}

}  // namespace holdara
