#include "db/sql/Sinonimos.h"

#include <algorithm>
#include <functional>

#include "db/sql/SegmentosSql.h"
#include "db/sql/TextoSinCaso.h"
#include "db/tsql/Analizador.h"
#include "db/tsql/ErrorTsql.h"
#include "db/tsql/Lexico.h"

namespace holdara {

using namespace textosql;

namespace {

struct Contexto {
    char antes, despues;
};
// A, B, C, D, E, F: a name is recognised only between these characters.
constexpr Contexto kContextos[] = {{' ', ' '}, {'(', ' '}, {' ', '.'}, {'(', '.'}, {',', '.'}, {'{', '.'}};
constexpr size_t kHastaE = 5, kHastaF = 6;

enum class Exencion { Ninguna, Deposito, Familias };

struct Grupo {
    const char* Nombre;
    const char* Sinonimo;
    size_t Contextos;
    Exencion Exento;
};
// In the order they are applied. The last view's name really is spelled with
// an underscore the table lacks.
constexpr Grupo kGrupos[] = {
    {"MA_CUENTAS", "SS_MA_CUENTAS", kHastaF, Exencion::Ninguna},
    {"V_TA_DEPOSITO", "SS_V_TA_DEPOSITO", kHastaE, Exencion::Deposito},
    {"MV_ASIENTOS", "SS_MV_ASIENTOS", kHastaE, Exencion::Ninguna},
    {"V_TA_FAMILIAS", "SS_V_TA_FAMILIAS", kHastaE, Exencion::Familias},
    {"V_TA_CAJAS", "SS_V_TA_CAJAS", kHastaE, Exencion::Ninguna},
    {"AC_CUENTASDIARIO", "SS_AC_CUENTASDIARIO", kHastaE, Exencion::Ninguna},
    {"AC_CUENTASDIARIO_CCOSTO", "SS_AC_CUENTAS_DIARIO_CCOSTO", kHastaE, Exencion::Ninguna},
};

std::string Sustituir(std::string s, std::string_view nombre, std::string_view reemplazo, size_t contextos) {
    for (size_t i = 0; i < contextos; ++i) {
        const Contexto c = kContextos[i];
        const std::string viejo = c.antes + std::string(nombre) + c.despues;
        const std::string nuevo = c.antes + std::string(reemplazo) + c.despues;
        s = Reemplazar(s, viejo, nuevo);
    }
    return s;
}

bool EsUnoDe(std::string_view programa, const std::vector<std::string>& nombres) {
    return std::any_of(nombres.begin(), nombres.end(),
                       [&](const std::string& n) { return !n.empty() && IgualesSinCaso(programa, n); });
}

bool Aplica(const Grupo& g, std::string_view programa, const ProgramasExentos& exentos) {
    switch (g.Exento) {
        case Exencion::Deposito: return !EsUnoDe(programa, exentos.Deposito);
        case Exencion::Familias: return !EsUnoDe(programa, exentos.Familias);
        case Exencion::Ninguna: break;
    }
    return true;
}

// The groups over code only (literals and comments are masked).
std::string SinonimosEnCodigo(std::string s, std::string_view Programa, const ProgramasExentos& exentos) {
    for (const Grupo& g : kGrupos) {
        if (!Aplica(g, Programa, exentos)) continue;
        s = Sustituir(std::move(s), g.Nombre, g.Sinonimo, g.Contextos);
        // Right after the first group, so that the name asked for as the real
        // table stays so.
        if (&g == &kGrupos[0]) s = Reemplazar(s, "@Admin_MA_CUENTAS", "MA_CUENTAS");
    }
    return Reemplazar(s, "@Admin_", "");
}

}  // namespace

std::string QuitarPrefijoAdmin(std::string_view texto) {
    return EnCodigo(texto, [](std::string s) { return Reemplazar(s, "@Admin_", ""); });
}

std::string SS_TSinonimos(std::string_view texto, bool gEsAdmin, bool gConfidencialidad, std::string_view Programa,
                          const ProgramasExentos& exentos) {
    if (gEsAdmin) return QuitarPrefijoAdmin(texto);
    if (ContieneEnCodigo(texto, "MV_ASIENTOS") && !gConfidencialidad) return QuitarPrefijoAdmin(texto);
    // Names inside literals and comments are data and remarks, not references.
    return EnCodigo(texto, [&](std::string s) { return SinonimosEnCodigo(std::move(s), Programa, exentos); });
}

std::string SinonimosAnalizados(std::string_view texto, bool gConfidencialidad, std::string_view Programa,
                                const ProgramasExentos& exentos) {
    std::string r;
    size_t copiado = 0;
    for (const tsql::Token& t : tsql::Lexico::Tokenizar(texto)) {
        if (t.Clase != tsql::ClaseToken::Palabra && t.Clase != tsql::ClaseToken::Nombre) continue;
        // The marker of the system's own statements (the commands refuse it
        // in what a person types): the real table, under its plain name.
        if (t.Clase == tsql::ClaseToken::Palabra && t.Texto.size() >= 7 &&
            IgualesSinCaso(std::string_view(t.Texto).substr(0, 7), "@Admin_")) {
            r.append(texto.substr(copiado, t.Posicion - copiado));
            r += t.Texto.substr(7);
            copiado = t.Fin;
            continue;
        }
        const Grupo* grupo = nullptr;
        for (const Grupo& g : kGrupos)
            if (IgualesSinCaso(t.Texto, g.Nombre)) grupo = &g;
        if (!grupo || !Aplica(*grupo, Programa, exentos)) continue;
        // MV_ASIENTOS is confidential only while the setting says so.
        if (!gConfidencialidad && IgualesSinCaso(grupo->Nombre, "MV_ASIENTOS")) continue;
        r.append(texto.substr(copiado, t.Posicion - copiado));
        if (t.Clase == tsql::ClaseToken::Nombre)
            r += texto[t.Posicion] + std::string(grupo->Sinonimo) + texto[t.Fin - 1];
        else
            r += grupo->Sinonimo;
        copiado = t.Fin;
    }
    r.append(texto.substr(copiado));
    // Nothing runs that the reader cannot read: an unread reference could
    // reach the real table.
    tsql::Lote lote = tsql::Analizador::Analizar(r);
    // A user who is not an administrator stays in the database the access
    // check let them into.
    std::function<void(const std::vector<tsql::PtrSentencia>&)> sinUse = [&](const auto& sentencias) {
        for (const auto& x : sentencias) {
            if (x->Clase == tsql::ClaseSentencia::Usar)
                throw tsql::ErrorTsql::NoAdmitido("USE for a user who is not an administrator");
            sinUse(x->Entonces);
            sinUse(x->SiNo);
        }
    };
    sinUse(lote.Sentencias);
    return r;
}

bool PideTablaReal(std::string_view texto) { return ContieneEnCodigo(texto, "@Admin_"); }

}  // namespace holdara
