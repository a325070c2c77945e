// A small program the tests start as real processes: killed at any moment,
// run side by side with others, or run with fewer rights. It starts as the
// program does (parameter line, connection, configuration, access log) on a
// program folder prepared by the test, then does one operation of the core;
// every message box it shows is printed as one line, answered from a list.
//
//   holdara_hijo_pruebas MODO CARPETA FORMA [ARGUMENTOS] [OPCIONES]
//
//   aplicar A|B        "Aplicar" with one of two fixed choices
//   aplicar-bucle      "Aplicar" with choice A, then B, then A... until killed;
//                      prints "listo" once started and "aplicada N" after each
//   grabar CLAVE VALOR GrabaDfg of one key
//   iniciar            the start alone
//   guion-fallido      the start, then a script that fails (a row for AUX_ERR)
//   registrar BASE     the start, then "Registrar" of datos/BASE.db on the
//                      embedded server in the access dialog
//   bloquear BASE SEG [inmediato]
//                      holds datos/BASE.db locked for SEG seconds (prints
//                      "bloqueada" once it has the lock); no start. The lock
//                      is exclusive, or with "inmediato" only the write lock
//                      (others still read)
//
//   FORMA: a row of FormasDeConexion() (Nativa, OdbcSqlite, Postgres) or
//   PostgresOdbc (FormaPostgresOdbc()); the
//   company is DEMO_NORTE of the demo group, reached through the connection
//   string in HOLDARA_HIJO_CADENA when it is set (it must be for a server:
//   the test copied the company there; the string holds a password, so it
//   never comes on the command line). On a server, bloquear locks every
//   table of the company's schema instead of a file.
//   --esperar ARCHIVO  waits until the file exists before the operation, so
//                      that several programs do it at the same moment ("listo"
//                      is printed when it starts waiting); for iniciar and
//                      guion-fallido the operation is the start itself
//   --respuestas 4,3   answers to the message boxes, in order (then 1)
//   --espera SEG       command time-out after the start
//   --sin-privilegios  when run by root, runs as user and group 65534
//
// Exit status: 0 done, 1 the operation reported a failure, 2 misuse,
// 3 no connection at the start.

#include <grp.h>
#include <sqlite3.h>
#include <sys/stat.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <iostream>
#include <string>
#include <thread>
#include <vector>

#include "access/ModeloAcceso.h"
#include "access/RegistroConexion.h"
#include "apoyo/FormaDeConexion.h"
#include "apoyo/GrupoDemoPrueba.h"
#include "apoyo/ServidorPostgres.h"
#include "db/DB_Dll.h"
#include "db/ado/Connection.h"
#include "db/odbc/MotorOdbc.h"
#include "settings/ModeloHoldara.h"
#include "startup/AlmacenConfiguracion.h"
#include "startup/Aplicacion.h"
#include "startup/ControlAcceso.h"
#include "startup/InicioSistema.h"
#include "startup/ModGlobal.h"
#include "ui/InterfazGuionada.h"
#include "util/Utilidades.h"

using namespace holdara;

namespace {

// Prints every message box as "mensaje|title|text" (line ends as \n).
class InterfazImpresa : public InterfazGuionada {
public:
    int MsgBox(const std::string& texto, int estilo, const std::string& titulo) override {
        int r = InterfazGuionada::MsgBox(texto, estilo, titulo);
        std::string t;
        for (char c : texto) t += c == '\r' ? std::string() : c == '\n' ? std::string("\\n") : std::string(1, c);
        std::cout << "mensaje|" << titulo << "|" << t << std::endl;
        return r;
    }
};

int Uso(const std::string& porque) {
    std::cerr << "holdara_hijo_pruebas: " << porque << "\n";
    return 2;
}

const pruebas::FormaDeConexion* Forma(const std::string& nombre) {
    for (const auto& f : pruebas::FormasDeConexion())
        if (f.Nombre == nombre) return &f;
    if (nombre == pruebas::FormaPostgresOdbc().Nombre) return &pruebas::FormaPostgresOdbc();
    return nullptr;
}

void EsperarArchivo(const std::string& archivo) {
    struct stat st;
    while (::stat(archivo.c_str(), &st) != 0) std::this_thread::sleep_for(std::chrono::microseconds(200));
}

bool SinPrivilegios() {
    if (::geteuid() != 0) return true;
    const gid_t grupo = 65534;
    return ::setgroups(1, &grupo) == 0 && ::setgid(65534) == 0 && ::setuid(65534) == 0;
}

// Holds the write lock of a database file, outside the program's layer.
int Bloquear(const std::string& archivo, int segundos, bool inmediato) {
    sqlite3* db = nullptr;
    if (sqlite3_open_v2(archivo.c_str(), &db, SQLITE_OPEN_READWRITE, nullptr) != SQLITE_OK) return 1;
    sqlite3_busy_timeout(db, 10000);
    if (sqlite3_exec(db, inmediato ? "BEGIN IMMEDIATE" : "BEGIN EXCLUSIVE", nullptr, nullptr, nullptr) != SQLITE_OK)
        return 1;
    std::cout << "bloqueada" << std::endl;
    std::this_thread::sleep_for(std::chrono::seconds(segundos));
    sqlite3_exec(db, "ROLLBACK", nullptr, nullptr, nullptr);
    sqlite3_close(db);
    return 0;
}

// Holds every table of the company's schema on the server locked, outside the
// program's layer: exclusive (reads wait too) or, "inmediato", writes only.
int BloquearServidor(const std::string& cadena, int segundos, bool inmediato) {
    MotorOdbc m;
    DescripcionConexion d;
    d.Tipo = DescripcionConexion::TipoMotor::Odbc;
    d.DialectoEsperado = Dialecto::Postgres;
    d.CadenaOdbc = pruebas::CadenaOdbcDe(cadena);
    try {
        m.Abrir(d);
        ResultadoEjecucion tablas = m.Ejecutar(
            "SELECT string_agg(format('%I', tablename), ', ') FROM pg_tables WHERE schemaname = current_schema()");
        m.ComenzarTransaccion();
        m.Ejecutar("LOCK TABLE " + Utilidades::NuloATexto(tablas.Filas->En(0, 0)) + " IN " +
                   (inmediato ? "EXCLUSIVE" : "ACCESS EXCLUSIVE") + " MODE");
        std::cout << "bloqueada" << std::endl;
        std::this_thread::sleep_for(std::chrono::seconds(segundos));
        m.DeshacerTransaccion();
        m.Cerrar();
    } catch (const ErrorMotor& e) {
        std::cerr << "holdara_hijo_pruebas: " << e.Registro.Descripcion << "\n";
        return 1;
    }
    return 0;
}

}  // namespace

int main(int argc, char** argv) {
    std::vector<std::string> a(argv + 1, argv + argc);
    if (a.size() < 3) return Uso("faltan MODO CARPETA FORMA");
    const std::string modo = a[0], carpeta = a[1];
    std::vector<std::string> argumentos;
    std::string esperar;
    int espera = -1;
    bool sinPrivilegios = false;
    InterfazImpresa ui;
    for (size_t i = 3; i < a.size(); ++i) {
        if (a[i] == "--esperar" && i + 1 < a.size()) {
            esperar = a[++i];
        } else if (a[i] == "--respuestas" && i + 1 < a.size()) {
            std::string lista = a[++i];
            for (size_t p = 0; p < lista.size();) {
                size_t coma = lista.find(',', p);
                if (coma == std::string::npos) coma = lista.size();
                ui.RespuestasMsgBox.push_back(std::atoi(lista.substr(p, coma - p).c_str()));
                p = coma + 1;
            }
        } else if (a[i] == "--espera" && i + 1 < a.size()) {
            espera = std::atoi(a[++i].c_str());
        } else if (a[i] == "--sin-privilegios") {
            sinPrivilegios = true;
        } else {
            argumentos.push_back(a[i]);
        }
    }
    if (sinPrivilegios && !SinPrivilegios()) return Uso("no se pudo dejar de ser root");
    const pruebas::FormaDeConexion* forma = Forma(a[2]);
    if (!forma) return Uso("forma de conexion desconocida: " + a[2]);
    const char* dada = std::getenv("HOLDARA_HIJO_CADENA");
    if (!dada && !forma->Sqlite) return Uso("HOLDARA_HIJO_CADENA no dada para " + forma->Nombre);
    if (modo == "bloquear") {
        if (argumentos.size() < 2) return Uso("bloquear BASE SEGUNDOS [inmediato]");
        const int segundos = std::atoi(argumentos[1].c_str());
        const bool inmediato = argumentos.size() > 2 && argumentos[2] == "inmediato";
        if (!forma->Sqlite) return BloquearServidor(dada, segundos, inmediato);
        return Bloquear(carpeta + "/datos/" + argumentos[0] + ".db", segundos, inmediato);
    }
    const bool esperarAntes = modo == "iniciar" || modo == "guion-fallido";
    auto esperarSalida = [&] {
        if (esperar.empty()) return;
        std::cout << "listo" << std::endl;
        EsperarArchivo(esperar);
    };
    if (esperarAntes) esperarSalida();

    Aplicacion app(ui, carpeta, "holdara", pruebas::LineaDemoNorte);
    ModGlobal global(app);
    std::string cadena = dada ? dada : forma->Cadena(carpeta + "/datos", "DEMO_NORTE");
    try {
        InicioSistema(global).Ejecutar(false, "", cadena, 3);
    } catch (const ProgramaTerminado&) {
        return 3;
    }
    if (!global.DB().gOpenFlag) return 3;
    if (espera >= 0) global.DB().gCnn().CommandTimeout(espera);
    ModeloHoldara modelo(global);
    if (modo == "aplicar" || modo == "aplicar-bucle") modelo.Form_Load();
    if (!esperarAntes) esperarSalida();

    if (modo == "iniciar") return 0;
    if (modo == "guion-fallido") {
        bool hubo = false;
        int32_t nro = 0;
        std::string ejecutada, mensaje;
        // The second insert repeats the first one's key.
        ControlAcceso(global).GActualizarDatoScript(
            {"INSERT INTO TA_MENU (Clave, Nombre) VALUES ('H" + std::to_string(::getpid()) + "', 'x')",
             "INSERT INTO TA_MENU (Clave, Nombre) VALUES ('H" + std::to_string(::getpid()) + "', 'y')"},
            hubo, nro, false, false, ejecutada, mensaje, false);
        return hubo ? 0 : 1;
    }
    if (modo == "grabar") {
        if (argumentos.size() != 2) return Uso("grabar CLAVE VALOR");
        bool ok = AlmacenConfiguracion(global).GrabaDfg(argumentos[0], Valor(argumentos[1]));
        std::cout << (ok ? "grabada" : "no grabada") << std::endl;
        return ok ? 0 : 1;
    }
    if (modo == "registrar") {
        if (argumentos.size() != 1) return Uso("registrar BASE");
        ModeloAcceso acceso(app, global.Util());
        acceso.Form_Load();
        acceso.CambiarCaja(CajaAcceso::TxtDbName, argumentos[0]);
        acceso.CambiarCaja(CajaAcceso::TxtServidor, "(local)");
        RegistroConexion(global).CmdRegistrar_Click(acceso);
        return 0;
    }
    if (modo == "aplicar") {
        if (argumentos.size() != 1 || (argumentos[0] != "A" && argumentos[0] != "B")) return Uso("aplicar A|B");
        pruebas::GrupoDemoPrueba::Elegir(modelo, argumentos[0][0]);
        return modelo.cmdAplicar_Click() ? 0 : 1;
    }
    if (modo == "aplicar-bucle") {
        std::cout << "listo" << std::endl;
        for (long n = 0;; ++n) {
            pruebas::GrupoDemoPrueba::Elegir(modelo, n % 2 == 0 ? 'A' : 'B');
            if (!modelo.cmdAplicar_Click()) return 1;
            std::cout << "aplicada " << n << std::endl;
        }
    }
    return Uso("modo desconocido: " + modo);
}
