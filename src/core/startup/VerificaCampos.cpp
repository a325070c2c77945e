/*
 * Lists a table's columns from the schema rowset of the shared connection, dropping the three
 * exclusions and filling the type list row by row alongside the names. The work runs under a
 * ReintentarIgnorar procedure whose dialog is titled "VerificaCampos", and the names are returned
 * only when Ejecutar reports that every step completed.
 */
#include "startup/VerificaCampos.h"

#include "comun/Procedimiento.h"
#include "comun/TratamientoErrores.h"
#include "db/DB_Dll.h"
#include "db/ado/Ado.h"
#include "db/ado/Connection.h"
#include "db/ado/Recordset.h"
#include "startup/ModGlobal.h"
#include "util/Utilidades.h"

namespace holdara {

namespace {

// Appends one item: alone while the list is still blank, after a comma otherwise.
void Agregar(std::string& lista, const std::string& item) {
    // A list holding only blanks counts as empty and is replaced, so " " followed by "Id" gives
    // "Id", not " ,Id".
    if (Utilidades::Recortar(lista).empty())
        lista = item;
    else
        lista += "," + item;
}

}  // namespace

std::string VerificaCampos(ModGlobal& global, const std::string& Tabla, const std::string& Excluir1,
                           const std::string& Excluir2, const std::string& Excluir3, bool ConCorchetes,
                           std::string& TiposDatos) {
    DB_Dll& db = global.DB();
    std::string lista;
    Recordset rs;
    bool completo = Procedimiento(Politica::ReintentarIgnorar, DialogoG(global.App(), "VerificaCampos"))
                        .Paso([&] { TiposDatos.clear(); })
                        .Paso([&] {
                            // The adSchemaColumns restrictions are catalogue, schema, table and
                            // column: the database name held by DB, any schema, this table and
                            // every column.
                            rs = db.gCnn().OpenSchema(adSchemaColumns, {db.gDBName, Vacio{}, Tabla, Vacio{}});
                        })
                        .Paso([&] {
                            // An empty rowset stops before the loop; lista is still empty then, so
                            // the result is empty text.
                            if (rs.BOF()) Procedimiento::Fin();
                        })
                        .Paso([&] {
                            for (; !rs.Eof(); rs.MoveNext()) {
                                // Both values are read before either list grows, so
                                // that a retried row is not added twice.
                                std::string nombre = Utilidades::NuloATexto(rs.Fields("COLUMN_NAME").Value());
                                if (Utilidades::IgualesSinMayusculas(nombre, Excluir3) ||
                                    Utilidades::IgualesSinMayusculas(nombre, Excluir2) ||
                                    Utilidades::IgualesSinMayusculas(nombre, Excluir1))
                                    continue;
                                std::string tipo = Utilidades::NuloATexto(rs.Fields("DATA_TYPE").Value());
                                Agregar(lista, ConCorchetes ? "[" + nombre + "]" : nombre);
                                Agregar(TiposDatos, tipo);
                            }
                        })
                        .Ejecutar();
    // When the procedure does not complete, the names gathered so far are dropped, but TiposDatos
    // keeps the codes already added.
    return completo ? lista : std::string();
}

}  // namespace holdara
