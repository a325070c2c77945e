// The start-up's statistics connection: the session time-out taken from the
// statistics configuration's TimeOut, and the row written back only when the
// value reads as 0.

#include <gtest/gtest.h>
#include <sqlite3.h>

#include <functional>
#include <optional>
#include <stdexcept>
#include <string>

#include "access/CreadorEmpresa.h"
#include "apoyo/CarpetaPrueba.h"
#include "db/DB_Dll.h"
#include "db/ado/Ado.h"
#include "db/ado/Connection.h"
#include "db/sqlite/MotorSqlite.h"
#include "startup/Aplicacion.h"
#include "startup/InicioSistema.h"
#include "startup/ModGlobal.h"
#include "access/ModeloAcceso.h"
#include "ui/InterfazGuionada.h"

using namespace holdara;
using holdara::pruebas::CarpetaPrueba;
using holdara::pruebas::VariableTemporal;

namespace {

const char* kLinea = "@Server=(local); @DbName=DEMO_NORTE; @Usuario=DEMO_NORTE; @Password=DEMO_NORTE; @Caja=1;mido@";

// The statistics database's TIMEOUT row, read and written outside the layer under test.
class FilaTimeOut {
public:
    explicit FilaTimeOut(const std::string& archivo) {
        if (sqlite3_open_v2(archivo.c_str(), &db_, SQLITE_OPEN_READWRITE, nullptr) != SQLITE_OK)
            throw std::runtime_error("cannot open " + archivo);
        MotorSqlite::RegistrarColacion(db_);
    }
    ~FilaTimeOut() { sqlite3_close(db_); }
    FilaTimeOut(const FilaTimeOut&) = delete;
    FilaTimeOut& operator=(const FilaTimeOut&) = delete;

    // nullopt: no row.
    void Fijar(const std::optional<std::string>& valor) {
        Exec("DELETE FROM TA_CONFIGURACION WHERE Clave = 'TIMEOUT'");
        if (valor)
            Exec("INSERT INTO TA_CONFIGURACION (Clave, Valor, Grupo, PoliticaNegocio) VALUES ('TIMEOUT', '" + *valor +
                 "', 'BaseDeDatos', 0)");
    }
    std::optional<std::string> Leer() {
        sqlite3_stmt* st = nullptr;
        sqlite3_prepare_v2(db_, "SELECT Valor FROM TA_CONFIGURACION WHERE Clave = 'TIMEOUT'", -1, &st, nullptr);
        std::optional<std::string> r;
        if (sqlite3_step(st) == SQLITE_ROW) r = reinterpret_cast<const char*>(sqlite3_column_text(st, 0));
        sqlite3_finalize(st);
        return r;
    }

private:
    void Exec(const std::string& sql) {
        char* error = nullptr;
        if (sqlite3_exec(db_, sql.c_str(), nullptr, nullptr, &error) != SQLITE_OK) {
            std::string m = error ? error : "";
            sqlite3_free(error);
            throw std::runtime_error(m);
        }
    }
    sqlite3* db_ = nullptr;
};

TEST(ConectarEstadisticas, ElTimeOutDeLaConfiguracionYLaFilaEscrita) {
    VariableTemporal sinAjustes("HOLDARA_AJUSTES", nullptr);
    CarpetaPrueba carpeta;
    {
        InterfazGuionada ui;
        Aplicacion app(ui, carpeta.Ruta());
        ModGlobal global(app);
        CreadorEmpresa(global).CrearGrupoDemo();
    }
    struct Caso {
        const char* nombre;
        std::optional<std::string> guardado;  // nullopt: no row
        int16_t timeOut;
        std::optional<std::string> despues;   // the row afterwards
    } casos[] = {
        {"noventa", "90", 90, "90"},
        {"sinFila", std::nullopt, 360, "0"},
        {"cero", "0", 360, "0"},
        {"texto", "abc", 360, "0"},
        // Outside the 16-bit range the conversion fails: the step is passed
        // over, the time-out stays 360 and the shared row is left alone.
        {"fueraDeRango", "40000", 360, "40000"},
        {"fueraDeRangoNegativo", "-40000", 360, "-40000"},
    };
    for (const auto& c : casos) {
        SCOPED_TRACE(c.nombre);
        FilaTimeOut fila(carpeta.Ruta("datos/QL_ESTADISTICAS.db"));
        fila.Fijar(c.guardado);
        InterfazGuionada ui;
        Aplicacion app(ui, carpeta.Ruta(), "holdara", kLinea);
        ModGlobal global(app);
        std::string cadena;
        InicioSistema(global).Ejecutar(false, "", cadena, adUseClient);
        ASSERT_TRUE(global.DB().gOpenFlag);
        ASSERT_TRUE(global.DBEstadisticas().gOpenFlag);
        EXPECT_EQ(global.Sesion.gTimeOut, c.timeOut);
        EXPECT_EQ(global.DB().gCnn().CommandTimeout(), c.timeOut);
        EXPECT_EQ(fila.Leer(), c.despues);
        EXPECT_TRUE(ui.Historial.empty());
    }
}

// A start that does not get a connection ends with status 1 (the program did
// not run): the access dialog cancelled, or No to the failed connection. A box
// still showing its prompt is never taken as the server or the database.
TEST(InicioSinConexion, TerminaConUnoYSinTomarLosPrompts) {
    VariableTemporal sinAjustes("HOLDARA_AJUSTES", nullptr);
    CarpetaPrueba carpeta;
    const char* sinServidor = "@Server=; @DbName=DEMO_NORTE; @Usuario=DEMO_NORTE; @Password=x; @Caja=1;mido@";
    struct Caso {
        const char* nombre;
        std::function<void(ModeloAcceso&)> operador;
    } casos[] = {
        {"cancelado", [](ModeloAcceso& m) { m.Aceptar = false; }},
        {"promptEnElServidor",
         [](ModeloAcceso& m) {
             m.CambiarCaja(CajaAcceso::TxtServidor, "");
             m.CambiarCaja(CajaAcceso::TxtDbName, "");
             ASSERT_TRUE(m.MuestraPrompt(CajaAcceso::TxtServidor));
             m.Aceptar = true;
         }},
    };
    for (const auto& c : casos) {
        SCOPED_TRACE(c.nombre);
        InterfazGuionada ui;
        ui.AccionesAcceso = {c.operador};
        ui.RespuestasMsgBox = {Respuesta::No, Respuesta::No};  // do not try again
        Aplicacion app(ui, carpeta.Ruta(), "holdara", sinServidor);
        ModGlobal global(app);
        std::string cadena;
        try {
            InicioSistema(global).Ejecutar(false, "", cadena, adUseClient);
            ADD_FAILURE() << "the program went on without a connection";
        } catch (const ProgramaTerminado& e) {
            EXPECT_EQ(e.Codigo, 1);
        }
        EXPECT_EQ(global.DB().gServidor.find("ingrese"), std::string::npos) << global.DB().gServidor;
        EXPECT_EQ(global.DB().gDBName.find("ingrese"), std::string::npos) << global.DB().gDBName;
        for (const auto& m : ui.Mensajes()) EXPECT_EQ(m.Texto.find("ingrese"), std::string::npos) << m.Texto;
    }
}

}  // namespace
