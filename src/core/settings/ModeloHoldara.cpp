#include "settings/ModeloHoldara.h"

#include <algorithm>
#include <optional>

#include "access/ArchivoBases.h"
#include "access/LectorBases.h"
#include "comun/Procedimiento.h"
#include "db/DB_Dll.h"
#include "db/ado/Ado.h"
#include "db/ado/Connection.h"
#include "db/ado/Recordset.h"
#include "settings/EnlaceGuardado.h"
#include "startup/AlmacenConfiguracion.h"
#include "startup/Aplicacion.h"
#include "startup/ModGlobal.h"
#include "ui/InterfazUsuario.h"
#include "util/Utilidades.h"

namespace holdara {

namespace {

using U = Utilidades;

bool Empieza(const std::string& s, const char* prefijo) { return s.rfind(prefijo, 0) == 0; }

template <size_t N>
bool Alguno(const std::string& s, const char* const (&lista)[N], bool prefijo) {
    for (const char* p : lista)
        if (prefijo ? Empieza(s, p) : s == p) return true;
    return false;
}

constexpr size_t kAnchoNombre = 100;

// A key that did not reach the table, with the database's own reason when it
// gave one (a full disk, a lock held too long, a read-only file).
ErrorEjecucion NoGrabada(Connection& cnn, const char* clave) {
    std::string texto = std::string("No se pudo grabar la clave ") + clave + " en la configuración";
    Errors& errores = cnn.Errors();
    if (errores.Count() == 0) return ErrorEjecucion(CodigoError::FalloNoEspecificado, texto);
    const Error& e = errores.Item(0);
    return ErrorEjecucion(e.Number, texto + ": " + e.Description, e.Source);
}

}  // namespace

void ModeloHoldara::LlenarEmpresas() {
    cboEmpresas.clear();
    cboEmpresasIndice = -1;
    DB_Dll& db = g_->DB();
    // A missing or unreadable list leaves the box empty; the window still opens.
    try {
        LectorBases lector(RutaBases(U::NormalizarRuta(g_->App().CarpetaPrograma())));
        EntradaBase e;
        while (lector.Siguiente(e)) {
            std::string servidor = e.Servidor.substr(0, e.Servidor.find(':'));
            if (U::IgualesSinMayusculas(servidor, db.gServidor) && U::IgualesSinMayusculas(e.Base, db.gDBName))
                continue;  // the current company is not offered
            EmpresaGrupo emp;
            emp.Nombre = e.Nombre;
            emp.Base = e.Base;
            emp.Servidor = servidor;
            emp.Linea = e.Nombre + std::string(kAnchoNombre, ' ') + e.Base + "|" + servidor;
            cboEmpresas.push_back(std::move(emp));
        }
    } catch (const ErrorEjecucion&) {
    }
    Avisar();
}

void ModeloHoldara::LlenarTablas() {
    lstTablas.clear();
    lstTablasActual = -1;
    static const char* const kPrefijos[] = {"MA_", "V_MA_", "P_MA_", "TA_", "V_TA_", "P_TA_", "S_TA_"};
    try {
        Recordset rs = g_->DB().gCnn().OpenSchema(adSchemaTables);
        for (; rs.State() != adStateClosed && !rs.Eof(); rs.MoveNext()) {
            if (U::NuloATexto(rs.Fields("TABLE_TYPE").Value()) != "TABLE") continue;
            std::string nombre = U::Mayusculas(U::Recortar(U::NuloATexto(rs.Fields("TABLE_NAME").Value())));
            if (nombre == "TA_MENU") continue;
            if (Alguno(nombre, kPrefijos, true)) lstTablas.push_back({nombre, false});
        }
    } catch (const ErrorEjecucion&) {
        // Without a catalogue the list stays as far as it was read.
    }
    Avisar();
}

bool ModeloHoldara::ReglaIncluye(const std::string& tag, const std::string& t) {
    static const char* const kClientes[] = {"MA_CUENTAS", "MA_CUENTASADIC", "MA_CUENTASSUC"};
    static const char* const kArticulos[] = {"V_MA_ARTICULOS", "V_MA_INSUMOS"};
    static const char* const kCuentas[] = {"MA_CUENTAS", "MA_CUENTASADIC"};
    static const char* const kMaestros[] = {"MA_", "V_MA_", "P_MA_", "S_MA_"};
    static const char* const kNoMaestros[] = {"MA_CUENTAS", "MA_CUENTASADIC", "V_MA_ARTICULOS", "V_MA_INSUMOS"};
    static const char* const kTablas[] = {"TA_", "V_TA_", "P_TA_", "S_TA_"};
    static const char* const kNoTablas[] = {"TA_USUARIOS", "TA_TAREAS"};
    if (tag == "Clientes") return Alguno(t, kClientes, false);
    if (tag == "Articulos") return Alguno(t, kArticulos, false);
    if (tag == "Proveedores" || tag == "PlanDeCuentas") return Alguno(t, kCuentas, false);
    if (tag == "Maestros") return Alguno(t, kMaestros, true) && !Alguno(t, kNoMaestros, false);
    if (tag == "Tablas") return Alguno(t, kTablas, true) && !Alguno(t, kNoTablas, false);
    return false;
}

void ModeloHoldara::ChkTablas_Click(int indice) {
    if (indice < 0 || indice >= static_cast<int>(Grupos.size())) return;
    const std::string tag = Grupos[static_cast<size_t>(indice)].Tag;
    const bool marcar = ChkTablas[static_cast<size_t>(indice)] != 0;
    for (auto& fila : lstTablas)
        if (ReglaIncluye(tag, U::Mayusculas(U::Recortar(fila.Nombre)))) fila.Seleccionada = marcar;
    Avisar();
}

void ModeloHoldara::FijarChkTablas(int indice, int estado) {
    if (indice < 0 || indice >= static_cast<int>(Grupos.size())) return;
    int& actual = ChkTablas[static_cast<size_t>(indice)];
    if (actual == estado) return;
    actual = estado;
    ChkTablas_Click(indice);
}

void ModeloHoldara::CmdMarcar_Click() {
    int actual = lstTablasActual;
    for (auto& fila : lstTablas) fila.Seleccionada = true;
    lstTablasActual = actual;
    Avisar();
}

void ModeloHoldara::MostrarConfiguracion() {
    AlmacenConfiguracion almacen(*g_);
    const EnlaceGuardado guardado = EnlaceGuardado::Leer(almacen);

    // The saved name is the company's whole display name; values saved cut to
    // their first 100 characters still find their company.
    std::vector<std::string> nombres;
    for (const auto& e : cboEmpresas) nombres.push_back(e.Nombre);
    cboEmpresasIndice = EnlaceGuardado::BuscarEmpresa(nombres, guardado.Empresa);
    if (guardado.Deshabilitado) chkDeshabilitar = true;

    ChkInsert = guardado.Tipo(0);
    chkUpdate = guardado.Tipo(1);
    chkDelete = guardado.Tipo(2);
    for (size_t i = 0; i < Grupos.size(); ++i) FijarChkTablas(static_cast<int>(i), guardado.Check(i) ? 1 : 0);

    // The saved list overrides what the groups selected: whole names, any case.
    for (auto& fila : lstTablas) {
        const std::string n = U::Mayusculas(U::Recortar(fila.Nombre));
        fila.Seleccionada = std::find(guardado.Tablas.begin(), guardado.Tablas.end(), n) != guardado.Tablas.end();
    }
    Avisar();
}

bool ModeloHoldara::cmdAplicar_Click() {
    InterfazUsuario& ui = g_->App().Ui();
    AlmacenConfiguracion almacen(*g_);
    std::string nombre, base, servidor, usuario;

    if (!chkDeshabilitar) {
        if (cboEmpresasIndice < 0 || cboEmpresasIndice >= static_cast<int>(cboEmpresas.size()) ||
            U::Recortar(cboEmpresas[static_cast<size_t>(cboEmpresasIndice)].Nombre).empty()) {
            ui.MsgBox("Debe Seleccionar una Empresa", Estilo::Informacion, "Aviso al Usuario");
            return false;
        }
        // Read from the entry itself, not by position in the line, so that a
        // name of 100 characters or more keeps its database and server.
        const EmpresaGrupo& e = cboEmpresas[static_cast<size_t>(cboEmpresasIndice)];
        nombre = U::Recortar(e.Nombre);
        base = U::Recortar(e.Base);
        servidor = U::Recortar(e.Servidor);
        usuario = "dbo";
    }
    std::string tipos = std::string(ChkInsert ? "1" : "0") + (chkUpdate ? "1" : "0") + (chkDelete ? "1" : "0");
    std::string checks;
    for (int estado : ChkTablas) checks += estado != 0 ? "1" : "0";
    std::string tablas;
    for (const auto& fila : lstTablas)
        if (fila.Seleccionada) tablas += fila.Nombre + "|";

    // The eight keys are one change, written in one transaction of the shared
    // connection and committed after the last: an operator who gives up, an
    // error that ends Aplicar or the program dying at any moment leaves the
    // previous choice whole, and a second program pressing Aplicar waits for
    // this one (within the command time-out) instead of mixing its keys in.
    Connection& cnn = g_->DB().gCnn();
    const DialogoError dialogo = DialogoMostrarError(g_->Util(), "cmdAplicar_Click");
    enum class Fase { Comenzar, Claves, Confirmar };
    bool completo = false;
    for (bool otraVez = true; otraVez;) {
        otraVez = false;
        Fase fase = Fase::Comenzar;
        uint64_t transaccion = 0;
        // Still our own transaction: not ended by the engine, not lost with the connection.
        auto vigente = [&] { return transaccion != 0 && cnn.IdTransaccion() == transaccion; };
        auto exigirVigente = [&] {
            if (!vigente()) throw ErrorEjecucion(CodigoAdo::TransaccionAbortada, CodigoAdo::TextoTransaccionAbortada);
        };
        // A write that did not reach the table is a failure the operator must see,
        // not a "Proceso Finalizado".
        auto grabar = [&](const char* clave, const std::string& valor, const std::string& valorAux = {}) {
            return [&, clave, valor, valorAux] {
                exigirVigente();
                if (!almacen.GrabaDfg(clave, Valor(valor), valorAux, false, "DATOS", true)) throw NoGrabada(cnn, clave);
            };
        };
        completo = Procedimiento(Politica::ReintentarIgnorar, dialogo)
                       .Filtro([&](const ErrorRegistro& e) {
                           // A key: 4 writes it again, 5 leaves it as it was and goes on.
                           if (fase == Fase::Claves && vigente()) return Accion::PreguntarDialogo;
                           const int respuesta = dialogo(e);
                           // Without the transaction, or at its commit, nothing can be skipped.
                           if (fase == Fase::Comenzar || (fase == Fase::Confirmar && vigente()))
                               return respuesta == Respuesta::Reintentar ? Accion::Reintentar : Accion::Terminar;
                           // The transaction went with what was written in it: only all again.
                           otraVez = respuesta == Respuesta::Reintentar;
                           return Accion::Terminar;
                       })
                       .Paso([&] {
                           cnn.BeginTrans();
                           transaccion = cnn.IdTransaccion();
                           fase = Fase::Claves;
                           // A server begins a transaction without locking: the group keys
                           // are locked first, so that another operator's Aplicar waits here
                           // for this one to end instead of reading keys this one is changing
                           // (its writes would then find them changed since read and fail).
                           std::string tabla = U::Recortar(g_->gTablaConfiguracion);
                           if (tabla.empty()) tabla = "TA_CONFIGURACION";
                           cnn.Execute("UPDATE " + tabla + " SET Valor = Valor WHERE Clave LIKE 'GRP%'");
                       })
                       .Paso(grabar("GRP_Empresa", nombre))
                       .Paso(grabar("GRP_Deshabilitado", chkDeshabilitar ? "1" : "0"))
                       .Paso(grabar("GRP_Tipos", tipos))
                       .Paso(grabar("GRP_Server", servidor))
                       .Paso(grabar("GRP_Base", base))
                       .Paso(grabar("GRP_User", usuario))
                       .Paso(grabar("GRP_Checks", checks))
                       .Paso(grabar("GRP_Tablas", "", tablas))
                       .Paso([&] {
                           // No table chosen: the old list must not survive in the auxiliary value.
                           exigirVigente();
                           if (tablas.empty() && !almacen.BorrarValorAux("GRP_Tablas"))
                               throw NoGrabada(cnn, "GRP_Tablas");
                       })
                       .Paso([&] {
                           fase = Fase::Confirmar;
                           exigirVigente();
                           cnn.CommitTrans();
                           transaccion = 0;
                       })
                       .Ejecutar();
        completo = completo && transaccion == 0 && fase == Fase::Confirmar;
        if (!completo && cnn.NivelTransaccion() > 0 && (transaccion != 0 || fase != Fase::Comenzar)) {
            try {
                cnn.RollbackTrans();
            } catch (const ErrorEjecucion&) {
                // A connection that is gone has nothing left to undo.
            }
        }
    }
    if (!completo) return false;
    ui.MsgBox("Proceso Finalizado", Estilo::Informacion, "Aviso al Usuario");
    return true;
}

}  // namespace holdara
