// One-row questions about a table: does a row exist, what does one column of
// it hold, and the highest or lowest value of a column.

#include "comun/Procedimiento.h"
#include "db/DB_Dll.h"
#include "db/ado/Ado.h"
#include "db/ado/Connection.h"
#include "db/ado/Recordset.h"
#include "db/sql/TiposADO.h"
#include "startup/Aplicacion.h"
#include "startup/ModGlobal.h"
#include "ui/InterfazUsuario.h"
#include "util/Utilidades.h"

namespace holdara {

namespace {

// The value kinds a caller passes: 8 text, 7 date, 3/4/5 numbers; anything
// else writes the value as it is.
int Clase(const Valor& tipo) {
    if (auto n = std::get_if<int64_t>(&tipo)) return static_cast<int>(*n);
    if (auto d = std::get_if<double>(&tipo)) return static_cast<int>(*d);
    if (auto s = std::get_if<std::string>(&tipo)) {
        std::string t = Utilidades::Recortar(*s);
        if (t == "8") return 8;
        if (t == "7") return 7;
        if (t == "3") return 3;
        if (t == "4") return 4;
        if (t == "5") return 5;
    }
    return -1;
}

}  // namespace

// A searched text as a quoted literal, quotes doubled, so that a quote in it
// neither breaks nor changes the statement.
std::string LiteralTexto(std::string_view valor) {
    std::string r = "'";
    for (char c : valor) {
        if (c == '\'') r += '\'';
        r += c;
    }
    return r + "'";
}

// The leading number of a text, written back without blanks.
std::string TextoNumero(std::string_view valor) {
    return Utilidades::TextoANumero(valor).ATexto();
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
        return ui.MsgBox(Utilidades::OcultarClaves(e.Descripcion),
                         Estilo::AbortarReintentarIgnorar | Estilo::Critico, "Aviso al Operador");
    };
    Procedimiento(Politica::ReintentarIgnorar, dialogo)
        .Paso([&] {
            std::string extra = (Utilidades::Recortar(Condicion).empty() ? "" : " AND ") + Condicion;
            std::string base = "SELECT TOP 1 * FROM " + Tabla + " with(nolock)  WHERE ";
            switch (Clase(Tipodato)) {
                case 8:
                    texto = UsaTrim ? base + "LTRIM(RTRIM(" + Campo + ")) =" +
                                          LiteralTexto(Utilidades::Recortar(ValorBuscado)) + " " + extra
                                    : base + Campo + " =" + LiteralTexto(ValorBuscado) + " " + extra;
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
            if (rs.State() == adStateClosed || rs.BOF())
                resultado = std::string();
            else
                resultado = Utilidades::NuloATexto(rs.Fields(CampoDevuelto).Value());
        })
        .Paso([&] { CierraRecordset(rs); })
        .Ejecutar();
    return resultado;
}

}  // namespace holdara
