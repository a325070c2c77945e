#include "db/sqlite/LoteSqlite.h"

#include <algorithm>

#include "db/ado/Ado.h"
#include "db/ado/ConversionValor.h"
#include "db/sql/TextoSinCaso.h"
#include "db/sqlite/DialectoLote.h"
#include "db/sqlite/TiposSqlite.h"
#include "db/tsql/Analizador.h"
#include "db/tsql/ErrorTsql.h"

namespace holdara {

using tsql::ClaseSentencia;
using tsql::ErrorTsql;

namespace {

// SQL Server's answer to an error this layer raises itself: the ADO number
// and SQLSTATE that go with the native number.
ErrorProveedor Entrada(int32_t nativo, std::string descripcion, const char* fuente) {
    ErrorProveedor e;
    e.NativeError = nativo;
    e.Description = std::move(descripcion);
    e.Source = fuente;
    switch (nativo) {
        case tsql::NativoTsql::ConversionFallida:
        case tsql::NativoTsql::ConversionNumerica:
        case tsql::NativoTsql::Moneda:
        case tsql::NativoTsql::DesbordamientoEntero:
            e.Number = CodigoAdo::ValorNoConvertible;
            e.SQLState = "22018";
            break;
        case tsql::NativoTsql::FechaInvalida:
        case tsql::NativoTsql::FechaFueraDeRango:
            e.Number = CodigoAdo::ValorNoConvertible;
            e.SQLState = "22007";
            break;
        case tsql::NativoTsql::Desbordamiento:
        case 517:
            e.Number = CodigoAdo::ValorNoConvertible;
            e.SQLState = "22003";
            break;
        case tsql::NativoTsql::DivisionPorCero:
            e.Number = CodigoError::ErrorEnComando;
            e.SQLState = "22012";
            break;
        case CodigoNativo::Truncado:
            e.Number = CodigoAdo::DatosTruncados;
            e.SQLState = "22001";
            break;
        case CodigoNativo::ObjetoInvalido:
            e.Number = CodigoError::TablaNoEncontrada;
            e.SQLState = "42S02";
            break;
        case 3902:
        case 3903:
            e.Number = CodigoError::ErrorEnComando;
            e.SQLState = "25000";
            break;
        default:
            e.Number = CodigoError::ErrorEnComando;
            e.SQLState = "42000";
            break;
    }
    return e;
}

// Errors that stop the batch and roll its transaction back, as conversions do;
// a deadlock victim (1205) loses its whole transaction too.
bool DeshaceElLote(int32_t n) {
    return n == CodigoNativo::VictimaInterbloqueo || n == tsql::NativoTsql::ConversionFallida ||
           n == tsql::NativoTsql::FechaInvalida || n == tsql::NativoTsql::FechaFueraDeRango || n == tsql::NativoTsql::ConversionNumerica ||
           n == tsql::NativoTsql::Desbordamiento || n == tsql::NativoTsql::DesbordamientoEntero ||
           n == tsql::NativoTsql::Moneda || n == 517 || n == 3623 || n == tsql::NativoTsql::EstiloInvalido;
}

// Errors that stop only their statement.
bool TerminaLaSentencia(int32_t n) {
    return n == CodigoNativo::ClaveDuplicada || n == 2601 || n == CodigoNativo::ConflictoRestriccion ||
           n == CodigoNativo::NuloNoPermitido || n == CodigoNativo::Truncado ||
           n == tsql::NativoTsql::DivisionPorCero || n == 3902 || n == 3903 ||
           n == tsql::NativoTsql::LongitudInvalida || n == tsql::NativoTsql::LongitudSubcadena || n == 506;
}

bool EsRestriccion(int32_t n) {
    return n == CodigoNativo::ClaveDuplicada || n == 2601 || n == CodigoNativo::ConflictoRestriccion ||
           n == CodigoNativo::NuloNoPermitido || n == CodigoNativo::Truncado;
}

bool CambiaEsquema(const tsql::Sentencia& s) {
    switch (s.Clase) {
        case ClaseSentencia::CrearTabla:
        case ClaseSentencia::AgregarColumnas:
        case ClaseSentencia::QuitarColumnas:
        case ClaseSentencia::QuitarTabla:
        case ClaseSentencia::CrearVista:
        case ClaseSentencia::QuitarVista:
        case ClaseSentencia::CrearIndice:
        case ClaseSentencia::QuitarIndice: return true;
        case ClaseSentencia::Consulta: return !s.Consulta->Primera().Into.empty();
        default: return false;
    }
}

// Every result set of a batch is kept, in order: the first, then the others.
void Juntar(std::optional<ResultadoConsulta>& primero, std::vector<ResultadoConsulta>& otros, ResultadoEjecucion& r) {
    if (r.Filas) {
        if (!primero) primero = std::move(r.Filas);
        else otros.push_back(std::move(*r.Filas));
        r.Filas.reset();
    }
    for (auto& f : r.MasFilas) otros.push_back(std::move(f));
    r.MasFilas.clear();
}

// A query's result columns typed as SQL Server types them (the tree's rules),
// whatever the engine returned for an expression: a date is a date even when
// the engine hands back its stored text, a number or a text of a known type
// carries that type's code. A column whose values do not all read as its type
// keeps what the engine gave: no value is changed or dropped on the way.
// Money and decimal columns keep the engine's reading.
void Tipar(ResultadoConsulta& r, const std::vector<tsql::ColumnaEsquema>& salida) {
    if (salida.size() != r.Columnas.size()) return;
    // A column without a name has an empty header, as on SQL Server (a server
    // that needs a name for it gets one from the writer).
    for (size_t c = 0; c < salida.size(); ++c)
        if (salida[c].Nombre.empty()) r.Columnas[c].Nombre.clear();
    using Clase = ResultadoConsulta::Clase;
    const size_t filas = r.NumFilas();
    auto todas = [&](size_t c, auto&& admite) {
        for (size_t f = 0; f < filas; ++f) {
            Clase k = r.ClaseEn(f, c);
            if (k != Clase::Nulo && !admite(f, k)) return false;
        }
        return true;
    };
    for (size_t c = 0; c < salida.size(); ++c) {
        const tsql::TipoSql& t = salida[c].Tipo;
        if (!t.Conocido()) continue;
        TipoDeclarado d = TiposSqlite::Interpretar(t.Sql());
        if (!d.Conocido) continue;
        ColumnaResultado& col = r.Columnas[c];
        auto fijar = [&] {
            col.Tipo = d.TipoAdo;
            col.TamanoDefinido = d.TamanoDefinido;
        };
        switch (t.Clase) {
            case tsql::ClaseTipo::Fecha: {
                // A table's column comes as dates already; an expression's dates
                // as texts, read twice (checked, then kept) rather than held
                // aside for every row of every result.
                bool textos = false;
                bool leidas = todas(c, [&](size_t f, Clase k) {
                    if (k == Clase::Fecha) return true;
                    if (k != Clase::Texto) return false;
                    textos = true;
                    return ConversionValor::FechaDesdeTexto(r.TextoEn(f, c)).has_value();
                });
                if (!leidas) break;
                for (size_t f = 0; textos && f < filas; ++f)
                    if (r.ClaseEn(f, c) == Clase::Texto) r.Fijar(f, c, Valor(*ConversionValor::FechaDesdeTexto(r.TextoEn(f, c))));
                fijar();
                break;
            }
            case tsql::ClaseTipo::Entero:
                if (todas(c, [](size_t, Clase k) { return k == Clase::Entero; })) fijar();
                break;
            case tsql::ClaseTipo::Bit:
                if (!todas(c, [&](size_t f, Clase k) {
                        if (k == Clase::Booleano) return true;
                        if (k != Clase::Entero) return false;
                        int64_t n = std::get<int64_t>(r.En(f, c));
                        return n == 0 || n == 1;
                    }))
                    break;
                for (size_t f = 0; f < filas; ++f)
                    if (r.ClaseEn(f, c) == Clase::Entero) r.Fijar(f, c, Valor(std::get<int64_t>(r.En(f, c)) != 0));
                fijar();
                break;
            case tsql::ClaseTipo::Flotante:
                if (!todas(c, [](size_t, Clase k) { return k == Clase::Doble || k == Clase::Entero; })) break;
                for (size_t f = 0; f < filas; ++f)
                    if (r.ClaseEn(f, c) == Clase::Entero)
                        r.Fijar(f, c, Valor(static_cast<double>(std::get<int64_t>(r.En(f, c)))));
                fijar();
                break;
            case tsql::ClaseTipo::Decimal:
            case tsql::ClaseTipo::Moneda: {
                // A table's exact column keeps the engine's reading; an expression
                // (SQLite types it by its first value, a server by its own
                // arithmetic) is the tree's type when every value reads as one.
                const bool declarada = !col.ColumnaBase.empty() &&
                                       (col.Tipo == adNumeric || col.Tipo == adDecimal || col.Tipo == adCurrency);
                if (!declarada && t.Clase == tsql::ClaseTipo::Moneda) {
                    std::vector<std::optional<Moneda>> montos(filas);
                    bool leidos = todas(c, [&](size_t f, Clase k) {
                        if (k == Clase::Moneda) return true;
                        if (k == Clase::Entero) {
                            int64_t n = std::get<int64_t>(r.En(f, c));
                            if (n > 922337203685477 || n < -922337203685477) return false;
                            montos[f] = Moneda::DesdeEntero(n);
                        } else if (k == Clase::Doble) {
                            montos[f] = ConversionValor::MonedaDesdeDoble(std::get<double>(r.En(f, c)));
                        } else if (k == Clase::Texto) {
                            montos[f] = ConversionValor::MonedaDesdeTexto(r.TextoEn(f, c));
                        }
                        return montos[f].has_value();
                    });
                    if (leidos) {
                        for (size_t f = 0; f < filas; ++f)
                            if (montos[f]) r.Fijar(f, c, Valor(*montos[f]));
                        fijar();
                        break;
                    }
                }
                // An exact result no double holds comes as the text of its number:
                // read as the engines hand decimals over (ConversionValor).
                for (size_t f = 0; f < filas; ++f)
                    if (r.ClaseEn(f, c) == Clase::Texto) {
                        std::string_view x = r.TextoEn(f, c);
                        if (ConversionValor::EsTextoDecimal(x)) r.Fijar(f, c, ConversionValor::DecimalDesdeTexto(x));
                    }
                if (declarada || t.Clase != tsql::ClaseTipo::Decimal) break;
                // Integers as the engines hand a decimal column's whole numbers over.
                if (!todas(c, [&](size_t f, Clase k) {
                        return k == Clase::Entero || k == Clase::Doble || k == Clase::Moneda ||
                               (k == Clase::Texto && ConversionValor::EsTextoDecimal(r.TextoEn(f, c)));
                    }))
                    break;
                for (size_t f = 0; f < filas; ++f)
                    if (r.ClaseEn(f, c) == Clase::Entero)
                        r.Fijar(f, c, ConversionValor::DecimalDesdeTexto(std::to_string(std::get<int64_t>(r.En(f, c)))));
                fijar();
                break;
            }
            case tsql::ClaseTipo::Texto:
                // A text that reads as an integer may come as the integer (the SQLite
                // ODBC driver types no expression column, and reads such a text as a
                // number): SQL Server gives the text, which is the integer's own
                // spelling (a text with blanks, a sign or leading zeros stays text).
                if (!todas(c, [](size_t, Clase k) { return k == Clase::Texto || k == Clase::Entero; })) break;
                for (size_t f = 0; f < filas; ++f)
                    if (r.ClaseEn(f, c) == Clase::Entero) r.Fijar(f, c, Valor(std::to_string(std::get<int64_t>(r.En(f, c)))));
                // A length the rules could not tell leaves the engine's description.
                if (t.Longitud > 0) fijar();
                break;
            default: break;
        }
    }
}

ErrorMotor Rechazo(const ErrorTsql& e, const char* fuente) {
    // An unknown object found while the batch is read reports as when it runs.
    if (e.Nativo == CodigoNativo::ObjetoInvalido)
        return ErrorMotor(CodigoError::TablaNoEncontrada, e.Descripcion, fuente, "42S02", e.Nativo);
    return ErrorMotor(CodigoError::ErrorEnComando, e.Descripcion, fuente, "42000", e.Nativo);
}

}  // namespace

struct LoteSqlite::Ejecucion {
    Motor& motor;
    int& nivel;
    const std::function<void()>& comenzar;
    ResultadoEjecucion resultado;
    std::vector<ErrorProveedor> errores;
    bool detenido = false;

};

ContextoSqlite LoteSqlite::Contexto(int nivel) const {
    ContextoSqlite c;
    c.Esquema = &dialecto_->Esquema();
    c.Orden = orden_;
    c.PrimerDia = primerDia_;
    c.Identidad = identidad_;
    c.FilasUltima = filas_;
    c.Transacciones = nivel;
    c.UltimoError = ultimoError_;
    return c;
}

tsql::Lote LoteSqlite::Leer(Motor& motor, std::string_view texto) {
    Preparar(motor);
    try {
        return tsql::Analizador::Analizar(texto);
    } catch (const ErrorTsql& e) {
        throw Rechazo(e, dialecto_->Fuente());
    }
}

void LoteSqlite::Preparar(Motor& motor) {
    if (motor_ == &motor && dialecto_) return;
    dialecto_ = DialectoLote::Para(motor);
    if (!dialecto_) throw std::logic_error("LoteSqlite: an engine without a Transact-SQL writer");
    dialecto_->Preparar(motor);
    motor_ = &motor;
    orden_ = tsql::OrdenFecha::DiaMesAnio;
    primerDia_ = 1;
    identidad_.reset();
    filas_ = 0;
    ultimoError_ = 0;
    sinCuenta_ = abortarTodo_ = false;
    aislamiento_ = "READ COMMITTED";
}

void LoteSqlite::OtraBase(Motor& motor) {
    if (!dialecto_ || motor_ != &motor) return;
    dialecto_->Olvidar();
    dialecto_->Preparar(motor);
    if (aislamiento_ != "READ COMMITTED") Aislamiento(aislamiento_, true);
}

ResultadoEjecucion LoteSqlite::Ejecutar(Motor& motor, std::string_view texto, int& nivelTransaccion,
                                       const std::function<void()>& comenzar) {
    tsql::Lote lote = Leer(motor, texto);
    dialecto_->Comprobar();
    Ejecucion e{motor, nivelTransaccion, comenzar, {}, {}, false};
    try {
        Validar(lote.Sentencias, e);
    } catch (const ErrorTsql& x) {
        throw Rechazo(x, dialecto_->Fuente());
    }
    for (const auto& s : lote.Sentencias) {
        if (e.detenido) break;
        Correr(*s, e);
    }
    if (nivelTransaccion > 0 && !motor.EnTransaccion()) nivelTransaccion = 0;
    if (!e.errores.empty()) {
        int32_t numero = e.errores.front().Number;
        for (auto& x : e.errores) x.Number = numero;
        ErrorMotor fallo(std::move(e.errores));
        if (e.resultado.Filas) fallo.Resultados = std::make_shared<ResultadoEjecucion>(std::move(e.resultado));
        throw fallo;
    }
    return std::move(e.resultado);
}

namespace {

// A query's blocks, typed as a result of the batch is; the engine's errors in
// SQL Server's words, as a batch reports them.
class LecturaTipada final : public LecturaMotor {
public:
    LecturaTipada(std::unique_ptr<LecturaMotor> lectura, std::vector<tsql::ColumnaEsquema> salida,
                  DialectoLote& dialecto)
        : lectura_(std::move(lectura)), salida_(std::move(salida)), dialecto_(dialecto) {}

    bool Leer(ResultadoConsulta& bloque, size_t filas) override {
        bool hay = false;
        try {
            hay = lectura_->Leer(bloque, filas);
        } catch (const ErrorMotor& e) {
            throw Traducido(dialecto_, e);
        }
        if (hay && !salida_.empty()) Tipar(bloque, salida_);
        return hay;
    }

    static ErrorMotor Traducido(DialectoLote& dialecto, const ErrorMotor& e) {
        std::vector<ErrorProveedor> entradas = e.Errores;
        for (auto& x : entradas)
            if (auto t = dialecto.Traducir(x)) {
                std::string fuente = x.Source;
                x = Entrada(t->Nativo, t->Texto, dialecto.Fuente());
                if (t->FuenteDelMotor && !fuente.empty()) x.Source = fuente;
            }
        return ErrorMotor(std::move(entradas));
    }

private:
    std::unique_ptr<LecturaMotor> lectura_;
    std::vector<tsql::ColumnaEsquema> salida_;
    DialectoLote& dialecto_;
};

}  // namespace

std::unique_ptr<LecturaMotor> LoteSqlite::AbrirLectura(Motor& motor, std::string_view texto, int nivelTransaccion) {
    tsql::Lote lote = Leer(motor, texto);
    if (lote.Sentencias.size() != 1) return nullptr;
    const tsql::Sentencia& s = *lote.Sentencias.front();
    if (s.Clase != ClaseSentencia::Consulta || !s.Consulta->Primera().Into.empty()) return nullptr;
    dialecto_->Comprobar();
    std::vector<tsql::ColumnaEsquema> salida;
    ContextoSqlite c = Contexto(nivelTransaccion);
    c.Salida = &salida;
    std::vector<std::string> sqls;
    try {
        sqls = dialecto_->Escribir(s, c);
    } catch (const ErrorTsql& e) {
        throw Rechazo(e, dialecto_->Fuente());
    }
    if (sqls.size() != 1) return nullptr;
    std::unique_ptr<LecturaMotor> lectura;
    try {
        lectura = motor.AbrirLectura(sqls.front());
    } catch (const ErrorMotor& e) {
        dialecto_->Olvidar();
        throw LecturaTipada::Traducido(*dialecto_, e);
    }
    if (!lectura) return nullptr;
    return std::make_unique<LecturaTipada>(std::move(lectura), std::move(salida), *dialecto_);
}

void LoteSqlite::Validar(const std::vector<tsql::PtrSentencia>& sentencias, Ejecucion& e) {
    for (const auto& p : sentencias) {
        const tsql::Sentencia& s = *p;
        switch (s.Clase) {
            case ClaseSentencia::Comenzar:
            case ClaseSentencia::Confirmar:
            case ClaseSentencia::Deshacer:
            case ClaseSentencia::Usar: break;
            case ClaseSentencia::Opcion: Opcion(s, false); break;
            case ClaseSentencia::Si:
                dialecto_->Condicion(*s.Condicion, Contexto(e.nivel));
                Validar(s.Entonces, e);
                Validar(s.SiNo, e);
                break;
            case ClaseSentencia::Bloque: Validar(s.Entonces, e); break;
            default:
                try {
                    dialecto_->Escribir(s, Contexto(e.nivel));
                } catch (const ErrorTsql& x) {
                    // Names resolve when the statement runs (a table the batch
                    // creates first is unknown until then), as on SQL Server.
                    if (x.Nativo != CodigoNativo::ObjetoInvalido) throw;
                }
                break;
        }
    }
}

void LoteSqlite::Opcion(const tsql::Sentencia& s, bool aplicar) {
    const std::string& v = s.ValorOpcion;
    auto encendido = [&] {
        if (v != "ON" && v != "OFF") throw ErrorTsql::Sintaxis(v);
        return v == "ON";
    };
    // Options whose only value here is SQL Server's default for an OLE DB / ODBC session.
    static const std::pair<const char*, const char*> fijas[] = {
        {"ANSI_NULLS", "ON"},          {"QUOTED_IDENTIFIER", "ON"},   {"ANSI_WARNINGS", "ON"},
        {"ANSI_PADDING", "ON"},        {"CONCAT_NULL_YIELDS_NULL", "ON"}, {"ANSI_NULL_DFLT_ON", "ON"},
        {"NUMERIC_ROUNDABORT", "OFF"}, {"IMPLICIT_TRANSACTIONS", "OFF"}, {"CURSOR_CLOSE_ON_COMMIT", "OFF"},
        {"ARITHIGNORE", "OFF"},        {"NOEXEC", "OFF"},             {"PARSEONLY", "OFF"},
        {"FMTONLY", "OFF"},            {"SHOWPLAN_ALL", "OFF"},       {"SHOWPLAN_TEXT", "OFF"},
        {"SHOWPLAN_XML", "OFF"},       {"FORCEPLAN", "OFF"},          {"ANSI_NULL_DFLT_OFF", "OFF"}};
    size_t inicio = 0;
    std::string todas = s.Opcion + ",";
    while (inicio < todas.size()) {
        size_t coma = todas.find(',', inicio);
        std::string o = todas.substr(inicio, coma - inicio);
        inicio = coma + 1;
        bool fija = false;
        for (const auto& [nombre, valor] : fijas)
            if (o == nombre) {
                encendido();
                if (v != valor) throw ErrorTsql::NoAdmitido("SET " + o + " " + v);
                fija = true;
            }
        if (fija) continue;
        if (o == "NOCOUNT") {
            bool x = encendido();
            if (aplicar) sinCuenta_ = x;
        } else if (o == "XACT_ABORT") {
            bool x = encendido();
            if (aplicar) abortarTodo_ = x;
        } else if (o == "ARITHABORT") {
            encendido();  // with ANSI_WARNINGS ON both settings answer alike
        } else if (o == "DATEFORMAT") {
            std::string f = textosql::EnMayusculas(v);
            tsql::OrdenFecha orden;
            if (f == "DMY") orden = tsql::OrdenFecha::DiaMesAnio;
            else if (f == "MDY") orden = tsql::OrdenFecha::MesDiaAnio;
            else if (f == "YMD") orden = tsql::OrdenFecha::AnioMesDia;
            else throw ErrorTsql::NoAdmitido("SET DATEFORMAT " + v);
            if (aplicar) orden_ = orden;
        } else if (o == "DATEFIRST") {
            int n = v.empty() || v.size() > 2 ? 0 : std::atoi(v.c_str());
            if (n < 1 || n > 7) throw ErrorTsql::NoAdmitido("SET DATEFIRST " + v);
            if (aplicar) primerDia_ = n;
        } else if (o == "LANGUAGE") {
            std::string l = textosql::EnMayusculas(v);
            if (l != "SPANISH" && l != "ESPAÑOL" && l != "ESPAñOL") throw ErrorTsql::NoAdmitido("SET LANGUAGE " + v);
            if (aplicar) {
                orden_ = tsql::OrdenFecha::DiaMesAnio;
                primerDia_ = 1;
            }
        } else if (o == "TRANSACTION") {
            Aislamiento(v, aplicar);
        } else if (o == "LOCK_TIMEOUT" || o == "DEADLOCK_PRIORITY" || o == "TEXTSIZE") {
            // Waiting choices: SQLite's one writer answers alike.
        } else if (o == "ROWCOUNT") {
            if (v != "0") throw ErrorTsql::NoAdmitido("SET ROWCOUNT " + v);
        } else {
            throw ErrorTsql::NoAdmitido("SET " + o);
        }
    }
    if (aplicar) filas_ = 0;
}

void LoteSqlite::Aislamiento(const std::string& nivel, bool aplicar) {
    static const char* const niveles[] = {"READ UNCOMMITTED", "READ COMMITTED", "REPEATABLE READ", "SNAPSHOT",
                                          "SERIALIZABLE"};
    if (std::find(std::begin(niveles), std::end(niveles), nivel) == std::end(niveles))
        throw ErrorTsql::Sintaxis(nivel.empty() ? "LEVEL" : nivel);
    const std::string construccion = "SET TRANSACTION ISOLATION LEVEL " + nivel;
    std::optional<std::vector<std::string>> sqls = dialecto_->Aislamiento(nivel);
    if (!sqls) throw ErrorTsql::NoAdmitido(construccion);
    if (!aplicar) return;
    // SQL Server changes the level of the transaction under way; an engine whose
    // transaction keeps the level it began with refuses a change inside one.
    if (motor_->EnTransaccion() && !sqls->empty() && *sqls != *dialecto_->Aislamiento(aislamiento_))
        throw ErrorTsql::NoAdmitido(construccion + " inside a transaction begun at " + aislamiento_);
    for (const auto& sql : *sqls) motor_->Ejecutar(sql);
    aislamiento_ = nivel;
}

void LoteSqlite::Correr(const tsql::Sentencia& s, Ejecucion& e) {
    Motor& motor = e.motor;
    auto fallo = [&](std::vector<ErrorProveedor> entradas) {
        for (auto& x : entradas) {
            // A function's error carries SQL Server's number; the engine's words
            // stand for what SQL Server reports with numbers of its own.
            const std::string& m = x.Description;
            if (auto t = dialecto_->Traducir(x)) {
                std::string fuente = x.Source;
                x = Entrada(t->Nativo, t->Texto, dialecto_->Fuente());
                if (t->FuenteDelMotor && !fuente.empty()) x.Source = fuente;
            } else if (x.Number == 0) {
                continue;
            } else if (x.NativeError == CodigoNativo::ObjetoInvalido &&
                       (s.Clase == ClaseSentencia::QuitarTabla || s.Clase == ClaseSentencia::QuitarVista)) {
                size_t ini = m.find('\'');
                std::string nombre = ini == std::string::npos ? std::string() : m.substr(ini + 1, m.rfind('\'') - ini - 1);
                x = Entrada(3701, std::string("Cannot drop the ") +
                                      (s.Clase == ClaseSentencia::QuitarVista ? "view '" : "table '") + nombre +
                                      "', because it does not exist or you do not have permission.",
                              dialecto_->Fuente());
            }
        }
        int32_t nativo = 0;
        for (const auto& x : entradas)
            if (x.Number != 0) {
                nativo = x.NativeError;
                break;
            }
        bool terminaSentencia = TerminaLaSentencia(nativo) && !abortarTodo_;
        bool deshace = abortarTodo_ || DeshaceElLote(nativo);
        for (auto& x : entradas) e.errores.push_back(std::move(x));
        if (EsRestriccion(nativo)) {
            ErrorProveedor fin = Entrada(tsql::NativoTsql::SentenciaTerminada, "The statement has been terminated.", dialecto_->Fuente());
            fin.SQLState = "01000";
            e.errores.push_back(fin);
        }
        ultimoError_ = nativo;
        if (deshace && motor.Abierto() && motor.EnTransaccion()) {
            try {
                motor.DeshacerTransaccion();
                dialecto_->Olvidar();  // a rolled-back DDL leaves the schema as it was
            } catch (const ErrorMotor&) {
            }
            e.nivel = 0;
        }
        if (!terminaSentencia) e.detenido = true;
        if (e.nivel > 0 && motor.Abierto() && !motor.EnTransaccion()) e.nivel = 0;
    };
    try {
        switch (s.Clase) {
            case ClaseSentencia::Comenzar:
                if (e.nivel == 0) {
                    if (e.comenzar) e.comenzar();
                    else motor.ComenzarTransaccion();
                }
                ++e.nivel;
                filas_ = 0;
                break;
            case ClaseSentencia::Confirmar:
                if (e.nivel == 0)
                    throw ErrorTsql(3902, "The COMMIT TRANSACTION request has no corresponding BEGIN TRANSACTION.");
                if (e.nivel == 1) motor.ConfirmarTransaccion();
                --e.nivel;
                filas_ = 0;
                break;
            case ClaseSentencia::Deshacer:
                if (e.nivel == 0)
                    throw ErrorTsql(3903, "The ROLLBACK TRANSACTION request has no corresponding BEGIN TRANSACTION.");
                if (motor.EnTransaccion()) motor.DeshacerTransaccion();
                dialecto_->Olvidar();  // a rolled-back DDL leaves the schema as it was
                e.nivel = 0;
                filas_ = 0;
                break;
            case ClaseSentencia::Opcion: Opcion(s, true); break;
            case ClaseSentencia::Usar:
                // The engine's session moves to the other database; it cannot
                // take a transaction along, as SQL Server's does.
                if (e.nivel > 0 || motor.EnTransaccion()) throw ErrorTsql::NoAdmitido("USE inside a transaction");
                {
                    const std::string antes = motor.BaseDatosPredeterminada();
                    motor.BaseDatosPredeterminada(s.Tabla);
                    if (!textosql::IgualesSinCaso(antes, motor.BaseDatosPredeterminada())) OtraBase(motor);
                }
                filas_ = 0;
                break;
            case ClaseSentencia::Si: {
                ResultadoEjecucion r = motor.Ejecutar(dialecto_->Condicion(*s.Condicion, Contexto(e.nivel)));
                bool cierto = false;
                if (r.Filas && r.Filas->NumFilas() > 0) {
                    const Valor& v = r.Filas->En(0, 0);
                    if (auto n = std::get_if<int64_t>(&v)) cierto = *n == 1;
                    else if (auto d = std::get_if<double>(&v)) cierto = *d == 1;
                }
                for (const auto& x : cierto ? s.Entonces : s.SiNo) {
                    if (e.detenido) break;
                    Correr(*x, e);
                }
                return;
            }
            case ClaseSentencia::Bloque:
                for (const auto& x : s.Entonces) {
                    if (e.detenido) break;
                    Correr(*x, e);
                }
                return;
            default: {
                std::vector<tsql::ColumnaEsquema> salida;
                ContextoSqlite contexto = Contexto(e.nivel);
                contexto.Salida = &salida;
                std::vector<std::string> sqls = dialecto_->Escribir(s, contexto);
                // Several SQLite statements for one of SQL Server: all or none.
                const bool enTransaccion = motor.EnTransaccion();
                // One statement the engine already runs under a savepoint
                // of its own needs no other (two more round trips on a server).
                const bool unidad = sqls.size() > 1 || (dialecto_->PuntoPorSentencia() && enTransaccion &&
                                                        !(sqls.size() == 1 && motor.DeshaceSoloLaSentencia(sqls[0])));
                // SQLite's SAVEPOINT begins a transaction of its own; PostgreSQL's
                // needs one open, so the unit gets a transaction instead.
                const bool propia = unidad && !enTransaccion && dialecto_->PuntoPorSentencia();
                if (propia) motor.ComenzarTransaccion();
                else if (unidad) motor.Ejecutar("SAVEPOINT holdara_sentencia");
                ResultadoEjecucion total;
                try {
                    for (const auto& sql : sqls) {
                        ResultadoEjecucion r = motor.Ejecutar(sql);
                        Juntar(total.Filas, total.MasFilas, r);
                        if (r.FilasAfectadas >= 0)
                            total.FilasAfectadas = std::max<int64_t>(total.FilasAfectadas, 0) + r.FilasAfectadas;
                        total.Avisos.insert(total.Avisos.end(), r.Avisos.begin(), r.Avisos.end());
                    }
                } catch (...) {
                    if (propia && motor.Abierto() && motor.EnTransaccion()) {
                        try {
                            motor.DeshacerTransaccion();
                            dialecto_->Olvidar();  // a rolled-back DDL leaves the schema as it was
                        } catch (const ErrorMotor&) {
                        }
                    } else if (unidad && motor.Abierto()) {
                        try {
                            motor.Ejecutar("ROLLBACK TO holdara_sentencia");
                            motor.Ejecutar("RELEASE holdara_sentencia");
                        } catch (const ErrorMotor&) {
                        }
                    }
                    // A failure may come from a view of the schema that another
                    // session has made stale: it is read again.
                    dialecto_->Olvidar();
                    throw;
                }
                if (propia) motor.ConfirmarTransaccion();
                else if (unidad) motor.Ejecutar("RELEASE holdara_sentencia");
                if (total.Filas && !salida.empty()) Tipar(*total.Filas, salida);
                if (CambiaEsquema(s)) dialecto_->Olvidar();
                if (s.Clase == ClaseSentencia::Consulta && s.Consulta->Primera().Into.empty())
                    filas_ = total.Filas ? static_cast<int64_t>(total.Filas->NumFilas()) : 0;
                else
                    filas_ = std::max<int64_t>(total.FilasAfectadas, 0);
                if (s.Clase == ClaseSentencia::Insertar && filas_ > 0) {
                    const tsql::TablaEsquema* t = dialecto_->Esquema().Tabla(s.Tabla);
                    if (t && t->Identidad()) {
                        Valor id = motor.UltimaIdentidad();
                        if (auto n = std::get_if<int64_t>(&id)) identidad_ = *n;
                    }
                }
                Juntar(e.resultado.Filas, e.resultado.MasFilas, total);
                if (!sinCuenta_ && total.FilasAfectadas >= 0)
                    e.resultado.FilasAfectadas = std::max<int64_t>(e.resultado.FilasAfectadas, 0) + total.FilasAfectadas;
                e.resultado.Avisos.insert(e.resultado.Avisos.end(), total.Avisos.begin(), total.Avisos.end());
                break;
            }
        }
        ultimoError_ = 0;
    } catch (const ErrorTsql& x) {
        fallo({Entrada(x.Nativo, x.Descripcion, dialecto_->Fuente())});
    } catch (const ErrorMotor& x) {
        fallo(x.Errores);
    }
}

}  // namespace holdara
