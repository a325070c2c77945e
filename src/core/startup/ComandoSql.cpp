#include "startup/ComandoSql.h"

#include <charconv>
#include <cmath>
#include <cstdio>
#include <istream>
#include <ostream>

#include "db/DB_Dll.h"
#include "db/ado/Ado.h"
#include "db/ado/Connection.h"
#include "db/ado/Recordset.h"
#include "db/sql/Sinonimos.h"
#include "startup/Aplicacion.h"
#include "startup/InicioSistema.h"
#include "startup/ModGlobal.h"
#include "ui/InterfazConsola.h"
#include "util/LectorOpciones.h"
#include "util/Utilidades.h"

namespace holdara {

namespace {

// SQL Server's number for a permission denied on an object.
constexpr int32_t kPermisoDenegadoSqlServer = 229;

// Every row one line: the characters that would break it, and the escape
// character itself, written as escapes.
std::string Escapar(std::string_view texto) {
    std::string r;
    r.reserve(texto.size());
    for (char c : texto) {
        switch (c) {
            case '\t': r += "\\t"; break;
            case '\n': r += "\\n"; break;
            case '\r': r += "\\r"; break;
            case '\\': r += "\\\\"; break;
            default: r += c;
        }
    }
    return r;
}

std::string TextoMoneda(Moneda m) {
    const int64_t d = m.Diezmilesimos();
    // Through unsigned so that the most negative value has its magnitude too.
    const uint64_t magnitud = d < 0 ? 0 - static_cast<uint64_t>(d) : static_cast<uint64_t>(d);
    char decimales[8];
    std::snprintf(decimales, sizeof decimales, "%04u", static_cast<unsigned>(magnitud % 10000));
    return (d < 0 ? "-" : "") + std::to_string(magnitud / 10000) + "." + decimales;
}

// The shortest text that reads back as the same number: plain digits in the
// range people read as such, an exponent only for the very large or small.
std::string TextoDoble(double v) {
    char buf[128];
    const double a = std::fabs(v);
    const bool llano = a == 0 || (a >= 1e-7 && a < 1e16);
    auto [fin, ec] = llano ? std::to_chars(buf, buf + sizeof buf, v, std::chars_format::fixed)
                           : std::to_chars(buf, buf + sizeof buf, v);
    return ec == std::errc() ? std::string(buf, fin) : std::to_string(v);
}

// An error's description as one line, with no password in it.
std::string Descripcion(std::string_view texto, const std::string& clave) {
    std::string r = Utilidades::OcultarClaves(texto);
    if (clave.size() >= 3)
        for (size_t p = r.find(clave); p != std::string::npos; p = r.find(clave, p + 4)) r.replace(p, clave.size(), "****");
    for (char& c : r)
        if (c == '\r' || c == '\n' || c == '\t') c = ' ';
    return Utilidades::Recortar(r);
}

bool SoloBlancos(std::string_view texto) { return texto.find_first_not_of(" \t\r\n\v\f") == std::string_view::npos; }

}  // namespace

std::string ComandoSql::Uso() {
    return "Uso: holdara --sql [--parametros LINEA]\n"
           "     Lee sentencias de la entrada estándar, en lotes separados por líneas GO,\n"
           "     y escribe cada conjunto de resultados en la salida estándar (columnas separadas por TAB).\n";
}

std::optional<OpcionesSql> ComandoSql::Leer(const std::vector<std::string>& argumentos, std::string& error) {
    OpcionesSql o;
    bool parametros = false;
    LectorOpciones l(argumentos, EsComando(argumentos) ? 1 : 0, error);
    while (l.Siguiente()) {
        if (l.Nombre() == "--parametros") {
            auto v = l.Valor(parametros, true);
            if (!v) return std::nullopt;
            o.Parametros = *v;
        } else if (l.EsMarca("--help") || l.EsMarca("-h")) {
            o.Ayuda = true;
        } else {
            return l.Desconocida();
        }
    }
    return o;
}

bool ComandoSql::EsSeparador(std::string_view linea) {
    const size_t ini = linea.find_first_not_of(" \t\r");
    if (ini == std::string_view::npos) return false;
    const size_t fin = linea.find_last_not_of(" \t\r");
    return Utilidades::IgualesSinMayusculas(linea.substr(ini, fin - ini + 1), "GO");
}

std::string ComandoSql::TextoValor(const Valor& v) {
    struct Visitante {
        std::string operator()(Vacio) const { return {}; }
        std::string operator()(Nulo) const { return "NULL"; }
        std::string operator()(bool b) const { return b ? "1" : "0"; }
        std::string operator()(int64_t n) const { return std::to_string(n); }
        std::string operator()(double d) const { return TextoDoble(d); }
        std::string operator()(Moneda m) const { return TextoMoneda(m); }
        std::string operator()(const FechaHora& f) const {
            char buf[40];
            std::snprintf(buf, sizeof buf, "%04d-%02d-%02d %02d:%02d:%02d", f.Anio, f.Mes, f.Dia, f.Hora, f.Minuto,
                          f.Segundo);
            return buf;
        }
        std::string operator()(const std::string& s) const { return Escapar(s); }
    };
    return std::visit(Visitante{}, v);
}

void ComandoSql::EscribirResultado(Recordset& rs, std::ostream& salida) {
    Fields& campos = rs.Fields();
    const long n = campos.Count();
    std::string linea;
    for (long i = 0; i < n; ++i) linea += (i ? "\t" : "") + Escapar(campos.Item(i).Name());
    salida << linea << '\n';
    for (; !rs.Eof(); rs.MoveNext()) {
        linea.clear();
        for (long i = 0; i < n; ++i) {
            if (i) linea += '\t';
            linea += TextoValor(campos.Item(i).Value());
        }
        salida << linea << '\n';
    }
}

int ComandoSql::Ejecutar(ModGlobal& g, const OpcionesSql& opciones, std::istream& entrada, std::ostream& salida,
                         std::ostream& errores) {
    std::string cadena;
    try {
        // Without a parameter line the INI fallback, then the access dialog.
        InicioSistema(g).Ejecutar(opciones.Parametros.empty(), opciones.Parametros, cadena, adUseClient);
    } catch (const ProgramaTerminado&) {
        // No connection: said below.
    }
    DB_Dll& db = g.DB();
    if (!db.gOpenFlag) {
        auto* consola = dynamic_cast<InterfazConsola*>(&g.App().Ui());
        if (consola && !consola->VentanaNegada().empty())
            errores << consola->VentanaNegada() << '\n';
        else
            errores << "No se abrió ninguna conexión con la base de datos\n";
        return Fallido;
    }

    // Every batch here is typed by a person: the synonyms are decided on it as read.
    db.TextosTecleados = true;
    bool fallo = false;
    bool hayResultados = false;
    auto error = [&](int32_t numero, int32_t nativo, std::string_view texto) {
        errores << "Error " << (nativo != 0 ? nativo : numero) << ": " << Descripcion(texto, db.gUserPassWord) << '\n';
    };
    auto correr = [&](std::string& lote) {
        if (SoloBlancos(lote)) {
            lote.clear();
            return;
        }
        bool falla = false;
        if (!db.gEsAdmin && PideTablaReal(lote)) {
            error(CodigoAdo::PermisoDenegado, kPermisoDenegadoSqlServer,
                  "El prefijo @Admin_ (la tabla real detrás de una vista confidencial) es solo para administradores: "
                  "el lote no se ejecutó");
            falla = true;
        } else {
            int64_t afectadas = 0;
            try {
                db.EjecutaLoteSQL(lote, afectadas, [&](Recordset& rs) {
                    if (hayResultados) salida << '\n';
                    EscribirResultado(rs, salida);
                    hayResultados = true;
                });
                // A statement that failed while its batch went on leaves its
                // error in the list; warnings carry no number.
                Errors& lista = db.gCnn().Errors();
                for (long i = 0; i < lista.Count(); ++i) {
                    const Error& e = lista.Item(i);
                    if (e.Number == 0) continue;
                    error(e.Number, e.NativeError, e.Description);
                    falla = true;
                }
            } catch (const ErrorMotor& e) {
                for (const auto& x : e.Errores) error(x.Number, x.NativeError, x.Description);
                falla = true;
            } catch (const std::exception& e) {
                ErrorRegistro r = RegistroDeExcepcion(e);
                error(r.Numero, 0, r.Descripcion);
                falla = true;
            }
        }
        salida.flush();
        errores.flush();
        fallo = fallo || falla;
        lote.clear();
    };

    std::string lote, linea;
    bool primera = true;
    // Once output is lost, later batches are not run: their results would be lost too.
    while (salida && std::getline(entrada, linea)) {
        // An editor's UTF-8 byte-order mark is not part of the first statement.
        if (primera && linea.rfind("\xEF\xBB\xBF", 0) == 0) linea.erase(0, 3);
        primera = false;
        if (!linea.empty() && linea.back() == '\r') linea.pop_back();
        if (EsSeparador(linea))
            correr(lote);
        else
            lote += linea + '\n';
    }
    if (salida) correr(lote);
    return fallo || !salida ? Fallido : Correcto;
}

}  // namespace holdara
