#include "db/sql/DialectoOracle.h"

#include <set>

#include "db/ado/CadenaConexion.h"
#include "db/sql/ArgumentoInvalido.h"
#include "db/sql/FechaDMA.h"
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

// Rule 4: quoted dates become TO_DATE calls. Literals are found in the text
// as it came in; the replacements go to a copy. A literal met again is not
// replaced again: the replacement already covered every occurrence, and
// doing it once per occurrence only nests TO_DATE calls that the loop below
// removes, at a cost that grows with the cube of the repetitions.
std::string Fechas(const std::string& s) {
    std::string copia = s;
    std::set<std::string_view> vistos;
    size_t pos = 0;
    for (;;) {
        const size_t abre = s.find('\'', pos);
        if (abre == std::string::npos) break;
        const size_t cierra = s.find('\'', abre + 1);
        if (cierra == std::string::npos) textosql::LanzarArgumentoInvalido();
        const std::string_view literal = std::string_view(s).substr(abre + 1, cierra - abre - 1);
        pos = cierra + 1;
        if (!vistos.insert(literal).second) continue;
        if (auto fecha = InterpretarFechaDMA(literal)) {
            const std::string conComillas = "'" + std::string(literal) + "'";
            copia = Reemplazar(copia, conComillas, "TO_DATE('" + FechaDDMMYYYY(*fecha) + "','DD/MM/YYYY')");
        }
    }
    // Undo the wrapping of literals that were already inside TO_DATE. Each
    // round shortens the text, so the loop ends.
    while (Contiene(copia, "TO_DATE(TO_DATE(")) {
        copia = Reemplazar(copia, "TO_DATE(TO_DATE(", "TO_DATE(");
        copia = Reemplazar(copia, "'DD/MM/YYYY'),'DD/MM/YYYY')", "'DD/MM/YYYY')");
    }
    return copia;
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

    s = LimiteDeFilas(s);
    s = Longitud(std::move(s));
    s = ComillasDobles(std::move(s));
    s = Fechas(s);
    s = Reemplazar(s, "Charindex", "InStr");
    s = Reemplazar(s, "CONVERT(NVARCHAR,", "TO_CHAR(");
    s = Reemplazar(s, "CONVERT(INT,", "TO_NUMBER(");
    s = VaciosANulos(std::move(s));
    s = Estilo103(std::move(s));
    s = Reemplazar(s, "SUBSTRING(", "SUBSTR(");
    s = Reemplazar(s, "ISNULL(", "NVL(");
    return s;
}

}  // namespace holdara
