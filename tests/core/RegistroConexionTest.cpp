// "Registrar" of the access dialog on the embedded server: an entry already
// registered, the convention login (database name as user and password), the
// typed credentials, no connection at all, the port, a BASES.TXT that cannot
// be written; the ODBC program started with its command line and not waited
// for; EjecutarCmdRegDB waiting for its command while the interface runs.

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <chrono>
#include <filesystem>
#include <string>
#include <thread>
#include <vector>

#include "access/ArchivoBases.h"
#include "access/ModeloAcceso.h"
#include "access/ProcesoHijo.h"
#include "access/RegistroConexion.h"
#include "apoyo/SesionPrueba.h"
#include "db/DB_Dll.h"
#include "db/ado/Ado.h"
#include "db/ado/Connection.h"
#include "util/Utilidades.h"

using namespace holdara;
using holdara::pruebas::SesionPrueba;

namespace {

constexpr const char* kYaExiste = "La conexion que intenta registrar ya existe ";

std::vector<std::string> Partir(const std::string& texto, const std::string& separador) {
    std::vector<std::string> partes;
    for (size_t desde = 0; desde <= texto.size();) {
        size_t fin = texto.find(separador, desde);
        if (fin == std::string::npos) fin = texto.size();
        partes.push_back(texto.substr(desde, fin - desde));
        desde = fin + separador.size();
    }
    return partes;
}

// Waits up to 10 seconds for a file another process writes.
bool EsperarArchivo(const std::string& ruta) {
    for (int i = 0; i < 500; ++i) {
        if (std::filesystem::exists(ruta)) return true;
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    return false;
}

class Registro : public ::testing::Test {
protected:
    void SetUp() override {
        // The session the start-up had when it asked for the connection: the
        // flag is already up, the connection not open.
        db.gServidor = "(local)";
        db.gDBName = "EMPRESA";
        db.gUsuario = "ADMIN";
        db.gUserPassWord = "secreto";
        db.gOpenFlag = true;
        modelo.Form_Load();
    }

    void Teclear(const std::string& base, const std::string& servidor, const std::string& usuario = "jefe",
                 const std::string& clave = "tecleada", const std::string& puerto = "") {
        modelo.CambiarCaja(CajaAcceso::TxtDbName, base);
        modelo.CambiarCaja(CajaAcceso::TxtServidor, servidor);
        modelo.CambiarCaja(CajaAcceso::TxtUserId, usuario);
        modelo.CambiarCaja(CajaAcceso::TxtUserPassword, clave);
        modelo.CambiarCaja(CajaAcceso::TxtPuerto, puerto);
    }

    // The lines of BASES.TXT, each split into its fields.
    std::vector<std::vector<std::string>> Entradas() const {
        std::vector<std::vector<std::string>> r;
        for (const std::string& linea : Partir(s.carpeta.Leer("BASES.TXT"), "\r\n"))
            if (!linea.empty()) r.push_back(Partir(linea, ","));
        return r;
    }

    // A stand-in for the suite's ODBC program: it writes the path it was
    // started as and its arguments, one per line, then waits for "continuar"
    // before it writes "terminado", so a caller that waited for it would hang
    // until the test lets it go.
    void InstalarOdbc(const std::string& nombre = "ODBC.exe") {
        s.carpeta.Escribir(nombre,
                           "#!/bin/sh\n"
                           "dir=$(dirname \"$0\")\n"
                           "{ printf '%s\\n' \"$0\" \"$#\"; for a in \"$@\"; do printf '[%s]\\n' \"$a\"; done; } "
                           "> \"$dir/argumentos.tmp\"\n"
                           "mv \"$dir/argumentos.tmp\" \"$dir/argumentos.txt\"\n"
                           "i=0\n"
                           "while [ ! -e \"$dir/continuar\" ] && [ $i -lt 400 ]; do sleep 0.05; i=$((i+1)); done\n"
                           "echo fin > \"$dir/terminado\"\n");
        ::chmod(s.carpeta.Ruta(nombre).c_str(), 0755);
    }

    // The ODBC program's command line, once it is up and while it still runs;
    // then lets it end.
    std::vector<std::string> LineaOdbc() {
        EXPECT_FALSE(s.carpeta.Existe("terminado")) << "the registration waited for the ODBC program";
        if (!EsperarArchivo(s.carpeta.Ruta("argumentos.txt"))) return {};
        std::vector<std::string> lineas = Partir(s.carpeta.Leer("argumentos.txt"), "\n");
        lineas.pop_back();  // after the last line end
        s.carpeta.Escribir("continuar", "");
        EXPECT_TRUE(EsperarArchivo(s.carpeta.Ruta("terminado")));
        return lineas;
    }

    std::string Descifrar(const std::string& cifrada) { return s.global.Util().Desencriptar(cifrada); }

    SesionPrueba s;
    DB_Dll& db = s.DB();
    ModeloAcceso modelo{s.app, s.global.Util()};
};

TEST_F(Registro, UnaEntradaYaRegistradaNoSeVuelveAAgregar) {
    AgregarBase(s.app, s.global.Util(), "SUCURSAL1 / SRV01", "SUCURSAL1", "SUCURSAL1", "SUCURSAL1", "srv01");
    modelo.Form_Load();
    const std::string antes = s.carpeta.Leer("BASES.TXT");
    // Another case, blanks and a port: the key is still SUCURSAL1 / SRV01.
    Teclear(" sucursal1 ", "srv01:1500", "jefe", "tecleada", "");

    RegistroConexion(s.global).CmdRegistrar_Click(modelo);

    auto mensajes = s.ui.Mensajes();
    ASSERT_EQ(mensajes.size(), 1u);
    EXPECT_EQ(mensajes[0].Texto, kYaExiste);
    EXPECT_EQ(mensajes[0].Estilo, Estilo::Informacion);
    EXPECT_EQ(mensajes[0].Titulo, "Atencion");
    EXPECT_EQ(s.carpeta.Leer("BASES.TXT"), antes);
    // It ended there: no port value, no trimming, no connection tried.
    EXPECT_EQ(modelo.TxtPuerto, "");
    EXPECT_EQ(modelo.TxtDbName, " sucursal1 ");
    EXPECT_EQ(db.gUsuario, "ADMIN");
    EXPECT_EQ(db.gCnn().State(), adStateClosed);
}

TEST_F(Registro, LaConvencionRegistraSinUsarLasCredencialesTecleadas) {
    s.CrearBase("SUCURSAL1", "CREATE TABLE MA_CUENTAS (Codigo VARCHAR(10));");
    db.gOpenFlag = false;
    // The whole path: the start-up asks for the connection, the operator types
    // a new one, presses "Registrar" and then cancels.
    std::vector<std::string> lista;
    std::string servidor, base, usuario, puerto;
    s.ui.AccionesAcceso.push_back([&](ModeloAcceso& m) {
        m.CambiarCaja(CajaAcceso::TxtDbName, "  SUCURSAL1 ");
        m.CambiarCaja(CajaAcceso::TxtServidor, " (local) ");
        m.CambiarCaja(CajaAcceso::TxtUserId, "otro");
        m.CambiarCaja(CajaAcceso::TxtUserPassword, "mala");
        m.CambiarCaja(CajaAcceso::TxtPuerto, "0");
        m.CmdRegistrar_Click();
        lista = m.lstBases;
        servidor = m.TxtServidor;
        base = m.TxtDbName;
        usuario = m.TxtUserId;
        puerto = m.TxtPuerto;
        m.Aceptar = false;
    });
    db.OpenServerADODB(true, adUseClient, "", true, true);

    auto entradas = Entradas();
    ASSERT_EQ(entradas.size(), 1u);
    ASSERT_EQ(entradas[0].size(), 5u);
    EXPECT_EQ(entradas[0][0], "SUCURSAL1 / (LOCAL)");
    EXPECT_EQ(entradas[0][1], "SUCURSAL1");
    EXPECT_EQ(entradas[0][2], "SUCURSAL1");
    EXPECT_EQ(Descifrar(entradas[0][3]), "SUCURSAL1");
    EXPECT_EQ(entradas[0][4], "(local)");
    EXPECT_TRUE(s.ui.Mensajes().empty());
    // The typed user and password never reached the shared object.
    EXPECT_EQ(db.gServidor, "(local)");
    EXPECT_EQ(db.gDBName, "EMPRESA");
    EXPECT_EQ(db.gUsuario, "ADMIN");
    EXPECT_EQ(db.gUserPassWord, "secreto");
    EXPECT_EQ(db.gCnn().State(), adStateClosed);
    // The list read again shows the new entry, selected and shown.
    EXPECT_EQ(lista, std::vector<std::string>{"SUCURSAL1 / (LOCAL)"});
    EXPECT_EQ(servidor, "(local)");
    EXPECT_EQ(base, "SUCURSAL1");
    EXPECT_EQ(usuario, "");
    EXPECT_EQ(puerto, "1433");
}

TEST_F(Registro, UnaBaseEnMinusculasLaEncuentraLaConvencion) {
    // The convention login asks for the database in upper case; names of
    // databases ignore letter case, so it finds the file named in lower case
    // and the typed user and password are not needed.
    s.CrearBase("sucursal", "CREATE TABLE MA_CUENTAS (Codigo VARCHAR(10));");
    InstalarOdbc();
    Teclear("sucursal ", "(local)", " jefe", "clave1 ");

    RegistroConexion(s.global).CmdRegistrar_Click(modelo);

    auto entradas = Entradas();
    ASSERT_EQ(entradas.size(), 1u);
    ASSERT_EQ(entradas[0].size(), 5u);
    EXPECT_EQ(entradas[0][0], "SUCURSAL / (LOCAL)");
    EXPECT_EQ(entradas[0][1], "sucursal");
    EXPECT_EQ(entradas[0][2], "sucursal");
    EXPECT_EQ(Descifrar(entradas[0][3]), "sucursal");
    EXPECT_EQ(entradas[0][4], "(local)");
    EXPECT_TRUE(s.ui.Mensajes().empty());
    // The typed user and password never reached the shared object.
    EXPECT_EQ(db.gDBName, "EMPRESA");
    EXPECT_EQ(db.gUsuario, "ADMIN");
    EXPECT_EQ(db.gUserPassWord, "secreto");
    EXPECT_EQ(db.gCnn().State(), adStateClosed);
    EXPECT_EQ(modelo.lstBases, std::vector<std::string>{"SUCURSAL / (LOCAL)"});
}

TEST_F(Registro, SinConexionNoSeAgregaNadaYElMensajeNombraAlServidor) {
    InstalarOdbc();
    Teclear("NOEXISTE", " (local)", "jefe", "secreta");
    modelo.lstBases = {"centinela"};
    s.ui.RespuestasMsgBox = {Respuesta::No};  // the connection error: do not try again

    RegistroConexion(s.global).CmdRegistrar_Click(modelo);

    EXPECT_FALSE(s.carpeta.Existe("BASES.TXT"));
    auto mensajes = s.ui.Mensajes();
    ASSERT_EQ(mensajes.size(), 2u);
    EXPECT_EQ(mensajes[0].Titulo, " Error de Conexion a Base de Datos");
    EXPECT_EQ(mensajes[1].Texto,
              "NO SE PUDO CONECTAR AL SERVIDOR (local) VERIFIQUE EL NOMBRE DE USUARIO Y PASSWORD INGRESADO");
    EXPECT_EQ(mensajes[1].Estilo, Estilo::Informacion);
    EXPECT_EQ(mensajes[1].Titulo, "AVISO AL OPERADOR");
    for (const auto& m : mensajes) EXPECT_EQ(m.Texto.find("secreta"), std::string::npos) << m.Texto;
    EXPECT_FALSE(db.gOpenFlag);
    // It ended there: the list was not read again, and no datos/ file was made.
    EXPECT_EQ(modelo.lstBases, std::vector<std::string>{"centinela"});
    EXPECT_FALSE(std::filesystem::exists(s.Archivo("NOEXISTE")));
    EXPECT_FALSE(std::filesystem::exists(s.Archivo("noexiste")));
    // The ODBC program is not started: it would have written by now... or
    // soon; give it the time a start takes.
    std::this_thread::sleep_for(std::chrono::milliseconds(300));
    EXPECT_FALSE(s.carpeta.Existe("argumentos.txt"));
}

TEST_F(Registro, ElPuertoSeMuestraEnSuCaja) {
    struct Caso {
        const char* tecleado;
        const char* mostrado;
    };
    for (const Caso& c : {Caso{"", "1433"}, Caso{"0", "1433"}, Caso{"1500", "1500"}, Caso{"  2000x", "2000"},
                          Caso{"abc", "1433"}}) {
        SCOPED_TRACE(c.tecleado);
        Teclear("NOEXISTE", "(local)", "jefe", "x", c.tecleado);
        RegistroConexion(s.global).CmdRegistrar_Click(modelo);
        EXPECT_EQ(modelo.TxtPuerto, c.mostrado);
        EXPECT_EQ(modelo.mPuerto, c.mostrado);
    }
}

// The embedded server has no ports, so a server text with one cannot connect
// here: the trial answers as a server that accepts the convention login would.
class RegistroConServidorQueAcepta : public RegistroConexion {
public:
    using RegistroConexion::RegistroConexion;
    bool ExisteBaseDeDatos(const std::string& Servidor, const std::string& Dbname, const std::string& Usuario,
                           const std::string& Password, const std::string& Proveedor) override {
        Pruebas.push_back({Servidor, Dbname, Usuario, Password, Proveedor});
        return true;
    }
    std::vector<std::vector<std::string>> Pruebas;
};

TEST_F(Registro, UnPuertoQuedaEnElServidorPeroNoEnLaClave) {
    Teclear("sucursal1", "srv01:1500", "jefe", "x", "");
    RegistroConServidorQueAcepta registro(s.global);
    registro.CmdRegistrar_Click(modelo);

    ASSERT_EQ(registro.Pruebas.size(), 1u);
    EXPECT_EQ(registro.Pruebas[0],
              (std::vector<std::string>{"srv01:1500", "SUCURSAL1", "SUCURSAL1", "SUCURSAL1", "SQLOLEDB"}));
    auto entradas = Entradas();
    ASSERT_EQ(entradas.size(), 1u);
    EXPECT_EQ(entradas[0][0], "SUCURSAL1 / SRV01");
    EXPECT_EQ(entradas[0][1], "sucursal1");
    EXPECT_EQ(entradas[0][4], "srv01:1500");
    // Shown again from the list: the port apart, the server without it.
    EXPECT_EQ(modelo.TxtServidor, "SRV01");
    EXPECT_EQ(modelo.TxtPuerto, "1500");
    EXPECT_TRUE(s.ui.Mensajes().empty());

    // The same database on the same server without the port is the same entry.
    Teclear("SUCURSAL1", "srv01");
    registro.CmdRegistrar_Click(modelo);
    ASSERT_EQ(s.ui.Mensajes().size(), 1u);
    EXPECT_EQ(s.ui.Mensajes()[0].Texto, kYaExiste);
    EXPECT_EQ(Entradas().size(), 1u);
}

TEST_F(Registro, UnBasesTxtQueNoSePuedeEscribirSeInformaYSigueConElProgramaOdbc) {
    s.CrearBase("SUCURSAL1", "CREATE TABLE MA_CUENTAS (Codigo VARCHAR(10));");
    std::filesystem::create_directory(s.carpeta.Ruta("BASES.TXT"));
    InstalarOdbc("odbc");  // the Linux name, in another case
    Teclear("SUCURSAL1", "(local)");

    RegistroConexion(s.global).CmdRegistrar_Click(modelo);

    auto mensajes = s.ui.Mensajes();
    ASSERT_EQ(mensajes.size(), 1u);
    EXPECT_EQ(mensajes[0].Texto.rfind("SQL Server start failed.  \rSQL-DMO error:  57 ", 0), 0u) << mensajes[0].Texto;
    EXPECT_NE(mensajes[0].Texto.find("BASES.TXT"), std::string::npos);
    EXPECT_EQ(mensajes[0].Estilo, Estilo::SoloAceptar);
    EXPECT_EQ(mensajes[0].Titulo, s.ui.TituloPredeterminado());
    // Steps 10 to 12 still ran: the program started, the list read again (empty).
    auto linea = LineaOdbc();
    ASSERT_EQ(linea.size(), 3u);
    EXPECT_EQ(linea[0], s.carpeta.Ruta("odbc"));
    EXPECT_EQ(linea[2], "[Server=(local);DB=EMPRESA;]");
    EXPECT_TRUE(modelo.lstBases.empty());
    EXPECT_EQ(db.gCnn().State(), adStateClosed);
}

TEST(DividirLinea, ArgumentosSinShell) {
    struct Caso {
        const char* linea;
        std::vector<std::string> argumentos;
    };
    const std::vector<Caso> casos = {
        {"", {}},
        {"   \t ", {}},
        {"prog a  b\tc", {"prog", "a", "b", "c"}},
        {"\"/opt/mi programa/x\" \"un arg\"", {"/opt/mi programa/x", "un arg"}},
        {"a\"b c\"d", {"ab cd"}},
        {"p \"\" q", {"p", "", "q"}},
        {"p \"dice \"\"hola\"\"\"", {"p", "dice \"hola\""}},
        {"C:\\Suite\\reg.exe \"Server=srv\\VELTRA;DB=x;\"", {"C:\\Suite\\reg.exe", "Server=srv\\VELTRA;DB=x;"}},
        {"p \"sin cerrar  ", {"p", "sin cerrar  "}},
        {"p $(rm -rf x) `y` > z | w ; v", {"p", "$(rm", "-rf", "x)", "`y`", ">", "z", "|", "w", ";", "v"}},
    };
    for (const Caso& c : casos) EXPECT_EQ(ProcesoHijo::DividirLinea(c.linea), c.argumentos) << c.linea;
}

class EjecutarCmd : public ::testing::Test {
protected:
    SesionPrueba s;
    RegistroConexion registro{s.global};
};

TEST_F(EjecutarCmd, EsperaAlProcesoMientrasAtiendeLaInterfaz) {
    std::filesystem::create_directory(s.carpeta.Ruta("con blanco"));
    s.carpeta.Escribir("con blanco/tarda.sh", "#!/bin/sh\nsleep 0.3\nprintf '%s' \"$1\" > \"$2\"\n");
    ::chmod(s.carpeta.Ruta("con blanco/tarda.sh").c_str(), 0755);
    const std::string salida = s.carpeta.Ruta("con blanco/salida.txt");
    std::string error = "sin tocar";

    bool ok = registro.EjecutarCmdRegDB(
        "\"" + s.carpeta.Ruta("con blanco/tarda.sh") + "\" \"dos palabras\" \"" + salida + "\"", error);

    EXPECT_TRUE(ok);
    EXPECT_EQ(error, "sin tocar");
    // Waited for: the output is there on return.
    EXPECT_EQ(s.carpeta.Leer("con blanco/salida.txt"), "dos palabras");
    EXPECT_GT(s.ui.EventosProcesados, 3);
}

TEST_F(EjecutarCmd, UnComandoQueNoArrancaDevuelveElError) {
    s.carpeta.Escribir("sin_permiso.sh", "#!/bin/sh\nexit 0\n");
    ::chmod(s.carpeta.Ruta("sin_permiso.sh").c_str(), 0644);
    for (const std::string& linea :
         {std::string(""), std::string("   "), s.carpeta.Ruta("no_existe") + " a b",
          std::string("programa-que-no-existe-en-el-path"), "\"" + s.carpeta.Ruta("sin_permiso.sh") + "\""}) {
        SCOPED_TRACE(linea);
        std::string error;
        EXPECT_FALSE(registro.EjecutarCmdRegDB(linea, error));
        EXPECT_EQ(error, "Error al ejecutar el comando");
    }
    EXPECT_EQ(s.ui.EventosProcesados, 0);
    EXPECT_TRUE(s.ui.Historial.empty());
}

}  // namespace
