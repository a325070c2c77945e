#include "db/sql/DialectoOracle.h"

#include "db/ado/CadenaConexion.h"
#include "db/sql/ArgumentoInvalido.h"
#include "db/sql/FechaDMA.h"
#include "db/sql/SegmentosSql.h"
#include "db/sql/TextoSinCaso.h"
#include "util/Utilidades.h"

namespace holdara {

using namespace textosql;

namespace {

// Rule 1: TOP n becomes a ROWNUM condition placed before GROUP BY / ORDER BY.
std::string LimiteDeFilas(const std::string& valor) {
    if (!Contiene(valor, "top ")) return valor;
    // The first "top", even inside a longer word: the rule is textual.
    const size_t p = Buscar(valor, "top");
    const std::string cabeza = valor.substr(0, p);
    const std::string resto(QuitarBlancos(std::string_view(valor).substr(p + 3)));
    const size_t blanco = resto.find(' ');
    if (blanco == std::string::npos) textosql::LanzarArgumentoInvalido();
    const std::string n = resto.substr(0, blanco);
    std::string cuerpo = resto.substr(blanco + 1);

    std::string grupo, orden;
    if (size_t g = Buscar(valor, " GROUP BY "); g != NoEncontrado)
        grupo = valor.substr(g);
    else if (size_t o = Buscar(valor, "ORDER BY "); o != NoEncontrado)
        orden = valor.substr(o);

    const std::string limite = (Contiene(valor, " WHERE ") ? " AND ROWNUM <= " : " WHERE ROWNUM <= ") + n;
    cuerpo = Reemplazar(cuerpo, QuitarBlancos(grupo), " ");
    cuerpo = Reemplazar(cuerpo, QuitarBlancos(orden), " ");
    return cabeza + " " + cuerpo + " " + limite + " " + grupo + " " + orden;
}

// Rule 2.
std::string Longitud(std::string s) {
    for (const char* viejo : {" LEN(", " LEN (", " LEN  (", " LEN   (", " LEN    ("})
        s = Reemplazar(s, viejo, " LENGTH(");
    return s;
}

// Rule 3.
std::string ComillasDobles(std::string s) {
    for (char& c : s)
        if (c == '[' || c == ']') c = '"';
    return s;
}

// Rule 4: quoted dates become TO_DATE calls, each literal where it stands. A
// date already written inside TO_DATE(...,'DD/MM/YYYY') only gets its text in
// that form; inside any other TO_DATE it is left as written.
std::string Fechas(const std::string& s) {
    std::string r;
    size_t copiado = 0;
    for (const SegmentoSql& g : SegmentosSql(s)) {
        if (g.Tipo != SegmentoSql::Clase::Literal) continue;
        if (g.Abierto) textosql::LanzarArgumentoInvalido();
        const auto fecha = InterpretarFechaDMA(ContenidoLiteral(s, g));
        if (!fecha) continue;
        const std::string dma = "'" + FechaDDMMYYYY(*fecha) + "'";
        const bool enToDate = g.Inicio >= 8 && IgualesSinCaso(std::string_view(s).substr(g.Inicio - 8, 8), "TO_DATE(");
        std::string nuevo;
        if (!enToDate)
            nuevo = "TO_DATE(" + dma + ",'DD/MM/YYYY')";
        else if (Buscar(s, ",'DD/MM/YYYY')", g.Fin) == g.Fin)
            nuevo = dma;
        else
            continue;
        r.append(s, copiado, g.Inicio - copiado);
        r += nuevo;
        copiado = g.Fin;
    }
    r.append(s, copiado);
    return r;
}

// Rule 7: only from the first "WHERE " on.
std::string VaciosANulos(std::string s) {
    const size_t w = Buscar(s, "WHERE ");
    if (w == NoEncontrado) return s;
    s = Reemplazar(s, "= ''", " IS NULL ", w);
    return Reemplazar(s, "=''", " IS NULL ", Buscar(s, "WHERE "));
}

// Rule 8: style 103 directly inside TO_CHAR( becomes the date mask.
std::string Estilo103(std::string s) {
    size_t pos = Buscar(s, "103");
    while (pos != NoEncontrado) {
        const size_t parentesis = pos == 0 ? std::string::npos : s.rfind('(', pos - 1);
        // Fewer than eight characters up to the parenthesis cannot be TO_CHAR(.
        if (parentesis != std::string::npos && parentesis >= 7 &&
            IgualesSinCaso(std::string_view(s).substr(parentesis - 7, 8), "TO_CHAR("))
            s.replace(pos, 3, "'DD/MM/YYYY'");
        pos = Buscar(s, "103", pos + 3);
    }
    return s;
}

}  // namespace

bool EsConexionOracle(std::string_view gConnString, Dialecto informado) {
    if (informado == Dialecto::Oracle) return true;
    const std::string proveedor = Utilidades::Recortar(CadenaConexion::Proveedor(gConnString));
    return Utilidades::BuscarSinMayusculas(proveedor, "ORAOLEDB") == 0 ||
           Utilidades::BuscarSinMayusculas(proveedor, "MSDAORA") == 0;
}

std::string ORACLE_Dicc(std::string_view Valor, std::string_view gConnString, Dialecto informado) {
    std::string s(Valor);
    if (!EsConexionOracle(gConnString, informado)) return s;
    if (Utilidades::ContarPalabras(s) <= 1) return IgualesSinCaso(s, "LEN") ? "LENGTH" : s;

    // Every rule but the one on dates works on code only: what is inside a
    // literal or a comment reaches Oracle as typed.
    s = EnCodigo(s, [](std::string t) {
        t = LimiteDeFilas(t);
        t = Longitud(std::move(t));
        return ComillasDobles(std::move(t));
    });
    s = Fechas(s);
    return EnCodigo(s, [](std::string t) {
        t = Reemplazar(t, "Charindex", "InStr");
        t = Reemplazar(t, "CONVERT(NVARCHAR,", "TO_CHAR(");
        t = Reemplazar(t, "CONVERT(INT,", "TO_NUMBER(");
        t = VaciosANulos(std::move(t));
        t = Estilo103(std::move(t));
        t = Reemplazar(t, "SUBSTRING(", "SUBSTR(");
        return Reemplazar(t, "ISNULL(", "NVL(");
    });
}

}  // namespace holdara
