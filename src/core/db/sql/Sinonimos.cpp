#include "db/sql/Sinonimos.h"

#include <algorithm>

#include "db/sql/TextoSinCaso.h"

namespace holdara {

using namespace textosql;

namespace {

struct Contexto {
    char antes, despues;
};
// A, B, C, D, E, F: a name is recognised only between these characters.
constexpr Contexto kContextos[] = {{' ', ' '}, {'(', ' '}, {' ', '.'}, {'(', '.'}, {',', '.'}, {'{', '.'}};
constexpr size_t kHastaE = 5, kHastaF = 6;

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

std::string SinPrefijoAdmin(std::string_view s) { return Reemplazar(s, "@Admin_", ""); }

}  // namespace

std::string SS_TSinonimos(std::string_view texto, bool gEsAdmin, bool gConfidencialidad, std::string_view Programa,
                          const ProgramasExentos& exentos) {
    if (gEsAdmin) return SinPrefijoAdmin(texto);
    if (Contiene(texto, "MV_ASIENTOS") && !gConfidencialidad) return SinPrefijoAdmin(texto);

    std::string s(texto);
    s = Sustituir(std::move(s), "MA_CUENTAS", "SS_MA_CUENTAS", kHastaF);
    // After group 1, so that the name asked for as the real table stays so.
    s = Reemplazar(s, "@Admin_MA_CUENTAS", "MA_CUENTAS");
    if (!EsUnoDe(Programa, exentos.Deposito)) s = Sustituir(std::move(s), "V_TA_DEPOSITO", "SS_V_TA_DEPOSITO", kHastaE);
    s = Sustituir(std::move(s), "MV_ASIENTOS", "SS_MV_ASIENTOS", kHastaE);
    if (!EsUnoDe(Programa, exentos.Familias)) s = Sustituir(std::move(s), "V_TA_FAMILIAS", "SS_V_TA_FAMILIAS", kHastaE);
    s = Sustituir(std::move(s), "V_TA_CAJAS", "SS_V_TA_CAJAS", kHastaE);
    s = Sustituir(std::move(s), "AC_CUENTASDIARIO", "SS_AC_CUENTASDIARIO", kHastaE);
    // The view's name really is spelled with an underscore the table lacks.
    s = Sustituir(std::move(s), "AC_CUENTASDIARIO_CCOSTO", "SS_AC_CUENTAS_DIARIO_CCOSTO", kHastaE);
    return SinPrefijoAdmin(s);
}

bool PideTablaReal(std::string_view texto) { return Contiene(texto, "@Admin_"); }

}  // namespace holdara
