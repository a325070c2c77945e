/*
 * Turns a lookup request into the statement to run, in the order ArmarSentenciaConsulta tries
 * them: a text that already holds SELECT is passed on with the articles view swapped and Where
 * appended; a name the definition file lists gets a TOP select built from that record; otherwise
 * DefinicionAutomatica lists the table's own fields. PeticionConsulta is changed in place along
 * the way (Where bracketed, CampoBusqueda chosen), and the caller reads it back.
 */
#include "lookup/SentenciaConsulta.h"

#include "db/sql/SegmentosSql.h"
#include "lookup/DefinicionConsulta.h"
#include "util/Archivos.h"
#include "util/Utilidades.h"

namespace holdara {

namespace {

using U = Utilidades;

bool Contiene(const std::string& texto, std::string_view buscado) {
    return U::BuscarSinMayusculas(texto, buscado) != std::string::npos;
}

bool Igual(std::string_view a, std::string_view b) { return U::IgualesSinMayusculas(a, b); }

}  // namespace

int64_t TopConsultas(const std::string& valorTopConsArt) {
    Moneda n;
    try {
        n = U::TextoANumero(valorTopConsArt);
    } catch (const ErrorEjecucion&) {
        n = Moneda();
    }
    // A text that cannot be read counts as zero, and zero gives 1000; "250" gives 250.
    if (n == Moneda()) return 1000;
    return n.RedondearEntero();
}

void EncerrarWhere(std::string& Where) {
    std::string recortado = U::Recortar(Where);
    // "a=1" becomes " (a=1) ", with the untrimmed text inside; "(a=1)" and a single character are
    // left as they are.
    if (recortado.size() > 1 && recortado.front() != '(') Where = " (" + Where + ") ";
}

SentenciaConsulta DefinicionAutomatica(PeticionConsulta& p, const CamposDeTabla& campos) {
    SentenciaConsulta r;
    const std::string tabla = p.sql;  // exactly as the caller gave it
    // SentenciaOpcional wins before any field is read, and CampoBusqueda is not touched.
    if (!p.SentenciaOpcional.empty()) {
        r.Sentencia = p.SentenciaOpcional;
        return r;
    }
    std::string cols;
    if (Igual(tabla, "V_TA_DEPOSITO")) {
        cols = "Descripcion,IdDeposito,UnidadNegocio,";
        p.CampoBusqueda = "IDDEPOSITO";
    } else {
        const bool muestraIdentificadores = Igual(tabla, "v_mv_mutuales") || Igual(tabla, "V_MV_TROPA_STOCK");
        std::vector<std::string> nombres;
        if (campos) nombres = campos(tabla);
        // Each kept field is put in front, so the list ends up in reverse order. Fields ID,
        // CODIGO, DESCRIPCION, PRECIO give: ID skipped; CODIGO, with the list still empty, becomes
        // the search column; DESCRIPCION replaces it; the list ends as
        // "PRECIO,DESCRIPCION,CODIGO,".
        for (const auto& nombre : nombres) {
            if (Igual(nombre, "ID") || Igual(nombre, "FECHAHORA_MODIFICACION") || Igual(nombre, "FECHAHORA_GRABACION")) {
                if (muestraIdentificadores) {
                    cols = nombre + "," + cols;
                    p.CampoBusqueda = nombre;
                }
            } else if (Igual(nombre, "DESCRIPCION") || Igual(nombre, "NOMBRE") || Igual(nombre, "DETALLE")) {
                cols = nombre + "," + cols;
                p.CampoBusqueda = nombre;
            } else {
                if (cols.empty()) p.CampoBusqueda = nombre;
                cols = nombre + "," + cols;
            }
        }
    }
    // Drops the trailing comma; when no field was kept the list is " * ".
    cols = cols.empty() ? " * " : cols.substr(0, cols.size() - 1);
    // WHERE is written only when the trimmed filter is not empty.
    const std::string filtro = " " + p.Where;
    r.Sentencia = "SELECT TOP " + std::to_string(p.Top) + " " + cols + " FROM " + tabla +
                  (U::Recortar(filtro).empty() ? "" : " WHERE ") + filtro + " ORDER BY " + p.CampoBusqueda;
    return r;
}

SentenciaConsulta ArmarSentenciaConsulta(PeticionConsulta& p, const CamposDeTabla& campos) {
    EncerrarWhere(p.Where);

    // A whole statement: only the articles view is swapped for its stock view.
    if (Contiene(p.sql, "SELECT")) {
        SentenciaConsulta r;
        r.Sentencia = p.sql;
        if (Contiene(r.Sentencia, "V_MA_ARTICULOS"))
            r.Sentencia = textosql::EnCodigo(r.Sentencia, [](std::string t) {
                return U::ReemplazarTexto(t, "V_MA_ARTICULOS", "VT_MA_ARTICULOS");
            });
        // The Where, already bracketed above, gets " WHERE " in front unless it has one, and is
        // appended to the statement.
        if (!U::Recortar(p.Where).empty()) {
            if (!textosql::ContieneEnCodigo(p.Where, "WHERE")) p.Where = " WHERE " + p.Where;
            r.Sentencia += p.Where;
        }
        return r;
    }

    if (!p.UsarMascaras) return DefinicionAutomatica(p, campos);

    // Without a definition file the name goes to the list as it is (and the
    // list finds no rows in it).
    if (!ExisteArchivo(p.RutaMascaras)) return SentenciaConsulta{p.sql, false};

    // The first record whose cleaned table name equals the trimmed name, case ignored, is used.
    const std::string buscado = U::Recortar(p.sql);
    for (const auto& d : ArchivoConsultas::Leer(p.RutaMascaras)) {
        if (!Igual(DefinicionConsulta::Limpiar(d.Tabla), buscado)) continue;

        std::string tabla = DefinicionConsulta::Limpiar(d.Tabla);
        // "|" separators become commas and one leading or trailing comma is dropped: "|COD|DESC|"
        // gives "COD,DESC".
        std::string cols = U::Recortar(U::Reemplazar(d.Columnas, "|", ","));
        if (!cols.empty() && cols.front() == ',') cols.erase(0, 1);
        if (!cols.empty() && cols.back() == ',') cols.pop_back();
        if (cols.empty()) cols = "*";

        if (p.CampoBusqueda.empty()) {
            size_t coma = cols.find(',');
            // A single column with no search column gives an empty statement marked SinConfigurar.
            if (coma == std::string::npos) return SentenciaConsulta{{}, true};
            p.CampoBusqueda = cols.substr(0, coma);
        }

        std::string filtro = DefinicionConsulta::Limpiar(d.Filtro);
        // The record's own filter comes before the caller's Where; the default filter is used only
        // when both are empty.
        if (filtro.empty() && !U::Recortar(p.Where).empty()) filtro = p.Where;
        std::string filtroPorDefecto;
        if (Igual(tabla, "VT_PROVEEDORES") || Igual(tabla, "VT_CLIENTES")) {
            filtroPorDefecto = "Dada_De_Baja = 0";
        } else if (Igual(tabla, "V_MA_ARTICULOS")) {
            tabla = "VT_MA_ARTICULOS";
            filtroPorDefecto = "SUSPENDIDO = 0";
        }
        if (filtro.empty()) filtro = filtroPorDefecto;

        const std::string donde = U::Recortar(filtro).empty() ? "" : " WHERE ";
        const std::string top = "SELECT TOP " + std::to_string(p.Top) + " " + cols + " FROM " + tabla;
        SentenciaConsulta r;
        if (!p.CampoBusqueda.empty())
            r.Sentencia = top + "  with(nolock) " + donde + filtro + " ORDER BY " + p.CampoBusqueda;
        else
            r.Sentencia = top + " with(nolock) " + donde + filtro;
        return r;
    }
    // No record matched the name.
    return DefinicionAutomatica(p, campos);
}

}  // namespace holdara
