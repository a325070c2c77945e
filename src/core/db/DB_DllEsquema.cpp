// The catalogue: whether a table or a column exists, adding a missing column.

#include "comun/Procedimiento.h"
#include "db/DB_Dll.h"
#include "db/ado/Ado.h"
#include "db/ado/Connection.h"
#include "db/ado/Recordset.h"
#include "util/Utilidades.h"

namespace holdara {

namespace {

// The suite's error dialog of the shared instance under the given label.
DialogoError DialogoCompartida(DB_Dll& db, const char* rutina) {
    return [&db, rutina](const ErrorRegistro& e) { return db.Compartida().TratamientoErrores(e, {}, rutina); };
}

bool NombreIgual(Recordset& rs, const char* columna, const std::string& buscado) {
    return Utilidades::IgualesSinMayusculas(Utilidades::Recortar(Utilidades::NuloATexto(rs.Fields(columna).Value())),
                                            buscado);
}

}  // namespace

bool DB_Dll::ExisteTablaDB(const std::string& Tabla) {
    bool existe = false;
    Recordset rs;
    const std::string buscada = Utilidades::Recortar(Tabla);
    Procedimiento(Politica::ReintentarIgnorar, DialogoCompartida(*this, "VerificaCampos"))
        .Paso([&] { rs = gCnn().OpenSchema(adSchemaTables); })
        .Paso([&] {
            if (rs.BOF()) Procedimiento::Fin();
        })
        .Paso([&] {
            for (; !rs.Eof(); rs.MoveNext()) {
                if (NombreIgual(rs, "TABLE_NAME", buscada)) {
                    existe = true;
                    return;
                }
            }
        })
        .Ejecutar();
    return existe;
}

bool DB_Dll::ExisteCampoDB(const std::string& Tabla, const std::string& Campo) {
    bool existe = false;
    Recordset rs;
    const std::string buscado = Utilidades::Recortar(Campo);
    Procedimiento(Politica::ReintentarIgnorar, DialogoCompartida(*this, "VerificaCampos"))
        .Paso([&] {
            // Oracle's catalogue is not asked: its columns are taken as present.
            if (Compartida().EsOracle()) {
                existe = true;
                Procedimiento::Fin();
            }
        })
        .Paso([&] { rs = gCnn().OpenSchema(adSchemaColumns, {gDBName, Vacio{}, Tabla, Vacio{}}); })
        .Paso([&] {
            if (rs.BOF()) Procedimiento::Fin();
        })
        .Paso([&] {
            for (; !rs.Eof(); rs.MoveNext()) {
                if (NombreIgual(rs, "COLUMN_NAME", buscado)) {
                    existe = true;
                    return;
                }
            }
        })
        .Ejecutar();
    return existe;
}

void DB_Dll::AddField(const std::string& Tabla, const std::string& Campo, const std::string& Tipo, bool PermiteNulos,
                      const std::optional<Valor>& ValorDefault) {
    std::string nulos, predeterminado, sentencia;
    Procedimiento(Politica::ReintentarIgnorar, DialogoCompartida(*this, "errAddField"))
        .Paso([&] { nulos = PermiteNulos ? " Null " : " Not Null "; })
        .Paso([&] {
            // Written as given: a text default must carry its own quotes.
            if (ValorDefault)
                predeterminado = " CONSTRAINT DF_" + Utilidades::Recortar(Tabla) + "_" + Utilidades::Recortar(Campo) +
                                 " DEFAULT (" + ValorATexto(*ValorDefault) + ")";
        })
        .Paso([&] { sentencia = "ALTER TABLE dbo." + Tabla + " ADD " + Campo + " " + Tipo + nulos + predeterminado; })
        .Paso([&] {
            // A rejected statement (the column is there already, a bad type)
            // leaves the table as it was, without a message.
            int64_t afectadas = 0;
            EjecutaConsultaSQL(sentencia, afectadas);
        })
        .Ejecutar();
}

bool DB_Dll::VerCampoDB(const std::string& Tabla, const std::string& Campo, bool Agregar, const std::string& Tipo,
                        bool PermiteNulos, const std::optional<Valor>& ValorDefault) {
    if (!ExisteTablaDB(Tabla)) return true;
    if (!ExisteCampoDB(Tabla, Campo) && Agregar) AddField(Tabla, Campo, Tipo, PermiteNulos, ValorDefault);
    return true;
}

}  // namespace holdara
