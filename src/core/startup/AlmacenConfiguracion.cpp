/*
 * Reads and writes keys of the configuration table (gTablaConfiguracion, set to TA_CONFIGURACION
 * when blank) on the main or statistics database. Reads first try an in-memory copy of the whole
 * table, kept per connection session and table name, and otherwise query the single row. Every
 * write forgets both in-memory copies, before and after, so the next read loads the table again.
 * CargarConfiguracion runs its key reads and the current user's row as the steps of one silent
 * Procedimiento, filling the shared ValoresConfiguracion of the global object.
 */
#include "startup/AlmacenConfiguracion.h"

#include <cstdlib>
#include <ctime>
#include <limits>

#include "comun/Procedimiento.h"
#include "comun/TratamientoErrores.h"
#include "db/DB_Dll.h"
#include "db/ado/Ado.h"
#include "db/ado/Connection.h"
#include "db/ado/Recordset.h"
#include "db/sql/ValorSQL.h"
#include "startup/Aplicacion.h"
#include "startup/ConfiguracionEnMemoria.h"
#include "startup/ModGlobal.h"
#include "util/Utilidades.h"

namespace holdara {

namespace {

using U = Utilidades;

// Matches only "SI" in any letter case and does not trim, so " SI" is false unless the caller
// trims first, as RazonSocialPorUneg does.
bool EsSi(const std::string& v) { return U::IgualesSinMayusculas(v, "SI"); }

// Three-way rule: blank is false, "NO" (not trimmed) is false, anything else true.
bool ReglaA(const std::string& v) { return !U::Recortar(v).empty() && !U::IgualesSinMayusculas(v, "NO"); }

// Rounds the text's number and rejects anything outside -32768..32767, so "40000" throws
// Desbordamiento and fails the step that called it.
int16_t Entero16(const std::string& v) {
    int64_t n = U::TextoANumero(v).RedondearEntero();
    if (n < std::numeric_limits<int16_t>::min() || n > std::numeric_limits<int16_t>::max())
        throw ErrorEjecucion(CodigoError::Desbordamiento, "Overflow");
    return static_cast<int16_t>(n);
}

// Same as Entero16 with the 32-bit range.
int32_t Entero32(const std::string& v) {
    int64_t n = U::TextoANumero(v).RedondearEntero();
    if (n < std::numeric_limits<int32_t>::min() || n > std::numeric_limits<int32_t>::max())
        throw ErrorEjecucion(CodigoError::Desbordamiento, "Overflow");
    return static_cast<int32_t>(n);
}

// Turns a field value into a boolean for the "verproforma" column: bools as they are, numbers and
// Moneda true when non-zero, text by its words or its number.
bool ComoBooleano(const Valor& v) {
    if (auto b = std::get_if<bool>(&v)) return *b;
    if (auto n = std::get_if<int64_t>(&v)) return *n != 0;
    if (auto d = std::get_if<double>(&v)) return *d != 0;
    if (auto m = std::get_if<Moneda>(&v)) return *m != Moneda();
    if (auto s = std::get_if<std::string>(&v)) {
        std::string t = U::Mayusculas(U::Recortar(*s));
        if (t == "TRUE" || t == "VERDADERO") return true;
        if (t == "FALSE" || t == "FALSO") return false;
        // A leading sign, dot or digit sends the text to TextoANumero: "0.00" gives false and "2"
        // gives true; an empty or other text falls through to the type-mismatch error.
        if (!t.empty() && (t[0] == '-' || t[0] == '+' || t[0] == '.' || (t[0] >= '0' && t[0] <= '9')))
            return U::TextoANumero(t) != Moneda();
    }
    // A value that is not a boolean fails the step, as a type mismatch.
    throw ErrorEjecucion(13, "Type mismatch");
}

}  // namespace

// With the main database closed this returns empty text without touching ValorAux, which differs
// from the " " returned for a key that is absent.
std::string AlmacenConfiguracion::Cfg(const std::string& Clave, std::string& ValorAux) {
    if (!g_->DB().gOpenFlag) return {};
    return Leer(g_->DB(), Clave, ValorAux, "Cfg");
}

// Unlike Cfg, this does not check whether the statistics database is open.
std::string AlmacenConfiguracion::CfgQL(const std::string& Clave, std::string& ValorAux) {
    return Leer(g_->DBEstadisticas(), Clave, ValorAux, "CfgQL");
}

// Drops both cached copies, so the next read of either database reloads its table or queries it
// row by row.
void AlmacenConfiguracion::Releer() {
    g_->DB().ConfiguracionLeida().Olvidar();
    g_->DBEstadisticas().ConfiguracionLeida().Olvidar();
}

// True when the cache for this session and table is loaded and can answer; false sends Leer to
// query the table.
bool AlmacenConfiguracion::EnMemoria(DB_Dll& db) {
    ConfiguracionEnMemoria& memoria = db.ConfiguracionLeida();
    Connection& cnn = db.gCnn();
    const uint64_t sesion = cnn.IdSesion();
    const std::string tabla = g_->gTablaConfiguracion;
    switch (memoria.EstadoPara(sesion, tabla)) {
    case ConfiguracionEnMemoria::Estado::Leida: return true;
    case ConfiguracionEnMemoria::Estado::Ilegible: return false;
    case ConfiguracionEnMemoria::Estado::SinLeer: break;
    }
    // With no session, or while a transaction is open, nothing is loaded or cached, so lookups
    // made during Aplicar's transaction go to the table each time.
    if (sesion == 0 || cnn.NivelTransaccion() > 0) return false;
    memoria.Comenzar(sesion, tabla);
    Recordset rs;
    // Loads every row in one query; a failed open or an Agregar that returns false ends the loop
    // with leida false.
    bool leida = db.AbrirRecordsetSilencioso("SELECT CLAVE, VALOR, valoraux FROM " + tabla + " with(nolock) ", rs);
    try {
        for (; leida && !rs.Eof(); rs.MoveNext())
            leida = memoria.Agregar(U::NuloATexto(rs.Fields("Clave").Value()),
                                    {U::NuloATexto(rs.Fields("Valor").Value()), U::NuloATexto(rs.Fields("ValorAux").Value())});
    } catch (const ErrorEjecucion&) {
        leida = false;
    }
    // The recordset is discarded on both outcomes before the state is set.
    rs.Descartar();
    if (!leida) {
        // After this, EstadoPara answers Ilegible for this session and table, so later reads query
        // single rows instead of attempting the load again.
        memoria.MarcarIlegible(sesion, tabla);
        return false;
    }
    memoria.Terminar();
    return true;
}

std::string AlmacenConfiguracion::Leer(DB_Dll& db, const std::string& Clave, std::string& ValorAux,
                                       const char* rutina) {
    std::string resultado;
    std::string sql;
    Recordset rs;
    // Both paths look up the trimmed key; the stored key is written upper-cased by GrabarUnaVez.
    const std::string clave = U::Recortar(Clave);
    if (U::Recortar(g_->gTablaConfiguracion).empty()) g_->gTablaConfiguracion = "TA_CONFIGURACION";
    if (EnMemoria(db)) {
        const ConfiguracionEnMemoria::Fila* fila = db.ConfiguracionLeida().Buscar(clave);
        // An absent key gives a single blank, as the query path does on an empty result; only a
        // failed query yields empty text.
        resultado = fila ? fila->Valor : " ";
        ValorAux = fila ? fila->ValorAux : std::string();
        // A blank THEME value reads as "1" on both paths.
        if (U::IgualesSinMayusculas(clave, "THEME") && U::Recortar(resultado).empty()) resultado = "1";
        return resultado;
    }
    bool completo = Procedimiento(Politica::SoloIgnorar, DialogoG(g_->App(), rutina))
                        .Paso([&] {
                            if (U::Recortar(g_->gTablaConfiguracion).empty()) g_->gTablaConfiguracion = "TA_CONFIGURACION";
                        })
                        .Paso([&] {
                            sql = "SELECT VALOR, valoraux FROM " + g_->gTablaConfiguracion +
                                  " with(nolock)  WHERE CLAVE = " + LiteralSQL(clave);
                        })
                        .Paso([&] {
                            // These two keys get the whole statement upper-cased, their quoted
                            // literal included.
                            if (U::IgualesSinMayusculas(clave, "[FECHA HASTA]") ||
                                U::IgualesSinMayusculas(clave, "[FECHA DESDE]"))
                                sql = U::Mayusculas(sql);
                        })
                        .Paso([&] { db.AbrirRecordset(sql, rs, nullptr, adOpenForwardOnly, adLockReadOnly, -1, true); })
                        .Paso([&] {
                            if (rs.BOF()) {
                                resultado = " ";
                                ValorAux.clear();
                            } else {
                                resultado = U::NuloATexto(rs.Fields("Valor").Value());
                                ValorAux = U::NuloATexto(rs.Fields("ValorAux").Value());
                            }
                        })
                        .Paso([&] { db.CierraRecordset(rs); })
                        .Paso([&] {
                            if (U::IgualesSinMayusculas(clave, "THEME") && U::Recortar(resultado).empty()) resultado = "1";
                        })
                        .Ejecutar();
    // Any failed step makes the result empty text and releases the recordset.
    if (!completo) {
        rs.Descartar();
        return {};
    }
    return resultado;
}

bool AlmacenConfiguracion::GrabaDfg(const std::string& Clave, const Valor& valor, const std::string& ValorAux,
                                    bool PoliticaNegocio, const std::string& Grupo, bool Recortar) {
    return Grabar(g_->DB(), Clave, valor, ValorAux, PoliticaNegocio, Grupo, Recortar);
}

bool AlmacenConfiguracion::GrabaCfgQL(const std::string& Clave, const Valor& valor, const std::string& ValorAux,
                                      bool PoliticaNegocio, const std::string& Grupo, bool Recortar) {
    return Grabar(g_->DBEstadisticas(), Clave, valor, ValorAux, PoliticaNegocio, Grupo, Recortar);
}

// Tries up to three times; the loop continues only when an insert met a duplicate key. Example:
// attempt 0 finds no row and inserts, another program has just added it, so attempt 1 finds that
// row and updates it.
bool AlmacenConfiguracion::Grabar(DB_Dll& db, const std::string& Clave, const Valor& valor,
                                  const std::string& ValorAux, bool PoliticaNegocio, const std::string& Grupo,
                                  bool Recortar) {
    // What was read of the table into memory no longer stands, whether the
    // write succeeds or not (a failed one may have changed part of the row);
    // nor what the other connection read, which may reach the same database.
    Releer();
    // Another program may add the same new key between the read and the
    // insert: the insert then meets its row, and the write is done again as
    // an update of that row instead of being lost.
    for (int intento = 0;; ++intento) {
        bool claveDuplicada = false;
        bool escrito = GrabarUnaVez(db, Clave, valor, ValorAux, PoliticaNegocio, Grupo, Recortar, claveDuplicada);
        // Success, a failure that is not a duplicate, or the third attempt ends the loop; the
        // caches are forgotten again in every case.
        if (escrito || !claveDuplicada || intento == 2) {
            Releer();
            return escrito;
        }
    }
}

// Opens the key's row for editing, creates it when absent, sets its fields and saves it; the
// filter records each failed step in fallo and lets the remaining steps run.
bool AlmacenConfiguracion::GrabarUnaVez(DB_Dll& db, const std::string& Clave, const Valor& valor,
                                        const std::string& ValorAux, bool PoliticaNegocio, const std::string& Grupo,
                                        bool Recortar, bool& claveDuplicada) {
    std::string sql;
    Recordset rs;
    bool fallo = false;
    bool nueva = false;
    Procedimiento(Politica::Silenciosa)
        .Filtro([&](const ErrorRegistro&) {
            fallo = true;
            return Accion::Siguiente;
        })
        .Paso([&] { sql = "SELECT * FROM " + g_->gTablaConfiguracion + " with(nolock)  WHERE CLAVE = " + LiteralSQL(Clave); })
        .Paso([&] {
            // Uses the main connection's own handle, so the write joins whatever transaction that
            // connection has open.
            db.AbrirRecordset(sql, rs, &db.gCnn(), adOpenDynamic, adLockOptimistic, -1, true);
            // AbrirRecordset reports its own failures and returns with the
            // recordset closed; the steps after it then fail one by one.
            if (rs.State() == adStateClosed) fallo = true;
        })
        .Paso([&] {
            // An empty result (BOF) means the key is new and a row is added.
            nueva = rs.BOF();
            if (nueva)
                rs.AddNew();
            else
                rs.MoveFirst();
        })
        .Paso([&] { rs.Fields("Grupo") = Valor(Grupo); })
        .Paso([&] { rs.Fields("Clave") = Valor(U::Mayusculas(U::Recortar(Clave))); })
        .Paso([&] {
            // With Recortar set the stored value is trimmed; otherwise blanks are kept as given.
            std::string texto = U::NuloATexto(valor);
            rs.Fields("Valor") = Valor(Recortar ? U::Recortar(texto) : texto);
        })
        .Paso([&] { rs.Fields("PoliticaNegocio") = Valor(PoliticaNegocio); })
        .Paso([&] {
            // An empty ValorAux leaves the stored one unchanged, so clearing it needs
            // BorrarValorAux.
            if (!ValorAux.empty()) rs.Fields("ValorAux") = Valor(U::Recortar(ValorAux));
        })
        .Paso([&] {
            try {
                rs.Update();
            } catch (const ErrorEjecucion&) {
                Errors& errores = db.gCnn().Errors();
                // Only an insert can be a duplicate; the error is rethrown so the filter still
                // marks the step failed.
                claveDuplicada = nueva && errores.Count() > 0 &&
                                 errores.Item(0).NativeError == CodigoNativo::ClaveDuplicada;
                throw;
            }
        })
        .Paso([&] { db.CierraRecordset(rs); })
        .Ejecutar();
    // A step that failed may have left the row half edited: never keep it open.
    if (rs.State() != adStateClosed) {
        // A row left open after a failure is discarded and counts as failed even if no step
        // reported it.
        rs.Descartar();
        fallo = true;
    }
    return !fallo;
}

// Sets ValorAux to NULL for the key; success is judged only by the connection's Errors being
// empty, so a key with no row also returns true.
bool AlmacenConfiguracion::BorrarValorAux(const std::string& Clave) {
    DB_Dll& db = g_->DB();
    Releer();
    std::string sql = "UPDATE " + g_->gTablaConfiguracion + " SET ValorAux = NULL WHERE CLAVE = " + LiteralSQL(Clave);
    int64_t filas = 0;
    db.EjecutaConsultaSQL(sql, filas);
    return db.gCnn().Errors().Count() == 0;
}

// The steps read the keys into the global values in order; the user row is opened between the key
// reads and closed before they resume.
void AlmacenConfiguracion::CargarConfiguracion(const std::string& RutaPrograma) {
    ValoresConfiguracion& v = g_->Valores;
    auto leer = [this](const char* clave) { return Cfg(clave); };
    auto paso = [](Procedimiento& p, std::function<void()> f) { p.Paso(std::move(f)); };
    Procedimiento p(Politica::Silenciosa);
    paso(p, [] { std::srand(static_cast<unsigned>(std::time(nullptr))); });
    // The table name is set here regardless of its previous value, before any key is read.
    paso(p, [&] { g_->gTablaConfiguracion = "ta_configuracion"; });
    paso(p, [&] { v.gMostrarStockEnConsultas = EsSi(U::NuloATexto(Valor(leer("MostrarStockenConsultas")))); });
    paso(p, [&] { v.gTituloClientes = U::Recortar(leer("TituloClientes")); });
    paso(p, [&] { v.gTituloProveedores = U::Recortar(leer("TituloProveedores")); });
    paso(p, [&] { v.gArchivoDocTareas = RutaPrograma + "QLDOCTareas.qlr"; });
    paso(p, [&] { v.gExigeClaveConsultaLike = EsSi(leer("EXIGECLAVECONSULTALIKEARTICULOS")); });
    paso(p, [&] { v.gUsaConsultaLike = EsSi(leer("UsaConsultaLike")); });
    // The sales programs also read "CantidadDecimalesVentas"; this tool is not one of them.
    paso(p, [&] { v.gCantidadDecimales = leer("CantidadDecimales"); });
    paso(p, [&] { v.gConfidencialidad = EsSi(leer("SS_CONFIDENCIALIDAD")); });
    paso(p, [&] { v.gUsaMultiplesMonedas = EsSi(leer("UsaMultilesMonedas")); });
    paso(p, [&] { v.gUsaFacturaProforma = EsSi(leer("UsaFacturaProforma")); });
    paso(p, [&] { v.gUsaCCosto = EsSi(leer("USACCOSTO")); });
    paso(p, [&] { v.gUsaStockUdKg = EsSi(leer("USA_STK_STOCK_UDKG")); });

    // The user row: business unit, and the pro-forma flag when the company uses it.
    Recordset rs;
    std::string sqlUsuario;
    DB_Dll& db = g_->DB();
    paso(p, [&] {
        sqlUsuario = "Select * from ta_usuarios  with(nolock)  where Nombre = " + LiteralSQL(g_->Sesion.gUsuarioLogeado);
    });
    paso(p, [&] { db.AbrirRecordset(sqlUsuario, rs, nullptr, adOpenForwardOnly, adLockReadOnly, -1, true); });
    paso(p, [&] {
        // With no row for the logged-in user, the business unit keeps its previous value until the
        // default below.
        if (rs.BOF()) return;
        v.gUnidadNegocio = U::NuloATexto(rs.Fields("UNegocio").Value());
    });
    paso(p, [&] {
        // The user's column can only switch pro-forma off for a company that has it on; it is
        // never switched on here.
        if (rs.BOF() || !v.gUsaFacturaProforma) return;
        v.gUsaFacturaProforma = ComoBooleano(rs.Fields("verproforma").Value());
    });
    paso(p, [&] { db.CierraRecordset(rs); });
    paso(p, [&] {
        // An empty business unit, from a missing row or field, gets this default.
        if (v.gUnidadNegocio.empty()) v.gUnidadNegocio = "   1";
    });

    paso(p, [&] { v.gUnidadM3 = U::Recortar(leer("UNIDADDEMEDIDA_M3")); });
    paso(p, [&] { v.gUnidadBL = U::Recortar(leer("UNIDADDEMEDIDA_BL")); });
    paso(p, [&] { v.gUnidadKG = U::Recortar(leer("UNIDADDEMEDIDA_KG")); });
    // A PERIODO outside the 16-bit range throws and fails this step.
    paso(p, [&] { v.gPeriodo = Entero16(leer("PERIODO")); });
    paso(p, [&] { v.gRazonSocialPorUneg = EsSi(U::Recortar(leer("RazonSocialPorUneg"))); });
    paso(p, [&] {
        std::string t = U::Recortar(leer("VALIDACODIGOBARRA"));
        v.gValidaCodigoBarra = !t.empty() && EsSi(t);
    });
    paso(p, [&] {
        int32_t c = Entero32(leer("CFondo"));
        // A zero background colour, as from a missing key, becomes the default value.
        v.gColorFondo = c == 0 ? 16776960 : c;
    });
    paso(p, [&] { v.gColorLetra = Entero32(leer("CLetra")); });
    // Here anything but "NO" is true, blank included, unlike ReglaA where blank is false.
    paso(p, [&] { v.gModuloOrdenDeTrabajo = !U::IgualesSinMayusculas(U::Recortar(leer("ModuloOrdenDeTrabajo")), "NO"); });
    paso(p, [&] { v.gVentasModificaCPrecio = ReglaA(leer("V_ModificaCPrecio")); });
    paso(p, [&] { v.gComprasModificaCPrecio = ReglaA(leer("C_ModificaCPrecio")); });
    paso(p, [&] { v.gMaderera = ReglaA(leer("MADERERA")); });
    paso(p, [&] { v.gMadTiras = U::Recortar(leer("MAD_TIRAS")); });
    paso(p, [&] { v.gMadP2 = U::Recortar(leer("MAD_P2")); });
    paso(p, [&] { v.gMadML = U::Recortar(leer("MAD_ML")); });
    paso(p, [&] { v.gMadM2 = U::Recortar(leer("MAD_M2")); });
    paso(p, [&] { v.gMadHojas = U::Recortar(leer("MAD_HOJAS")); });
    paso(p, [&] { v.gMadMLP2 = U::Recortar(leer("MAD_ML_P2")); });
    paso(p, [&] { v.gMadM2P2 = U::Recortar(leer("MAD_M2_P2")); });
    paso(p, [&] { v.gMadMLM2 = U::Recortar(leer("MAD_ML_M2")); });
    paso(p, [&] { v.gCuentaCtroDist = U::Recortar(leer("CuentaCtroDist")); });
    paso(p, [&] { v.gMaxDto = U::TextoANumero(U::Recortar(leer("MaxDto"))); });
    paso(p, [&] { v.gMaxDtoProforma = U::TextoANumero(U::Recortar(leer("MaxDtoProforma"))); });
    // ReglaA compares "NO" untrimmed, so "NO " counts as true.
    paso(p, [&] { v.gPideClaveStockNeg = ReglaA(leer("PideClave_StockNeg")); });
    paso(p, [&] { v.gPideClaveMarkUpBase = ReglaA(leer("PideClave_MarkUpBase")); });
    paso(p, [&] { v.gPideClaveLimiteCredito = ReglaA(leer("PideClave_LimiteCredito")); });
    paso(p, [&] { v.gBloqueoActivo = EsSi(leer("SS_BloqueoActivo")); });
    paso(p, [&] { v.gUtilizarFechaDia = EsSi(leer("UTILIZARFECHADIA")); });
    paso(p, [&] { v.gAsignaLoteIng = EsSi(leer("AsignacionAutomaticaDeLoteING")); });
    paso(p, [&] { v.gAsignaLoteIngOP = EsSi(leer("AsignacionAutomaticaDeLoteINGOP")); });
    paso(p, [&] {
        int16_t c = Entero16(leer("CONDIVAEMPRESA"));
        // A zero company condition falls back to CONDIVA; zero there too gives 1.
        if (c == 0) c = Entero16(leer("CONDIVA"));
        v.gCondIvaEmpresa = c == 0 ? 1 : c;
    });
    paso(p, [&] {
        std::string t = leer("Top_Default");
        // A blank value gives "1000"; otherwise the text is kept as read, untrimmed.
        v.gTopDefault = U::Recortar(t).empty() ? "1000" : t;
    });
    p.Ejecutar();
}

}  // namespace holdara
