/*
 * Builds script statements. AgregarCampoSQL fills a column list with values already written as
 * SQL, and ArmarSentenciaSQL turns that list into one INSERT or UPDATE and then resets it.
 * ConvertirTop adapts a TOP query for an Oracle connection.
 */
#include "db/sql/SentenciasSQL.h"

#include "db/sql/ArgumentoInvalido.h"
#include "db/sql/DialectoOracle.h"
#include "db/sql/SegmentosSql.h"
#include "db/sql/TextoSinCaso.h"
#include "db/sql/ValorSQL.h"
#include "util/Utilidades.h"

namespace holdara {

using namespace textosql;

std::string ConvertirTop(std::string_view Sentencia, std::string_view gConnString) {
    std::string texto(Sentencia);
    if (!EsConexionOracle(gConnString)) return texto;
    // A single word is only renamed: LEN in any case becomes LENGTH, and any other word comes back
    // as it is.
    if (Utilidades::ContarPalabras(texto) <= 1) return IgualesSinCaso(texto, "LEN") ? "LENGTH" : texto;
    // On code only: a "top " or "*" inside a literal or comment is not the query's.
    return EnCodigo(texto, [](std::string t) {
        if (!Contiene(t, "top ")) return t;
        const size_t p = Buscar(t, "top");
        const std::string cabeza = t.substr(0, p);
        const std::string resto = t.substr(p + 3);
        const size_t asterisco = resto.find('*');
        if (asterisco == std::string::npos) LanzarArgumentoInvalido();
        const std::string n = resto.substr(0, asterisco);
        const std::string cola = resto.substr(asterisco + 1);
        return cabeza + " * " + cola + " WHERE ROWNUM <= " + n;
    });
}

void AgregarCampoSQL(ListaCamposSQL& gCamposSQL, const std::string& Campo, std::string& Valor,
                     std::string_view Tipo, bool Reiniciar) {
    if (Reiniciar) gCamposSQL.assign(1, CampoSQL{});
    else gCamposSQL.emplace_back();
    // Quotes are removed before the NULL test, so 'null' also becomes Null.
    Valor = Reemplazar(Valor, "'", "");
    CampoSQL& ultimo = gCamposSQL.back();
    ultimo.Campo = Campo;
    ultimo.Valor = IgualesSinCaso(Valor, "NULL") ? "Null" : SQLValue(Valor, Tipo);
}

void ArmarSentenciaSQL(ListaCamposSQL& Campos, std::vector<std::string>& Sentencias, std::string_view Tabla,
                       bool EsUpdate, std::string& Condicion, bool Conservar) {
    std::string sentencia;
    if (EsUpdate) {
        std::string asignaciones;
        for (size_t i = 0; i < Campos.size(); ++i) {
            if (i) asignaciones += ",";
            asignaciones += Campos[i].Campo + " = " + Campos[i].Valor;
        }
        // The WHERE test looks at code only; a Condicion of ID = 5 becomes " WHERE ID = 5" and is
        // written back.
        if (!ContieneEnCodigo(Condicion, "WHERE")) Condicion = " WHERE " + Condicion;
        sentencia = "UPDATE " + std::string(Tabla) + " SET " + asignaciones + " " + Condicion;
    } else {
        std::string columnas, valores;
        for (size_t i = 0; i < Campos.size(); ++i) {
            if (i) {
                columnas += ",";
                valores += ",";
            }
            columnas += Campos[i].Campo;
            valores += Campos[i].Valor;
        }
        sentencia = "INSERT INTO " + std::string(Tabla) + " (" + columnas + ") VALUES (" + valores + ")";
    }
    Sentencias.push_back(std::move(sentencia));
    Sentencias.emplace_back();
    // The list is reset to one empty record, not to an empty list.
    if (!Conservar) Campos.assign(1, CampoSQL{});
}

}  // namespace holdara
