// Running statements and opening recordsets on the object's connection, with
// the confidential synonyms, the Oracle rewriting and the recovery of a lost
// connection on the way.

#include "comun/Procedimiento.h"
#include "db/DB_Dll.h"
#include "db/ScriptOracle.h"
#include "db/ado/Ado.h"
#include "db/ado/Connection.h"
#include "db/ado/Recordset.h"
#include "db/sql/SegmentosSql.h"
#include "db/sql/Sinonimos.h"
#include "db/sql/TextoSinCaso.h"
#include "startup/Aplicacion.h"
#include "startup/ConfiguracionEnMemoria.h"
#include "startup/ModGlobal.h"
#include "ui/InterfazUsuario.h"
#include "util/Utilidades.h"

namespace holdara {

namespace {

constexpr const char* CRLF = "\r\n";

bool ContieneSinCaso(std::string_view texto, std::string_view buscado) {
    return Utilidades::BuscarSinMayusculas(texto, buscado) != std::string::npos;
}

// A word of a literal or a comment is data or a remark, never part of the
// statement: only code decides how a text is prepared or filtered.
bool EnCodigo(std::string_view texto, std::string_view buscado) { return textosql::ContieneEnCodigo(texto, buscado); }

// Every result set of an execution, in order, each open while `f` sees it.
void Entregar(Recordset rs, const std::function<void(Recordset&)>& f) {
    for (; rs.State() == adStateOpen; rs = rs.NextRecordset()) f(rs);
}

}  // namespace

void DB_Dll::AbrirRecordset(std::string& SentenciaSQL, Recordset& Lrcs, Connection* Conexionactiva,
                            int32_t CursorType, int32_t LockType, int32_t Options, bool ConvOracle) {
    InterfazUsuario& ui = global_->App().Ui();
    std::string fuente;

    // A lost connection is reopened first; the operator decides whether to
    // keep trying or end the program. The error dialog follows either way.
    auto perdida = [&](const ErrorRegistro& e) {
        // Cancelled by the operator: no error box; the error stays in Errors.
        if (e.Numero == CodigoAdo::Cancelada) return Accion::Terminar;
        if ((e.Numero == CodigoError::FalloNoEspecificado || e.Numero == CodigoError::ConexionInvalida) &&
            gCnn().Errors().Count() > 0) {
            ReintentaConectar();
            while (!gOpenFlag) {
                DB_Dll& compartida = Compartida();
                std::string texto = std::string(CRLF) + CRLF + CRLF + "Se perdio la conexion con la base de datos " +
                                    compartida.gDBName + CRLF + " Servidor " + compartida.gServidor + CRLF + CRLF +
                                    "Elija SI para reintentar conectarse" + CRLF +
                                    "Elija NO para cerrar la aplicacion" + CRLF + CRLF + CRLF;
                if (ui.MsgBox(texto, Estilo::SiNo | Estilo::Critico, "AVISO AL OPERADOR") != Respuesta::Si)
                    global_->App().TerminarPrograma(0);
                ReintentaConectar();
            }
        }
        return Accion::PreguntarDialogo;
    };

    Procedimiento(Politica::ReintentarIgnorar,
                  [this](const ErrorRegistro& e) { return TratamientoErrores(e, {}, "AbrirRecordset"); })
        .Filtro(perdida)
        .Paso([&] { CierraRecordset(Lrcs); })
        .Paso([&] { SentenciaSQL = SS_TSinonimos(SentenciaSQL); })
        .Paso([&] { fuente = (ConvOracle && EsOracle()) ? ORACLE_Dicc(SentenciaSQL) : SentenciaSQL; })
        .Paso([&] {
            // The window program waits for it off its window's thread; the
            // operator's "Cancelar" on an open notice cancels it.
            Connection& conexion = Conexionactiva ? *Conexionactiva : gCnn();
            ui.EsperarTrabajo([&] { Lrcs.Open(fuente, conexion, CursorType, LockType, Options); },
                              [&conexion] { conexion.Cancel(); });
        })
        .Ejecutar();
}

bool DB_Dll::AbrirRecordsetSilencioso(std::string SentenciaSQL, Recordset& Lrcs) {
    // A failure here is nobody's to see: the error list stays as it was.
    const Errors antes = gCnn().Errors();
    try {
        if (Lrcs.State() != adStateClosed) Lrcs.Close();
        SentenciaSQL = SS_TSinonimos(SentenciaSQL);
        const std::string fuente = EsOracle() ? ORACLE_Dicc(SentenciaSQL) : SentenciaSQL;
        Lrcs.Open(fuente, gCnn(), adOpenForwardOnly, adLockReadOnly, -1);
        return true;
    } catch (const ErrorEjecucion&) {
        Lrcs.Descartar();
        gCnn().Errors() = antes;
        return false;
    }
}

void DB_Dll::CierraRecordset(Recordset& LrcsTemp) {
    Procedimiento(Politica::ReintentarIgnorar,
                  [this](const ErrorRegistro& e) { return TratamientoErrores(e, {}, "CierraRecordset"); })
        .Filtro([&](const ErrorRegistro& e) {
            if (e.Numero != CodigoError::OperacionNoPermitida) return Accion::PreguntarDialogo;
            // A row being edited: drop the edit and close, whatever else fails.
            try {
                LrcsTemp.CancelUpdate();
            } catch (const ErrorEjecucion&) {
            }
            try {
                if (LrcsTemp.State() != adStateClosed) LrcsTemp.Close();
            } catch (const ErrorEjecucion&) {
            }
            return Accion::Terminar;
        })
        .Paso([&] {
            if (LrcsTemp.State() != adStateClosed) LrcsTemp.Close();
        })
        .Ejecutar();
}

void DB_Dll::EjecutaConsultaSQL(std::string& SentenciaSQL, int64_t& RecordsAffected, Recordset* Lrcs) {
    EjecutarConsulta(SentenciaSQL, RecordsAffected, Lrcs, false);
}

void DB_Dll::EjecutaConsultaRSQL(std::string& SentenciaSQL, int64_t& RecordsAffected, Recordset* Lrcs) {
    EjecutarConsulta(SentenciaSQL, RecordsAffected, Lrcs, true);
}

void DB_Dll::EjecutarConsulta(std::string& SentenciaSQL, int64_t& RecordsAffected, Recordset* Lrcs, bool informar) {
    // The statement may change the configuration rows read into memory.
    ConfiguracionLeida().OlvidarSiNombra(SentenciaSQL);
    // A truncation warning (8152) alone is not a failure of the statement.
    auto quitarTruncamiento = [&](bool cualquierCantidad) {
        Errors& errores = Compartida().gCnn().Errors();
        long n = errores.Count();
        if (n == 0 || (!cualquierCantidad && n > 2)) return false;
        if (ContieneSinCaso(SentenciaSQL, "TRANS")) return false;
        if (errores.Item(0).NativeError != 8152) return false;
        errores.Clear();
        return true;
    };
    try {
        // A DROP or CREATE mentioned anywhere brings the synonyms in; a DELETE
        // or a marker keeps them out only from the code of the text.
        if (ContieneSinCaso(SentenciaSQL, "DROP") && ContieneSinCaso(SentenciaSQL, "CREATE") &&
            !EnCodigo(SentenciaSQL, "DELETE") && !EnCodigo(SentenciaSQL, "@ADMIN_"))
            SentenciaSQL = SS_TSinonimos(SentenciaSQL);
        else
            SentenciaSQL = QuitarPrefijoAdmin(SentenciaSQL);
        if (EsOracle()) {
            EjecutarScriptOracle(SentenciaSQL, RecordsAffected);
        } else {
            int64_t afectadas = 0;
            Recordset resultado = gCnn().Execute(SentenciaSQL, &afectadas, -1);
            RecordsAffected = afectadas;
            if (Lrcs) *Lrcs = std::move(resultado);
        }
        quitarTruncamiento(false);
    } catch (const ErrorEjecucion& e) {
        if (quitarTruncamiento(true)) return;
        if (!informar) return;
        const int32_t n = e.Registro.Numero;
        if (n == CodigoError::FalloNoEspecificado || n == CodigoError::IntegridadViolada ||
            n == CodigoError::TablaNoEncontrada || n == CodigoError::ErrorEnComando ||
            ContieneSinCaso(SentenciaSQL, "TRANS"))
            return;
        global_->App().Ui().MsgBox(Utilidades::OcultarClaves(e.Registro.Descripcion), Estilo::Critico,
                                   "Aviso al operador!!!");
    }
}

void DB_Dll::EjecutaLoteSQL(std::string& SentenciaSQL, int64_t& RecordsAffected,
                            const std::function<void(Recordset&)>& resultado) {
    ConfiguracionLeida().OlvidarSiNombra(SentenciaSQL);
    SentenciaSQL = SS_TSinonimos(SentenciaSQL);
    if (!EsOracle()) {
        int64_t afectadas = 0;
        Recordset rs;
        try {
            rs = gCnn().Execute(SentenciaSQL, &afectadas, -1);
        } catch (const ErrorMotor& e) {
            // What the batch returned around its failed statements is shown with the errors.
            Entregar(gCnn().ResultadosDelError(e, SentenciaSQL), resultado);
            throw;
        }
        RecordsAffected = afectadas;
        Entregar(std::move(rs), resultado);
        return;
    }
    if (PartirScriptOracle(SentenciaSQL).empty()) {
        // A query, rewritten as AbrirRecordset rewrites the texts it opens.
        int64_t afectadas = 0;
        Recordset rs = gCnn().Execute(ORACLE_Dicc(SentenciaSQL), &afectadas, -1);
        RecordsAffected = afectadas;
        Entregar(std::move(rs), resultado);
        return;
    }
    // The script runner starts at the first statement keyword: what stands
    // before it would be dropped without a word, so the batch is refused.
    if (!TextoNoEjecutadoOracle(SentenciaSQL).empty())
        throw ErrorEjecucion(CodigoError::ErrorEnComando,
                             "En Oracle un lote es una consulta o un guion de sentencias: separe la consulta con GO",
                             "holdara");
    RecordsAffected = 0;
    EjecutarScriptOracle(SentenciaSQL, RecordsAffected, &resultado);
}

std::string DB_Dll::FiltrarSentencia(std::string& Sentencia) {
    if (EnCodigo(Sentencia, "SET NOCOUNT") || EnCodigo(Sentencia, "IF NOT EXIST")) {
        Sentencia.clear();
        return {};
    }
    return Sentencia;
}

std::string DB_Dll::EjecutarScriptOracle(std::string& Sentencia, int64_t& RecordsAffected,
                                         const std::function<void(Recordset&)>* resultado) {
    for (const PasoScriptOracle& paso : PartirScriptOracle(Sentencia)) {
        switch (paso.Tipo) {
            case PasoScriptOracle::Clase::Comenzar: gCnn().BeginTrans(); break;
            case PasoScriptOracle::Clase::Confirmar: gCnn().CommitTrans(); break;
            case PasoScriptOracle::Clase::Deshacer: gCnn().RollbackTrans(); break;
            case PasoScriptOracle::Clase::Sentencia: {
                std::string traducida = ORACLE_Dicc(paso.Texto);
                FiltrarSentencia(traducida);
                if (!Utilidades::Recortar(traducida).empty()) {
                    int64_t afectadas = 0;
                    Recordset rs = gCnn().Execute(traducida, &afectadas, -1);
                    if (afectadas > 0) RecordsAffected += afectadas;
                    if (resultado) Entregar(std::move(rs), *resultado);
                }
                break;
            }
        }
    }
    Errors& errores = gCnn().Errors();
    if (errores.Count() == 1 && errores.Item(0).Number == 265929) errores.Clear();
    return {};
}

}  // namespace holdara
