// One-row questions about a table: does a row exist, what does one column of
// it hold, and the highest or lowest value of a column.

#include <charconv>
#include <cmath>
#include <cstdlib>
#include <optional>

#include "comun/Procedimiento.h"
#include "db/DB_Dll.h"
#include "db/sql/SegmentosSql.h"
#include "db/sql/ValorSQL.h"
#include "db/ado/Ado.h"
#include "db/ado/Connection.h"
#include "db/ado/Recordset.h"
#include "startup/Aplicacion.h"
#include "startup/ModGlobal.h"
#include "ui/InterfazUsuario.h"
#include "util/Utilidades.h"

namespace holdara {

namespace {

// The value kind as a number, when it is one or is numeric text (" 8 ", "8.0").
std::optional<double> CodigoClase(const Valor& tipo) {
    if (auto n = std::get_if<int64_t>(&tipo)) return static_cast<double>(*n);
    if (auto d = std::get_if<double>(&tipo)) return *d;
    if (auto m = std::get_if<Moneda>(&tipo)) return static_cast<double>(m->Diezmilesimos()) / 10000.0;
    if (auto s = std::get_if<std::string>(&tipo)) {
        std::string t = Utilidades::Recortar(*s);
        if (t.empty() || t.find_first_not_of("+-.0123456789") != std::string::npos) return std::nullopt;
        char* fin = nullptr;
        double v = std::strtod(t.c_str(), &fin);
        if (fin != t.c_str() + t.size()) return std::nullopt;
        return v;
    }
    return std::nullopt;
}

// The kinds callers pass: 8 text, 7 date, 3/4/5 numbers; -1 for anything
// else (the value is then written as it is).
int Clase(const Valor& tipo) {
    auto c = CodigoClase(tipo);
    if (!c) return -1;
    for (int k : {3, 4, 5, 7, 8})
        if (*c == k) return k;
    return -1;
}

bool EsBlancoVal(char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r'; }

// The leading number of a text, read as VB's Val reads it: blanks, tabs and
// line ends are skipped wherever they stand, then an optional sign, digits,
// "." and decimals, and an exponent (E or D); 0 when no number begins the text.
double NumeroInicial(std::string_view texto) {
    std::string limpio;
    size_t i = 0;
    auto saltar = [&] {
        while (i < texto.size() && EsBlancoVal(texto[i])) ++i;
    };
    auto digitos = [&] {
        bool alguno = false;
        for (saltar(); i < texto.size() && texto[i] >= '0' && texto[i] <= '9'; saltar()) {
            limpio += texto[i++];
            alguno = true;
        }
        return alguno;
    };
    saltar();
    if (i < texto.size() && (texto[i] == '+' || texto[i] == '-')) limpio += texto[i++];
    bool hay = digitos();
    if (i < texto.size() && texto[i] == '.') {
        limpio += texto[i++];
        hay = digitos() || hay;
    }
    if (!hay) return 0.0;
    if (i < texto.size() && (texto[i] == 'E' || texto[i] == 'e' || texto[i] == 'D' || texto[i] == 'd')) {
        std::string exponente = "e";
        size_t j = i + 1;
        while (j < texto.size() && EsBlancoVal(texto[j])) ++j;
        if (j < texto.size() && (texto[j] == '+' || texto[j] == '-')) exponente += texto[j++];
        bool conDigitos = false;
        for (; j < texto.size() && ((texto[j] >= '0' && texto[j] <= '9') || EsBlancoVal(texto[j])); ++j) {
            if (EsBlancoVal(texto[j])) continue;
            exponente += texto[j];
            conDigitos = true;
        }
        if (conDigitos) limpio += exponente;
    }
    double v = std::strtod(limpio.c_str(), nullptr);
    if (!std::isfinite(v)) throw ErrorEjecucion(CodigoError::Desbordamiento, "Desbordamiento");
    return v == 0.0 ? 0.0 : v;  // no "-0"
}

// The number text of the numeric kinds: the leading number, written back
// without blanks ("0999" is 999, " 12kg" is 12, "abc" is 0).
std::string TextoNumero(std::string_view valor) {
    char buf[64];
    auto r = std::to_chars(buf, buf + sizeof buf, NumeroInicial(valor));
    return std::string(buf, r.ptr);
}

// The message box of the lookups: the error's text, "Aviso al Operador",
// abort / retry / ignore with the critical icon.
int AvisoAlOperador(InterfazUsuario& ui, const ErrorRegistro& e) {
    return ui.MsgBox(Utilidades::OcultarClaves(e.Descripcion), Estilo::AbortarReintentarIgnorar | Estilo::Critico,
                     "Aviso al Operador");
}

// " " when the condition's code already holds " WHERE ", otherwise " WHERE ".
std::string Enlace(const std::string& condicion) {
    return textosql::ContieneEnCodigo(condicion, " WHERE ") ? " " : " WHERE ";
}

struct Busqueda {
    const std::string& Tabla;
    const std::string& ValorBuscado;
    const std::string& Campo;
    Recordset* Lrcs;
    const Valor& Tipodato;
    const std::string& Condicion;
    bool SoloLectura;
};

std::string TextoExisteEnTabla(const Busqueda& b) {
    if (!b.Condicion.empty())
        return "SELECT TOP 1 * FROM " + b.Tabla + " with(nolock) " + Enlace(b.Condicion) + b.Condicion;
    const std::string base = "SELECT TOP 1 * FROM " + b.Tabla + " with(nolock)  WHERE " + b.Campo + " = ";
    switch (Clase(b.Tipodato)) {
        case 8:
            return "SELECT TOP 1  * FROM " + b.Tabla + " with(nolock)  WHERE LTRIM(RTRIM(" + b.Campo + ")) =" +
                   LiteralSQL(Utilidades::Recortar(b.ValorBuscado));
        case 7: return base + Utilidades::Recortar(b.ValorBuscado) + " ";
        case 3:
        case 4:
        case 5: return base + TextoNumero(b.ValorBuscado);
        default: return base + b.ValorBuscado;
    }
}

std::string TextoExisteEnTablaST(const Busqueda& b) {
    if (!b.Condicion.empty())
        return "SELECT * FROM " + b.Tabla + " with(nolock)  " + Enlace(b.Condicion) + b.Condicion;
    const std::string base = "SELECT * FROM " + b.Tabla + " with(nolock)   WHERE " + b.Campo;
    switch (Clase(b.Tipodato)) {
        case 8: return base + " =" + LiteralSQL(b.ValorBuscado);
        case 7: return base + " = " + Utilidades::Recortar(b.ValorBuscado) + " ";
        case 3:
        case 4:
        case 5: return base + " = " + TextoNumero(b.ValorBuscado);
        default: return base + " = " + b.ValorBuscado;
    }
}

// The two existence tests. `compartida` (ExisteEnTablaST): its own texts, no
// synonyms, no Oracle rewriting, the shared instance's connection.
bool Existe(DB_Dll& db, const Busqueda& b, bool compartida) {
    InterfazUsuario& ui = db.Global().App().Ui();
    bool existe = false;
    std::string texto;
    Recordset propio;
    Recordset& rs = b.Lrcs ? *b.Lrcs : propio;
    auto conexion = [&]() -> Connection& { return compartida ? db.Compartida().gCnn() : db.gCnn(); };
    Procedimiento(Politica::ReintentarIgnorar, [&](const ErrorRegistro& e) { return AvisoAlOperador(ui, e); })
        .Paso([&] { texto = compartida ? TextoExisteEnTablaST(b) : TextoExisteEnTabla(b); })
        .Paso([&] {
            if (!compartida) texto = db.SS_TSinonimos(texto);
        })
        .Paso([&] {
            if (b.Lrcs) {
                if (rs.State() != adStateClosed) rs.Close();
            } else if (!compartida) {
                texto = db.ORACLE_Dicc(texto);
            }
        })
        .Paso([&] {
            // The caller's recordset opened for editing keeps the cursor and
            // lock it holds.
            if (b.Lrcs && !b.SoloLectura)
                rs.Open(texto, conexion(), rs.CursorType(), rs.LockType());
            else
                rs.Open(texto, conexion(), adOpenForwardOnly, adLockReadOnly, -1);
        })
        .Paso([&] { existe = !rs.BOF(); })
        .Paso([&] {
            if (!b.Lrcs) rs.Close();
        })
        .Ejecutar();
    return existe;
}

// Reads column `columna` of the single row of an aggregate query, or Vacio
// when no row came back. Failures reach the caller.
std::optional<std::string> Agregado(Connection& cnn, const std::string& texto, const char* columna) {
    Recordset rs;
    rs.Open(texto, cnn, adOpenForwardOnly, adLockReadOnly, -1);
    if (rs.BOF()) return std::nullopt;
    rs.MoveFirst();
    std::string r = Utilidades::NuloATexto(rs.Fields(columna).Value());
    rs.Close();
    return r;
}

// How often BuscaMaximo runs again with the article-code filter. The filter
// is the same text each time, so a second pass cannot leave out more rows
// than the first: one restart gives the same answer as any number of them,
// and the highest value that still begins with "0" is then the result.
constexpr int kReiniciosArticulos = 1;

}  // namespace

bool DB_Dll::ExisteEnTabla(const std::string& Tabla, const std::string& ValorBuscado, const std::string& Campo,
                           Recordset* Lrcs, const Valor& Tipodato, const std::string& Condicion, bool SoloLectura) {
    return Existe(*this, {Tabla, ValorBuscado, Campo, Lrcs, Tipodato, Condicion, SoloLectura}, false);
}

bool DB_Dll::ExisteEnTablaST(const std::string& Tabla, const std::string& ValorBuscado, const std::string& Campo,
                             Recordset* Lrcs, const Valor& Tipodato, const std::string& Condicion, bool SoloLectura) {
    return Existe(*this, {Tabla, ValorBuscado, Campo, Lrcs, Tipodato, Condicion, SoloLectura}, true);
}

Valor DB_Dll::DatosTabla(const std::string& Tabla, const std::string& ValorBuscado, const std::string& CampoDevuelto,
                         const std::string& Campo, const Valor& Tipodato, const std::string& Condicion, bool UsaTrim,
                         bool IgnoraError) {
    InterfazUsuario& ui = global_->App().Ui();
    Valor resultado;
    Recordset rs;
    std::string texto;
    auto dialogo = [&](const ErrorRegistro& e) {
        if (IgnoraError) {
            resultado = std::string();
            return Respuesta::Abortar;
        }
        return AvisoAlOperador(ui, e);
    };
    Procedimiento(Politica::ReintentarIgnorar, dialogo)
        .Paso([&] {
            // The condition narrows the key test instead of replacing it.
            std::string extra = (Utilidades::Recortar(Condicion).empty() ? "" : " AND ") + Condicion;
            std::string base = "SELECT TOP 1 * FROM " + Tabla + " with(nolock)  WHERE ";
            switch (Clase(Tipodato)) {
                case 8:
                    texto = UsaTrim ? base + "LTRIM(RTRIM(" + Campo + ")) =" +
                                          LiteralSQL(Utilidades::Recortar(ValorBuscado)) + " " + extra
                                    : base + Campo + " =" + LiteralSQL(ValorBuscado) + " " + extra;
                    break;
                case 7: texto = base + Campo + " = #" + Utilidades::Recortar(ValorBuscado) + "# " + extra; break;
                case 3:
                case 4:
                case 5: texto = base + Campo + " = " + TextoNumero(ValorBuscado) + extra; break;
                default: texto = base + Campo + " = " + ValorBuscado + extra; break;
            }
        })
        .Paso([&] { AbrirRecordset(texto, rs, &gCnn(), adOpenForwardOnly, adLockReadOnly, -1, true); })
        .Paso([&] {
            if (!gOpenFlag) Procedimiento::Fin();
        })
        .Paso([&] {
            // A recordset left closed by AbrirRecordset fails here, as any
            // other error of this operation.
            resultado = rs.BOF() ? std::string() : Utilidades::NuloATexto(rs.Fields(CampoDevuelto).Value());
        })
        .Paso([&] { CierraRecordset(rs); })
        .Ejecutar();
    return resultado;
}

Valor DB_Dll::BuscaMaximo(const std::string& QueTabla, const std::string& QueCampo, const Valor& Tipo,
                          std::optional<std::string>* Condicion) {
    std::optional<std::string> condicion = Condicion ? *Condicion : std::nullopt;
    std::string mayor;
    for (int reinicios = 0;; ++reinicios) {
        std::string texto = "SELECT MAX(" + QueCampo + ") AS MAYOR FROM " + QueTabla;
        if (condicion) texto += " WHERE " + Utilidades::Recortar(*condicion);
        auto leido = Agregado(gCnn(), texto, "MAYOR");
        if (!leido) return Vacio{};
        mayor = *leido;
        bool conCero = Utilidades::IgualesSinMayusculas(QueTabla, "V_MA_ARTICULOS") &&
                       Utilidades::Recortar(mayor).starts_with('0');
        if (!conCero || reinicios == kReiniciosArticulos) break;
        // Article codes with a leading zero are left out of the maximum.
        const std::string filtro = " substring(ltrim(idarticulo),1,1)<>'0'";
        condicion = (!condicion || condicion->empty()) ? filtro : *condicion + " and" + filtro;
        if (Condicion) *Condicion = condicion;
    }
    if (Clase(Tipo) == 7) return mayor;
    return NumeroInicial(mayor);
}

Valor DB_Dll::BuscaMinimo(const std::string& QueTabla, const std::string& QueCampo, const Valor&,
                          const std::optional<std::string>& Condicion) {
    std::string texto = "SELECT MIN(" + QueCampo + ") AS MENOR FROM " + QueTabla + "  with(nolock) ";
    if (Condicion) texto += " WHERE " + Utilidades::Recortar(*Condicion);
    auto leido = Agregado(gCnn(), texto, "MENOR");
    if (!leido) return Vacio{};
    return NumeroInicial(*leido);
}

Valor DB_Dll::BuscaUltimoCodigo(const std::string& QueTabla, const std::string& QueCampo, const Valor&,
                                const std::string& Condicion) {
    std::string texto = "SELECT MAX(" + QueCampo + ") AS MAYOR FROM " + QueTabla;
    if (!Utilidades::Recortar(Condicion).empty()) texto += " WHERE " + Condicion;
    auto leido = Agregado(gCnn(), texto, "MAYOR");
    if (!leido) return Vacio{};
    return NumeroInicial(*leido);
}

}  // namespace holdara
