#include "db/ScriptOracle.h"

#include "db/sql/SegmentosSql.h"
#include "util/Utilidades.h"

namespace holdara {

namespace {

// Every occurrence, ignoring case, left to right; replaced text is not searched again.
std::string ReemplazarSinCaso(const std::string& texto, std::string_view viejo, std::string_view nuevo) {
    std::string r;
    size_t desde = 0;
    for (size_t p; (p = Utilidades::BuscarSinMayusculas(texto, viejo, desde)) != std::string::npos;) {
        r.append(texto, desde, p - desde);
        r += nuevo;
        desde = p + viejo.size();
    }
    r.append(texto, desde);
    return r;
}

// The replacements over code: literals and comments are masked.
std::string NormalizarCodigo(std::string script) {
    // "\r\nGO " twice, as the suite did; "\r\n" comes after "\r", so it never
    // matches and line feeds stay in the text.
    static const char* const kReemplazos[][2] = {
        {"SET NOCOUNT ON", ""},           {"SET NOCOUNT OFF", ""},         {" GO ", " "},
        {"\r\nGO ", " "},                 {"\r\nGO ", " "},                {"\r\nGO\r\n", " "},
        {"\r", " "},                      {"\r\n", " "},                   {"BEGIN TRANSACTION", "SET TRANSACTION"},
        {"BEGIN TRANS", "SET TRANSACTION"}, {"COMMIT TRANSACTION", "COMMIT"}, {"COMMIT TRANS", "COMMIT"},
        {"ROLLBACK TRANSACTION", "ROLLBACK"}, {"ROLLBACK TRANS", "ROLLBACK"}};
    std::string r(std::move(script));
    for (const auto& par : kReemplazos) r = ReemplazarSinCaso(r, par[0], par[1]);
    return r;
}

// "No occurrence" of the search, as the suite wrote it: only positions below count.
constexpr size_t kNinguna = 1999999;

// The first keyword occurrence at or after `desde`, or kNinguna.
size_t ProximaClave(const std::string& script, size_t desde) {
    static const char* const kClaves[] = {"INSERT ", "DELETE ", "UPDATE ", "CREATE ", "DROP ", "ALTER ",
                                          "SET TRANSACTION", "COMMIT", "ROLLBACK", "IF NOT EXIST", "IF EXIST",
                                          "GRANT "};
    size_t menor = kNinguna;
    for (const char* clave : kClaves) {
        size_t p = Utilidades::BuscarSinMayusculas(script, clave, desde);
        if (p != std::string::npos && p < menor) menor = p;
    }
    return menor;
}

}  // namespace

std::string NormalizarScriptOracle(std::string_view script) { return textosql::EnCodigo(script, NormalizarCodigo); }

// Keywords are looked for, and the script cut, in code only: a literal or a
// comment that holds "INSERT " or a line end stays whole in its statement.
std::string TextoNoEjecutadoOracle(std::string_view texto) {
    const textosql::TextoEnmascarado m(texto);
    const std::string script = NormalizarCodigo(m.Texto());
    const size_t primera = ProximaClave(script, 0);
    std::string_view antes = std::string_view(script).substr(0, primera < kNinguna ? primera : script.size());
    // Line feeds stay in the normalised text: they are blanks here too.
    const char* blancos = " \t\n\v\f";
    size_t ini = antes.find_first_not_of(blancos);
    if (ini == std::string_view::npos) return {};
    return m.Restaurar(antes.substr(ini, antes.find_last_not_of(blancos) - ini + 1));
}

std::vector<PasoScriptOracle> PartirScriptOracle(std::string_view texto) {
    const textosql::TextoEnmascarado m(texto);
    const std::string script = NormalizarCodigo(m.Texto());
    auto proxima = [&](size_t desde) { return ProximaClave(script, desde); };

    std::vector<PasoScriptOracle> pasos;
    for (size_t inicio = proxima(0); inicio < kNinguna;) {
        size_t siguiente = proxima(inicio + 1);
        size_t fin = siguiente < kNinguna ? siguiente : script.size();
        PasoScriptOracle paso;
        paso.Texto = Utilidades::Recortar(std::string_view(script).substr(inicio, fin - inicio));
        std::string mayus = Utilidades::Mayusculas(paso.Texto);
        if (mayus.rfind("SET TRANSACTION", 0) == 0)
            paso.Tipo = PasoScriptOracle::Clase::Comenzar;
        else if (mayus.rfind("COMMIT", 0) == 0)
            paso.Tipo = PasoScriptOracle::Clase::Confirmar;
        else if (mayus.rfind("ROLLBACK", 0) == 0)
            paso.Tipo = PasoScriptOracle::Clase::Deshacer;
        paso.Texto = m.Restaurar(paso.Texto);
        pasos.push_back(std::move(paso));
        inicio = siguiente;
    }
    return pasos;
}

}  // namespace holdara
