// The holdara program run as a user runs it, from a temporary program folder
// holding the built binary and the demo group it creates: the statement
// console (batches cut at GO lines, result sets, errors and exit codes, the
// confidential synonyms of a user who is not an administrator), the group map
// in its three formats, --help and --version, and what every command does
// without a display. No test here may
// open a window: the display variables are removed from the child's
// environment unless a case sets them.

#include <gtest/gtest.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <map>
#include <memory>
#include <sstream>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include "apoyo/CarpetaPrueba.h"
#include "apoyo/CsvPrueba.h"
#include "apoyo/FormaDeConexion.h"
#include "apoyo/GrupoMapaPrueba.h"
#include "apoyo/ServidorPostgres.h"
#include "apoyo/ServidorPostgresPropio.h"
#include "apoyo/XmlPrueba.h"
#include "db/ado/Connection.h"
#include "db/odbc/CadenaOdbc.h"
#include "util/InfoSistema.h"
#include "util/Utilidades.h"

extern char** environ;

using holdara::pruebas::CarpetaPrueba;
using holdara::pruebas::GrupoMapaPrueba;
using holdara::pruebas::LeerCsv;
using holdara::pruebas::LeerXml;
using holdara::pruebas::NodoXml;

namespace {

const char* kNorte = "@Server=(local); @DbName=DEMO_NORTE; @Usuario=DEMO_NORTE; @Password=DEMO_NORTE; @Caja=1;mido@";
const char* kAdmin = "@Server=(local); @DbName=DEMO_NORTE; @Usuario=ADMIN; @Password=x; @Caja=1;mido@";

struct Resultado {
    int codigo = -1;  // exit status; -1 when killed by a signal
    int senal = 0;
    pid_t pid = 0;
    std::string salida, errores;
};

std::string LeerArchivo(const std::string& ruta) {
    std::ifstream f(ruta, std::ios::binary);
    std::stringstream s;
    s << f.rdbuf();
    return s.str();
}

std::string Minusculas(std::string texto) {
    for (char& c : texto)
        if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
    return texto;
}

std::vector<std::string> Lineas(const std::string& texto) {
    std::vector<std::string> r;
    std::stringstream s(texto);
    for (std::string l; std::getline(s, l);) r.push_back(l);
    return r;
}

class Programa : public ::testing::Test {
protected:
    void SetUp() override {
        PonerPrograma();
        Resultado demo = Correr({"--crear-demo"});
        ASSERT_EQ(demo.codigo, 0) << demo.errores;
    }

    void PonerPrograma() {
        const std::string destino = carpeta.Ruta("holdara");
        // A hard link keeps it cheap; the program finds its files next to itself.
        if (::link(HOLDARA_PROGRAMA, destino.c_str()) != 0)
            std::filesystem::copy_file(HOLDARA_PROGRAMA, destino);
    }

    // Runs the program with `entrada` on its standard input. The display
    // variables, the settings file variable and `quitar` are removed, then
    // `variables` are set.
    Resultado Correr(const std::vector<std::string>& argumentos, const std::string& entrada = {},
                     const std::vector<std::pair<std::string, std::string>>& variables = {},
                     const std::vector<std::string>& quitar = {}) {
        es.Escribir("entrada", entrada);
        const std::string rutaSalida = es.Ruta("salida"), rutaErrores = es.Ruta("errores");
        std::vector<std::string> entorno;
        for (char** e = environ; *e; ++e) {
            std::string v(*e);
            std::string nombre = v.substr(0, v.find('='));
            if (nombre == "DISPLAY" || nombre == "WAYLAND_DISPLAY" || nombre == "QT_QPA_PLATFORM" ||
                nombre == "HOLDARA_AJUSTES" || std::find(quitar.begin(), quitar.end(), nombre) != quitar.end())
                continue;
            entorno.push_back(v);
        }
        for (const auto& [n, v] : variables) entorno.push_back(n + "=" + v);
        std::vector<std::string> args = {carpeta.Ruta("holdara")};
        args.insert(args.end(), argumentos.begin(), argumentos.end());
        std::vector<char*> argv, envp;
        for (auto& a : args) argv.push_back(a.data());
        argv.push_back(nullptr);
        for (auto& e : entorno) envp.push_back(e.data());
        envp.push_back(nullptr);
        const std::string rutaEntrada = es.Ruta("entrada");

        const std::string destino = salidaEn.empty() ? rutaSalida : salidaEn;
        pid_t pid = ::fork();
        if (pid == 0) {
            FILE* in = std::freopen(rutaEntrada.c_str(), "rb", stdin);
            FILE* out = std::freopen(destino.c_str(), "wb", stdout);
            FILE* err = std::freopen(rutaErrores.c_str(), "wb", stderr);
            if (!in || !out || !err) ::_exit(120);
            if (salidaCerrada) {
                // A pipe whose reader has gone.
                int extremos[2];
                if (::pipe(extremos) != 0 || ::dup2(extremos[1], STDOUT_FILENO) < 0) ::_exit(123);
                ::close(extremos[0]);
                ::close(extremos[1]);
            }
            if (::chdir(carpeta.Ruta().c_str()) != 0) ::_exit(121);
            ::execve(argv[0], argv.data(), envp.data());
            ::_exit(122);
        }
        Resultado r;
        r.pid = pid;
        int estado = 0;
        auto limite = std::chrono::steady_clock::now() + std::chrono::seconds(60);
        while (::waitpid(pid, &estado, WNOHANG) == 0) {
            if (std::chrono::steady_clock::now() > limite) {
                ::kill(pid, SIGKILL);
                ::waitpid(pid, &estado, 0);
                ADD_FAILURE() << "the program did not end";
                break;
            }
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
        }
        if (WIFEXITED(estado)) r.codigo = WEXITSTATUS(estado);
        if (WIFSIGNALED(estado)) r.senal = WTERMSIG(estado);
        r.salida = salidaEn.empty() ? LeerArchivo(rutaSalida) : std::string();
        r.errores = LeerArchivo(rutaErrores);
        return r;
    }

    CarpetaPrueba carpeta;  // the program folder
    CarpetaPrueba es;       // standard input, output and error of each run
    std::string salidaEn;        // standard output to this file instead ("/dev/full")
    bool salidaCerrada = false;  // standard output into a pipe nobody reads
};

// ---- the statement console ----

TEST_F(Programa, ConsolaLotesResultadosYErrores) {
    const std::string entrada =
        "SELECT CODIGO, RAZON_SOCIAL FROM MA_CUENTAS WHERE TIPO = 'C' ORDER BY CODIGO\n"
        "go\n"
        "  GO  \n"  // an empty batch: nothing
        "UPDATE MA_CUENTAS SET CONTACTO = NULL WHERE CODIGO = 'C1001'\n"
        "SELECT CODIGO, CONTACTO, Dada_De_Baja FROM MA_CUENTAS WHERE CODIGO = 'c1001'\n"
        "SELECT CODIGO FROM MA_CUENTAS WHERE 1 = 0\n"
        "Go\r\n"
        "SELECT * FROM NOEXISTE\n"
        "GO\n"
        "INSERT INTO TA_CONFIGURACION (Clave, Valor) VALUES ('razonsocial', 'otra')\n"
        "GO\n"
        "GO x\n"  // not a separator: part of the last batch, a syntax error
        "GO\n"
        "SELECT 'Tab\tY' AS \"Último\", 2.5 AS Cantidad, FECHA_INGRESO FROM P_MA_LEGAJOS WHERE LEGAJO = 101\n";
    Resultado r = Correr({"--sql", "--parametros", kAdmin}, entrada);
    EXPECT_EQ(r.senal, 0);
    EXPECT_EQ(r.codigo, 1);
    EXPECT_EQ(r.salida,
              "CODIGO\tRAZON_SOCIAL\n"
              "C1001\tFerretería San Martín S.R.L.\n"
              "C1002\tDistribuidora del Litoral S.A.\n"
              "C1003\tCorralón El Puente S.A.\n"
              "\n"
              "CODIGO\tCONTACTO\tDada_De_Baja\n"
              "C1001\tNULL\t0\n"
              "\n"
              "CODIGO\n"
              "\n"
              "Último\tCantidad\tFECHA_INGRESO\n"
              "Tab\\tY\t2.5\t2019-03-01 00:00:00\n");
    auto errores = Lineas(r.errores);
    // The duplicate key comes with SQL Server's "The statement has been terminated." (3621).
    ASSERT_EQ(errores.size(), 4u) << r.errores;
    EXPECT_EQ(errores[0].rfind("Error 208: ", 0), 0u) << errores[0];
    EXPECT_NE(errores[0].find("NOEXISTE"), std::string::npos) << errores[0];
    EXPECT_EQ(errores[1].rfind("Error 2627: ", 0), 0u) << errores[1];
    EXPECT_EQ(errores[2].rfind("Error 3621: ", 0), 0u) << errores[2];
    EXPECT_EQ(errores[3].rfind("Error ", 0), 0u) << errores[3];
}

// A statement that fails on a key stops only itself: the batch's result sets
// before and after it are printed, and the error beside them.
TEST_F(Programa, ConsolaImprimeLosResultadosDeUnLoteConErrores) {
    Resultado r = Correr({"--sql", "--parametros", kAdmin},
                         "SELECT 'antes' AS Uno\n"
                         "INSERT INTO TA_CONFIGURACION (Clave, Valor) VALUES ('razonsocial', 'otra')\n"
                         "SELECT 'despues' AS Dos\n");
    EXPECT_EQ(r.codigo, 1);
    EXPECT_EQ(r.salida, "Uno\nantes\n\nDos\ndespues\n");
    auto errores = Lineas(r.errores);
    ASSERT_EQ(errores.size(), 2u) << r.errores;
    EXPECT_EQ(errores[0].rfind("Error 2627: ", 0), 0u) << errores[0];
    EXPECT_EQ(errores[1].rfind("Error 3621: ", 0), 0u) << errores[1];
}

// A date computed by an expression prints as a date, as a date column does.
TEST_F(Programa, ConsolaImprimeFechasCalculadasComoFechas) {
    Resultado r = Correr({"--sql", "--parametros", kAdmin},
                         "SELECT MAX(FECHA_INGRESO) AS Ultima, DATEADD(day, 1, MAX(FECHA_INGRESO)) AS Siguiente, "
                         "CAST('20240102' AS DATETIME) AS Fija FROM P_MA_LEGAJOS WHERE LEGAJO = 101\n");
    EXPECT_EQ(r.codigo, 0) << r.errores;
    EXPECT_EQ(r.salida, "Ultima\tSiguiente\tFija\n2019-03-01 00:00:00\t2019-03-02 00:00:00\t2024-01-02 00:00:00\n");
}

TEST_F(Programa, ConsolaSinErroresTerminaConCero) {
    Resultado r = Correr({"--sql", "--parametros", kNorte}, "SELECT COUNT(*) AS N FROM TA_BANCOS\nGO\n");
    EXPECT_EQ(r.codigo, 0) << r.errores;
    EXPECT_EQ(r.errores, "");
    ASSERT_EQ(Lineas(r.salida).size(), 2u) << r.salida;
    EXPECT_EQ(Lineas(r.salida)[0], "N");

    r = Correr({"--sql", "--parametros", kNorte}, "");
    EXPECT_EQ(r.codigo, 0) << r.errores;
    EXPECT_EQ(r.salida, "");
    EXPECT_EQ(r.errores, "");
}

// An editor's UTF-8 byte-order mark before the first batch is not part of it.
TEST_F(Programa, ConsolaSaltaLaMarcaDeOrdenDeBytes) {
    Resultado r = Correr({"--sql", "--parametros", kNorte}, "\xEF\xBB\xBFSELECT COUNT(*) AS N FROM TA_MENU\r\nGO\r\n");
    EXPECT_EQ(r.codigo, 0) << r.errores;
    EXPECT_EQ(r.errores, "");
    EXPECT_EQ(Lineas(r.salida), (std::vector<std::string>{"N", "2"}));
}

// Output that cannot be written (a full disk, a pipe nobody reads) is said on
// standard error and fails every command, whatever it would have answered.
TEST_F(Programa, SalidaPerdidaSeDiceYSaleConUno) {
    struct Caso {
        const char* nombre;
        std::vector<std::string> argumentos;
        std::string entrada;
    } casos[] = {
        {"ayuda", {"--help"}, ""},
        {"version", {"--version"}, ""},
        {"encriptar", {"--encriptar", "abc"}, ""},
        {"encriptarEntrada", {"--encriptar"}, "abc\n"},
        {"sql", {"--sql", "--parametros", kNorte}, "SELECT COUNT(*) AS N FROM TA_MENU\nGO\n"},
        {"sqlAyuda", {"--sql", "--help"}, ""},
        {"consultaAyuda", {"--consulta", "--help"}, ""},
        {"mapa", {"--mapa-grupo", "--formato", "csv"}, ""},
        {"mapaAyuda", {"--mapa-grupo", "--help"}, ""},
        {"crearEmpresa", {"--crear-empresa", "NUEVA"}, ""},
        {"crearDemo", {"--crear-demo"}, ""},
    };
    for (bool tuberia : {false, true}) {
        salidaEn = tuberia ? "" : "/dev/full";
        salidaCerrada = tuberia;
        for (const auto& c : casos) {
            SCOPED_TRACE(std::string(c.nombre) + (tuberia ? " into a closed pipe" : " into /dev/full"));
            std::vector<std::string> argumentos = c.argumentos;
            if (argumentos.front() == "--crear-empresa") argumentos[1] += tuberia ? "_T" : "_F";
            Resultado r = Correr(argumentos, c.entrada);
            EXPECT_EQ(r.senal, 0);
            EXPECT_EQ(r.codigo, 1);
            EXPECT_NE(r.errores.find("no se pudo escribir la salida estándar"), std::string::npos) << r.errores;
        }
    }
    salidaEn.clear();
    salidaCerrada = false;
    Resultado r = Correr({"--mapa-grupo", "--salida", "/dev/full"});
    EXPECT_EQ(r.codigo, 1);
    EXPECT_NE(r.errores.find("/dev/full"), std::string::npos) << r.errores;
}

// Names of databases ignore letter case on the embedded engine, as on SQL
// Server: another spelling opens the same file and cannot make a second one.
TEST_F(Programa, NombresDeBasesSinMayusculas) {
    auto archivos = [&] {
        std::vector<std::string> r;
        for (const auto& e : std::filesystem::directory_iterator(carpeta.Ruta("datos")))
            r.push_back(e.path().filename().string());
        std::sort(r.begin(), r.end());
        return r;
    };
    const auto antes = archivos();
    const std::string bases = carpeta.Leer("BASES.TXT");

    Resultado r = Correr({"--sql", "--parametros",
                          "@Server=(local); @DbName=Demo_Norte; @Usuario=DEMO_NORTE; @Password=DEMO_NORTE; @Caja=1;mido@"},
                         "SELECT COUNT(*) AS N FROM TA_MENU\nGO\n");
    EXPECT_EQ(r.codigo, 0) << r.errores;
    EXPECT_EQ(Lineas(r.salida), (std::vector<std::string>{"N", "2"}));

    r = Correr({"--crear-empresa", "demo_norte"});
    EXPECT_EQ(r.codigo, 1);
    EXPECT_EQ(r.salida, "");
    ASSERT_EQ(Lineas(r.errores).size(), 1u) << r.errores;
    EXPECT_NE(r.errores.find("ya existe: DEMO_NORTE"), std::string::npos) << r.errores;
    EXPECT_EQ(archivos(), antes);
    EXPECT_EQ(carpeta.Leer("BASES.TXT"), bases);

    // "registrada" only when the line was written: a company made again
    // under a registered name keeps the one line it had.
    r = Correr({"--crear-empresa", "NUEVA"});
    ASSERT_EQ(r.codigo, 0) << r.errores;
    EXPECT_NE(r.salida.find("registrada en BASES.TXT"), std::string::npos) << r.salida;
    std::filesystem::remove(carpeta.Ruta("datos/NUEVA.db"));
    const std::string conNueva = carpeta.Leer("BASES.TXT");
    r = Correr({"--crear-empresa", "nueva"});
    ASSERT_EQ(r.codigo, 0) << r.errores;
    EXPECT_EQ(r.salida.find("registrada"), std::string::npos) << r.salida;
    EXPECT_NE(r.salida.find("BASES.TXT ya tenía su línea"), std::string::npos) << r.salida;
    EXPECT_EQ(carpeta.Leer("BASES.TXT"), conNueva);
}

// The confidential entry of the ledger is seen by an administrator only; the
// marker that asks for the real table is refused to everybody else, and the
// console goes on with the next batch.
TEST_F(Programa, ConsolaSinonimosParaQuienNoEsAdministrador) {
    holdara::pruebas::CrearBaseSqlite(carpeta.Ruta("datos/DEMO_NORTE.db"),
                                      "INSERT INTO MV_ASIENTOS (NUMERO, CONFIDENCIAL) VALUES (1, 0), (2, 1);"
                                      "INSERT INTO TA_CONFIGURACION (Clave, Valor) VALUES ('SS_CONFIDENCIALIDAD', 'SI')");
    const std::string consulta = "SELECT NUMERO FROM MV_ASIENTOS ORDER BY NUMERO\nGO\n";
    const std::string real = "SELECT NUMERO FROM @admin_MV_ASIENTOS ORDER BY NUMERO\nGO\nSELECT 1 AS Sigue\n";

    Resultado r = Correr({"--sql", "--parametros", kNorte}, consulta);
    EXPECT_EQ(r.codigo, 0) << r.errores;
    EXPECT_EQ(r.salida, "NUMERO\n1\n");

    r = Correr({"--sql", "--parametros", kNorte}, real);
    EXPECT_EQ(r.codigo, 1);
    EXPECT_EQ(r.salida, "Sigue\n1\n");
    auto errores = Lineas(r.errores);
    ASSERT_EQ(errores.size(), 1u) << r.errores;
    EXPECT_EQ(errores[0].rfind("Error 229: ", 0), 0u) << errores[0];
    EXPECT_NE(errores[0].find("@Admin_"), std::string::npos) << errores[0];

    for (const std::string& entrada : {consulta, real}) {
        r = Correr({"--sql", "--parametros", kAdmin}, entrada);
        EXPECT_EQ(r.codigo, 0) << r.errores;
        EXPECT_EQ(r.salida.substr(0, 11), "NUMERO\n1\n2\n") << entrada;
    }
}

// For a user who is not an administrator the console and the picker decide the
// confidential views on the statement as read: any spelling of the name
// reaches the view, a literal is stored as typed, and a text the reader cannot
// read is refused (the picker before any window).
TEST_F(Programa, ConsolaYSelectorLeenLaSentenciaDeQuienNoEsAdministrador) {
    holdara::pruebas::CrearBaseSqlite(carpeta.Ruta("datos/DEMO_NORTE.db"),
                                      "INSERT INTO MV_ASIENTOS (NUMERO, CONFIDENCIAL) VALUES (1, 0), (2, 1);"
                                      "INSERT INTO TA_CONFIGURACION (Clave, Valor) VALUES ('SS_CONFIDENCIALIDAD', 'SI')");
    const std::vector<std::string> consola = {"--sql", "--parametros", kNorte};
    struct Caso {
        const char* nombre;
        std::vector<std::string> argumentos;
        std::string entrada;
        int codigo;
        std::string salida, error;
    } casos[] = {
        {"saltoDeLinea", consola, "SELECT NUMERO FROM MV_ASIENTOS\n", 0, "NUMERO\n1\n", ""},
        {"corchetesYTabulador", consola, "SELECT NUMERO FROM\t[MV_ASIENTOS]\nGO\n", 0, "NUMERO\n1\n", ""},
        {"propietarioYParentesis", consola, "SELECT COUNT(*) AS N FROM (SELECT NUMERO FROM dbo.MV_ASIENTOS)X\n", 0,
         "N\n1\n", ""},
        {"valorComoSeEscribio", consola,
         "INSERT INTO TA_CONFIGURACION (Clave, Valor) VALUES ('MAIL', 'soporte@Admin_Sistemas.com MA_CUENTAS ')\n"
         "SELECT Valor FROM TA_CONFIGURACION WHERE Clave = 'MAIL'\n",
         0, "Valor\nsoporte@Admin_Sistemas.com MA_CUENTAS \n", ""},
        {"loteIlegible", consola, "SELECT NUMERO FROM MV_ASIENTOS WHERE\nGO\nSELECT 1 AS Sigue\n", 1, "Sigue\n1\n",
         "no se pudo leer"},
        {"selectorIlegible",
         {"--consulta", "--sentencia", "SELECT NUMERO FROM MV_ASIENTOS WHERE", "--parametros", kNorte}, "", 2, "",
         "No se pudo leer --sentencia"},
    };
    for (const auto& c : casos) {
        SCOPED_TRACE(c.nombre);
        Resultado r = Correr(c.argumentos, c.entrada, {{"QT_QPA_PLATFORM", "offscreen"}});
        EXPECT_EQ(r.senal, 0);
        EXPECT_EQ(r.codigo, c.codigo) << r.errores;
        EXPECT_EQ(r.salida, c.salida);
        if (c.error.empty())
            EXPECT_EQ(r.errores, "");
        else
            EXPECT_NE(r.errores.find(c.error), std::string::npos) << r.errores;
    }
}

TEST_F(Programa, ConsolaSinSesionNiPantalla) {
    // No parameter line and no KX210mv.INI: the session lacks its server, and
    // there is no display for the access dialog.
    Resultado r = Correr({"--sql"}, "SELECT 1\n");
    EXPECT_EQ(r.senal, 0);
    EXPECT_EQ(r.codigo, 1);
    EXPECT_EQ(r.salida, "");
    auto errores = Lineas(r.errores);
    ASSERT_EQ(errores.size(), 1u) << r.errores;
    EXPECT_NE(errores[0].find("Control de Acceso"), std::string::npos) << errores[0];

    // A database that cannot be opened: the connection's message, then why it ends.
    r = Correr({"--sql", "--parametros",
                "@Server=(local); @DbName=NO_EXISTE; @Usuario=ana; @Password=secreto1; @Caja=1;mido@"},
               "SELECT 1\n");
    EXPECT_EQ(r.codigo, 1);
    EXPECT_EQ(r.salida, "");
    EXPECT_FALSE(r.errores.empty());
    EXPECT_EQ(r.errores.find("secreto1"), std::string::npos) << r.errores;
}

TEST_F(Programa, ConsolaMalUsada) {
    for (const std::vector<std::string>& argumentos :
         {std::vector<std::string>{"--sql", "--tabla", "T"}, {"--sql", "--parametros"}}) {
        Resultado r = Correr(argumentos, "SELECT 1\n");
        EXPECT_EQ(r.codigo, 2) << argumentos[1];
        EXPECT_EQ(r.salida, "");
        EXPECT_NE(r.errores.find("holdara --sql"), std::string::npos) << r.errores;
    }
    Resultado r = Correr({"--sql", "--help"});
    EXPECT_EQ(r.codigo, 0);
    EXPECT_NE(r.salida.find("holdara --sql"), std::string::npos) << r.salida;
}

// ---- the group map ----

// The demo group (a working link, a link to a target that lacks a chosen
// table, a link switched off) and, beside it: a link to a company missing
// from BASES.TXT, one to a registered company whose database is gone, and two
// companies linked to each other.
class MapaPrograma : public Programa {
protected:
    void SetUp() override {
        Programa::SetUp();
        if (HasFatalFailure()) return;
        GrupoMapaPrueba grupo(carpeta.Ruta());
        for (const char* b : {"ALFA", "BETA", "GAMA", "DELTA", "PERDIDA"}) grupo.Empresa(b);
        std::filesystem::remove(grupo.Archivo("PERDIDA"));
        grupo.Enlace("ALFA", "FANTASMA / (LOCAL)", "MA_CUENTAS|");
        grupo.Enlace("BETA", GrupoMapaPrueba::Nombre("PERDIDA"), "MA_CUENTAS|TA_BANCOS|");
        grupo.Enlace("GAMA", GrupoMapaPrueba::Nombre("DELTA"), "TA_BANCOS|", false, "100", "000001");
        grupo.Enlace("DELTA", GrupoMapaPrueba::Nombre("GAMA"), "TA_BANCOS|");
    }
};

TEST_F(MapaPrograma, TextoUnaLineaPorEmpresaYSalidaUno) {
    Resultado r = Correr({"--mapa-grupo"});
    EXPECT_EQ(r.senal, 0);
    EXPECT_EQ(r.codigo, 1) << r.errores;
    EXPECT_EQ(r.errores, "");
    auto lineas = Lineas(r.salida);
    ASSERT_EQ(lineas.size(), 10u) << r.salida;  // header, eight companies, counts
    auto fila = [&](const std::string& empresa) {
        for (const auto& l : lineas)
            if (l.rfind(empresa + " ", 0) == 0) return l;
        ADD_FAILURE() << "no line for " << empresa << "\n" << r.salida;
        return std::string();
    };
    auto tiene = [](const std::string& linea, std::initializer_list<const char*> partes) {
        for (const char* p : partes) EXPECT_NE(linea.find(p), std::string::npos) << p << " in: " << linea;
    };
    tiene(fila("DEMO_NORTE / (LOCAL)"), {"DEMO_CENTRO / (LOCAL)", "activo", "I U D", "Clientes, Artículos", " 5 "});
    tiene(fila("DEMO_CENTRO / (LOCAL)"), {"DEMO_SUR / (LOCAL)", "la base del destino no tiene: TA_PERCEPCIONES"});
    tiene(fila("DEMO_SUR / (LOCAL)"), {"deshabilitado"});
    tiene(fila("ALFA / (LOCAL)"), {"el destino FANTASMA / (LOCAL) no está registrado en BASES.TXT"});
    tiene(fila("BETA / (LOCAL)"), {"PERDIDA / (LOCAL)", "no se pudo abrir el destino: "});
    tiene(fila("PERDIDA / (LOCAL)"), {"sin abrir", "no se pudo abrir: "});
    tiene(fila("GAMA / (LOCAL)"), {"DELTA / (LOCAL)", "I ", "Tablas", "ciclo: GAMA / (LOCAL) → DELTA / (LOCAL) → GAMA"});
    tiene(fila("DELTA / (LOCAL)"), {"ciclo: DELTA / (LOCAL) → GAMA / (LOCAL) → DELTA"});
    EXPECT_EQ(lineas.back(), "Empresas: 8. Enlaces activos: 6, deshabilitados: 1. Con fallas: 4.");
    // Nothing but the map's own files were made: no database for the missing one.
    EXPECT_FALSE(carpeta.Existe("datos/PERDIDA.db"));
}

TEST_F(MapaPrograma, CsvConEncabezadoYFilasQueSeLeenComoRfc4180) {
    Resultado r = Correr({"--mapa-grupo", "--formato", "csv"});
    EXPECT_EQ(r.codigo, 1) << r.errores;
    const auto filas = LeerCsv(r.salida);
    ASSERT_EQ(filas.size(), 9u) << r.salida;
    EXPECT_EQ(filas[0][0], "Empresa");
    EXPECT_EQ(filas[0][9], "Marcas");
    std::map<std::string, std::vector<std::string>> porEmpresa;
    for (size_t i = 1; i < filas.size(); ++i) {
        ASSERT_EQ(filas[i].size(), 10u);
        porEmpresa[filas[i][0]] = filas[i];
    }
    const auto& norte = porEmpresa["DEMO_NORTE / (LOCAL)"];
    EXPECT_EQ(norte[3], "DEMO_CENTRO / (LOCAL)");
    EXPECT_EQ(norte[4], "activo");
    EXPECT_EQ(norte[7], "5");
    EXPECT_EQ(norte[8], "MA_CUENTAS|MA_CUENTASADIC|MA_CUENTASSUC|V_MA_ARTICULOS|V_MA_INSUMOS");
    EXPECT_EQ(norte[9], "");
    EXPECT_EQ(porEmpresa["DEMO_SUR / (LOCAL)"][4], "deshabilitado");
    EXPECT_EQ(porEmpresa["ALFA / (LOCAL)"][3], "FANTASMA / (LOCAL)");
    EXPECT_EQ(porEmpresa["PERDIDA / (LOCAL)"][4], "sin abrir");
    EXPECT_EQ(porEmpresa["GAMA / (LOCAL)"][5], "I");
    EXPECT_EQ(porEmpresa["GAMA / (LOCAL)"][6], "Tablas");
}

// A cell a spreadsheet would run as a formula is written as text: an
// apostrophe before it, inside its quotes.
TEST_F(MapaPrograma, CsvSinFormulas) {
    GrupoMapaPrueba grupo(carpeta.Ruta());
    grupo.Enlace("ALFA", "=HYPERLINK(\"http://x\") / (LOCAL)", "MA_CUENTAS|");
    int n = 0;
    for (const char* nombre : {"+SUMA(1) / (LOCAL)", "-2+3 / (LOCAL)", "@A1 / (LOCAL)"})
        grupo.Registrar(nombre, "SIN_BASE_" + std::to_string(++n), "(local)");
    Resultado r = Correr({"--mapa-grupo", "--formato", "csv"});
    const auto filas = LeerCsv(r.salida);
    std::map<std::string, std::vector<std::string>> porEmpresa;
    for (size_t i = 1; i < filas.size(); ++i) {
        for (const auto& celda : filas[i])
            EXPECT_TRUE(celda.empty() || std::string("=+-@").find(celda.front()) == std::string::npos) << celda;
        porEmpresa[filas[i][0]] = filas[i];
    }
    EXPECT_EQ(porEmpresa["ALFA / (LOCAL)"][3], "'=HYPERLINK(\"http://x\") / (LOCAL)");
    for (const char* nombre : {"+SUMA(1) / (LOCAL)", "-2+3 / (LOCAL)", "@A1 / (LOCAL)"})
        EXPECT_EQ(porEmpresa.count(std::string("'") + nombre), 1u) << nombre << "\n" << r.salida;
    EXPECT_NE(r.salida.find("\"'=HYPERLINK(\"\"http://x\"\") / (LOCAL)\""), std::string::npos) << r.salida;
}

TEST_F(MapaPrograma, SvgConUnaCajaPorEmpresaYUnaFlechaPorEnlace) {
    Resultado r = Correr({"--mapa-grupo", "--formato=svg", "--salida", "mapa.svg"});
    EXPECT_EQ(r.codigo, 1) << r.errores;
    EXPECT_EQ(r.salida, "");
    EXPECT_EQ(r.errores, "");
    NodoXml svg = LeerXml(carpeta.Leer("mapa.svg"));
    ASSERT_EQ(svg.Nombre, "svg");

    std::map<std::string, std::string> cajas;  // name -> state
    for (const NodoXml* g : svg.Buscar("g", "empresa")) {
        EXPECT_EQ(g->Buscar("rect").size(), 1u);
        cajas[g->Atributo("data-nombre")] = g->Atributo("data-estado");
    }
    EXPECT_EQ(cajas, (std::map<std::string, std::string>{{"DEMO_NORTE / (LOCAL)", "normal"},
                                                         {"DEMO_CENTRO / (LOCAL)", "normal"},
                                                         {"DEMO_SUR / (LOCAL)", "normal"},
                                                         {"ALFA / (LOCAL)", "normal"},
                                                         {"BETA / (LOCAL)", "normal"},
                                                         {"GAMA / (LOCAL)", "normal"},
                                                         {"DELTA / (LOCAL)", "normal"},
                                                         {"PERDIDA / (LOCAL)", "sin-abrir"},
                                                         {"FANTASMA / (LOCAL)", "no-registrada"}}));

    struct Flecha {
        std::string estado, ciclo, color;
        std::vector<std::string> etiqueta;
    };
    std::map<std::pair<std::string, std::string>, Flecha> flechas;
    for (const NodoXml* g : svg.Buscar("g", "enlace")) {
        ASSERT_EQ(g->Buscar("path").size(), 1u);
        ASSERT_EQ(g->Buscar("polygon").size(), 1u);
        flechas[{g->Atributo("data-origen"), g->Atributo("data-destino")}] = {
            g->Atributo("data-estado"), g->Atributo("data-ciclo"), g->Buscar("path")[0]->Atributo("stroke"), g->Textos()};
    }
    ASSERT_EQ(flechas.size(), 6u);  // the link switched off has no target
    const auto& norte = flechas[{"DEMO_NORTE / (LOCAL)", "DEMO_CENTRO / (LOCAL)"}];
    EXPECT_EQ(norte.estado, "activa");
    EXPECT_EQ(norte.etiqueta, std::vector<std::string>{"I U D · 5 tablas"});
    const auto& centro = flechas[{"DEMO_CENTRO / (LOCAL)", "DEMO_SUR / (LOCAL)"}];
    EXPECT_EQ(centro.estado, "marcada");
    EXPECT_EQ(centro.color, "#c62828");
    EXPECT_EQ(centro.etiqueta,
              (std::vector<std::string>{"I U · 4 tablas", "la base del destino no tiene: TA_PERCEPCIONES"}));
    EXPECT_EQ((flechas[{"ALFA / (LOCAL)", "FANTASMA / (LOCAL)"}].estado), "marcada");
    EXPECT_EQ((flechas[{"BETA / (LOCAL)", "PERDIDA / (LOCAL)"}].estado), "marcada");
    const auto& gama = flechas[{"GAMA / (LOCAL)", "DELTA / (LOCAL)"}];
    EXPECT_EQ(gama.estado, "activa");
    EXPECT_EQ(gama.ciclo, "si");
    EXPECT_EQ(gama.etiqueta.back(), "ciclo");
    EXPECT_EQ((flechas[{"DELTA / (LOCAL)", "GAMA / (LOCAL)"}].ciclo), "si");

    ASSERT_EQ(svg.Buscar("g", "marcas").size(), 1u);
    EXPECT_EQ(svg.Buscar("g", "marcas")[0]->Textos().size(), 7u);  // title, four failures, two cycle notes
}

TEST_F(MapaPrograma, SinFallasSaleConCeroAunqueHayaUnCiclo) {
    GrupoMapaPrueba grupo(carpeta.Ruta());
    grupo.Enlace("DEMO_CENTRO", GrupoMapaPrueba::Nombre("DEMO_SUR"), "TA_BANCOS|");
    for (const char* b : {"ALFA", "BETA"}) grupo.Enlace(b, "", "");
    std::filesystem::remove(carpeta.Ruta("BASES.TXT"));
    for (const char* b : {"DEMO_NORTE", "DEMO_CENTRO", "DEMO_SUR", "ALFA", "BETA", "GAMA", "DELTA"})
        grupo.Registrar(GrupoMapaPrueba::Nombre(b), b, "(local)");
    Resultado r = Correr({"--mapa-grupo"});
    EXPECT_EQ(r.codigo, 0) << r.salida << r.errores;
    EXPECT_NE(r.salida.find("ciclo: GAMA"), std::string::npos) << r.salida;
    EXPECT_NE(r.salida.find("Con fallas: 0."), std::string::npos) << r.salida;
}

TEST_F(MapaPrograma, MalUsoArchivosQueNoSePuedenEscribirYSinBasesTxt) {
    for (const std::vector<std::string>& argumentos :
         {std::vector<std::string>{"--mapa-grupo", "--formato", "pdf"}, {"--mapa-grupo", "--salida"},
          {"--mapa-grupo", "extra"}}) {
        Resultado r = Correr(argumentos);
        EXPECT_EQ(r.codigo, 2) << argumentos.back();
        EXPECT_EQ(r.salida, "");
        EXPECT_NE(r.errores.find("holdara --mapa-grupo"), std::string::npos) << r.errores;
    }

    // A file in a folder that does not exist: one line naming it. An existing
    // file is replaced whole, with nothing left beside it.
    Resultado r = Correr({"--mapa-grupo", "--formato", "csv", "--salida", carpeta.Ruta("no/existe.csv")});
    EXPECT_EQ(r.codigo, 1);
    ASSERT_EQ(Lineas(r.errores).size(), 1u) << r.errores;
    EXPECT_NE(r.errores.find("no/existe.csv"), std::string::npos) << r.errores;
    carpeta.Escribir("mapa.csv", std::string(100000, 'x'));
    r = Correr({"--mapa-grupo", "--formato", "csv", "--salida", "mapa.csv"});
    EXPECT_EQ(LeerCsv(carpeta.Leer("mapa.csv")).size(), 9u);
    for (const auto& entrada : std::filesystem::directory_iterator(carpeta.Ruta()))
        EXPECT_EQ(entrada.path().filename().string().find("mapa.csv.tmp"), std::string::npos);

    std::filesystem::remove(carpeta.Ruta("BASES.TXT"));
    r = Correr({"--mapa-grupo"});
    EXPECT_EQ(r.senal, 0);
    EXPECT_EQ(r.codigo, 1);
    EXPECT_EQ(r.salida, "");
    ASSERT_EQ(Lineas(r.errores).size(), 1u) << r.errores;
    EXPECT_NE(r.errores.find("BASES.TXT"), std::string::npos) << r.errores;
}

// ---- company creation on a database server ----

// A PostgreSQL server of this test's own, named in holdara.ini's
// [Servidores]: the statistics and demo databases have fixed names, and the
// run's server holds databases of other tests named after their files
// (demo_norte), which a company name differing only in letter case meets.
class CrearEnServidor : public Programa {
protected:
    void SetUp() override {
        if (std::string falta = holdara::pruebas::FaltaPostgres(); !falta.empty()) GTEST_SKIP() << falta;
        propio = std::make_unique<holdara::pruebas::ServidorPostgresPropio>();
        std::string puerto;
        for (const auto& [k, v] : holdara::CadenaOdbc::Analizar(holdara::pruebas::CadenaPostgres())) {
            if (k == "PWD") clave = v;
            if (k == "Port" || k == "PORT") puerto = v;
        }
        ASSERT_FALSE(puerto.empty()) << "the test's own server names no port";
        // Named as an operator names a server: a host, its port in [Servidores].
        servidor = "127.0.0.1";
        servidores = "[Servidores]\n" + servidor + "=PostgreSQL," + puerto + "\n";
        empresa = "EMP_" + std::to_string(::getpid());
        PonerPrograma();
        carpeta.Escribir("holdara.ini", servidores);
        Borrar();
    }
    void TearDown() override {
        if (!servidor.empty()) Borrar();
        propio.reset();
    }
    void Borrar() {
        for (const std::string& base : {empresa, Minusculas(empresa), std::string("DEMO_NORTE"), std::string("DEMO_CENTRO"),
                                        std::string("DEMO_SUR"), std::string("QL_ESTADISTICAS")})
            holdara::pruebas::EjecutarEnPostgres("postgres", "DROP DATABASE IF EXISTS \"" + base + "\" WITH (FORCE)");
    }
    // Nothing the program printed or wrote holds the password in the clear.
    void SinClave(const Resultado& r) {
        EXPECT_EQ(r.salida.find(clave), std::string::npos);
        EXPECT_EQ(r.errores.find(clave), std::string::npos);
        EXPECT_EQ(carpeta.Leer("BASES.TXT").find(clave), std::string::npos);
    }

    std::unique_ptr<holdara::pruebas::ServidorPostgresPropio> propio;
    std::string servidor, servidores, clave, empresa;
};

TEST_F(CrearEnServidor, UnaEmpresaYElGrupoDeDemostracion) {
    struct MalUso {
        const char* nombre;
        std::vector<std::string> argumentos;
        const char* dice;
    } casos[] = {
        {"sinUsuario", {"--crear-empresa", empresa, "--servidor", servidor}, "UsuarioServidor"},
        {"claveEnLaLinea", {"--crear-empresa", empresa, "--servidor", servidor, "--usuario", "holdara", "--clave=x"},
         "entrada estándar"},
        {"servidorSinNombre", {"--crear-empresa", empresa, "--servidor"}, "--servidor NOMBRE"},
        {"usuarioSinServidor", {"--crear-empresa", empresa, "--usuario", "holdara"}, "--servidor NOMBRE"},
        {"sinBase", {"--crear-empresa", "--servidor", servidor}, "--servidor NOMBRE"},
        {"claveSinEntrada", {"--crear-empresa", empresa, "--servidor", servidor, "--usuario", "holdara", "--clave"},
         "clave"},
    };
    for (const auto& c : casos) {
        SCOPED_TRACE(c.nombre);
        Resultado r = Correr(c.argumentos);
        EXPECT_EQ(r.codigo, 2);
        EXPECT_EQ(r.salida, "");
        EXPECT_NE(r.errores.find(c.dice), std::string::npos) << r.errores;
    }

    const std::vector<std::string> crear = {"--crear-empresa", empresa, "--servidor", servidor,
                                            "--usuario",       "holdara", "--clave"};
    Resultado r = Correr(crear, "no-es-la-clave-9\n");
    EXPECT_EQ(r.codigo, 1);
    ASSERT_EQ(Lineas(r.errores).size(), 1u) << r.errores;
    EXPECT_EQ(r.errores.find("no-es-la-clave-9"), std::string::npos) << r.errores;
    EXPECT_FALSE(std::filesystem::exists(carpeta.Ruta("BASES.TXT")));

    r = Correr(crear, clave + "\n");
    ASSERT_EQ(r.codigo, 0) << r.errores;
    EXPECT_NE(r.salida.find("creada en el servidor " + servidor), std::string::npos) << r.salida;
    SinClave(r);
    auto lineas = Lineas(carpeta.Leer("BASES.TXT"));
    ASSERT_EQ(lineas.size(), 1u);
    // "NAME / SERVER", database, login, enciphered password, server.
    EXPECT_EQ(lineas[0].rfind(empresa + " / ", 0), 0u) << lineas[0];
    EXPECT_NE(lineas[0].find("," + empresa + ",holdara,"), std::string::npos) << lineas[0];
    EXPECT_NE(lineas[0].find("," + servidor + "\r"), std::string::npos) << lineas[0];

    // The company's schema and first rows are there, read through the data layer.
    holdara::Connection cn;
    cn.Open(holdara::pruebas::CadenaPostgres(empresa));
    holdara::Recordset rs = cn.Execute("SELECT Nombre, Administrador FROM ta_usuarios WHERE Nombre = 'admin  '");
    ASSERT_FALSE(rs.Eof());
    EXPECT_EQ(holdara::Utilidades::NuloATexto(rs.Fields(0L).Value()), "ADMIN");
    rs = cn.Execute("SELECT COUNT(*) FROM TA_MENU");
    EXPECT_EQ(holdara::Utilidades::NuloATexto(rs.Fields(0L).Value()), "2");
    cn.Close();

    // A program of the suite starts on it from its parameter line (connection,
    // configuration, access log) and runs the statement console there.
    const std::string parametros = "@Server=" + servidor + "; @DbName=" + empresa +
                                   "; @Usuario=holdara; @Password=" + clave + "; @Caja=1;mido@";
    r = Correr({"--sql", "--parametros", parametros}, "SELECT Nombre FROM ta_usuarios WHERE Nombre = 'admin  '\nGO\n");
    EXPECT_EQ(r.codigo, 0) << r.errores;
    EXPECT_EQ(Lineas(r.salida), (std::vector<std::string>{"Nombre", "ADMIN"}));
    cn.Open(holdara::pruebas::CadenaPostgres(empresa));
    rs = cn.Execute("SELECT COUNT(*) FROM Control_Acceso WHERE Usuario = 'HOLDARA'");
    EXPECT_EQ(holdara::Utilidades::NuloATexto(rs.Fields(0L).Value()), "1");
    cn.Close();

    // Made once: a second run says so and adds no line, in any letter case.
    for (const std::string& nombre : {empresa, Minusculas(empresa)}) {
        SCOPED_TRACE(nombre);
        std::vector<std::string> otraVez = crear;
        otraVez[1] = nombre;
        r = Correr(otraVez, clave + "\n");
        EXPECT_EQ(r.codigo, 1);
        EXPECT_NE(r.errores.find("ya existe: " + empresa), std::string::npos) << r.errores;
        EXPECT_EQ(Lineas(carpeta.Leer("BASES.TXT")).size(), 1u);
    }

    // The demo group, with the login from the settings, the password enciphered there.
    std::filesystem::remove(carpeta.Ruta("BASES.TXT"));
    Resultado cifrada = Correr({"--encriptar"}, clave + "\n");
    ASSERT_EQ(cifrada.codigo, 0) << cifrada.errores;
    carpeta.Escribir("holdara.ini", "[Holdara]\nUsuarioServidor=holdara\nClaveServidor=" + Lineas(cifrada.salida)[0] +
                                        "\n" + servidores);
    for (int vez = 0; vez < 2; ++vez) {
        SCOPED_TRACE(vez);
        r = Correr({"--crear-demo", "--servidor", servidor});
        ASSERT_EQ(r.codigo, 0) << r.errores;
        auto lineas = Lineas(r.salida);
        ASSERT_EQ(lineas.size(), 4u) << r.salida;
        // The first run makes the companies there (the statistics database
        // came with the company above); the second keeps them.
        for (size_t i = 0; i < lineas.size(); ++i)
            EXPECT_NE(lineas[i].find(vez == 0 && i < 3 ? "creada en el servidor " + servidor : "ya existía, se conserva"),
                      std::string::npos)
                << lineas[i];
        SinClave(r);
        EXPECT_EQ(Lineas(carpeta.Leer("BASES.TXT")).size(), 3u);  // what exists is kept
    }
    // The map reads every company's links there: DEMO_CENTRO's target lacks a
    // table. With the machine's driver registry (psqlODBC's log on, as Debian
    // installs it) the program leaves no driver log in /tmp.
    r = Correr({"--mapa-grupo", "--formato", "csv"}, "", {}, {"ODBCSYSINI", "ODBCINSTINI"});
    const std::string usuario = holdara::InfoSistema::UsuarioWindows() + std::to_string(r.pid) + ".log";
    for (const std::string& archivo : {"/tmp/psqlodbc_holdara_" + usuario, "/tmp/psqlodbc_" + usuario})
        EXPECT_FALSE(std::filesystem::exists(archivo)) << archivo;
    EXPECT_EQ(r.codigo, 1) << r.errores;
    auto filas = LeerCsv(r.salida);
    ASSERT_EQ(filas.size(), 4u) << r.salida;
    EXPECT_NE(r.salida.find("TA_PERCEPCIONES"), std::string::npos) << r.salida;
    EXPECT_EQ(r.salida.find("no se puede abrir"), std::string::npos) << r.salida;

    // DEMO_NORTE against its target there (the articles agree, the customers
    // are confidential for this login), and the script's round trip after
    // the target's money changed in its last digit.
    auto sesion = [&](const std::string& base) {
        return "@Server=" + servidor + "; @DbName=" + base + "; @Usuario=holdara; @Password=" + clave + "; @Caja=1;mido@";
    };
    r = Correr({"--sql", "--parametros", sesion("DEMO_CENTRO")},
               "UPDATE V_MA_ARTICULOS SET PRECIO = PRECIO + 0.0001 WHERE IDARTICULO = 'MART-500'\n"
               "UPDATE V_MA_ARTICULOS SET DESCRIPCION = UPPER(DESCRIPCION) WHERE IDARTICULO = 'DEST-PH2'\nGO\n");
    ASSERT_EQ(r.codigo, 0) << r.errores;
    const std::vector<std::string> comparar = {"--comparar", "--parametros", sesion("DEMO_NORTE"), "--tablas",
                                               "V_MA_ARTICULOS,MA_CUENTAS", "--formato", "csv"};
    std::vector<std::string> conScript = comparar;
    conScript.insert(conScript.end(), {"--script", "pg.sql"});
    r = Correr(conScript);
    EXPECT_EQ(r.codigo, 1) << r.errores;
    SinClave(r);
    filas = LeerCsv(r.salida);
    ASSERT_EQ(filas.size(), 3u) << r.salida;
    EXPECT_EQ(filas[1][1], "distinta");
    EXPECT_EQ(filas[1][5], "1");
    EXPECT_EQ(filas[1][10], "MART-500 (PRECIO)");
    EXPECT_NE(filas[2][7].find("confidencial"), std::string::npos);
    r = Correr({"--sql", "--parametros", sesion("DEMO_CENTRO")}, carpeta.Leer("pg.sql"));
    EXPECT_EQ(r.codigo, 0) << r.errores;
    r = Correr({"--comparar", "--parametros", sesion("DEMO_NORTE"), "--tablas", "V_MA_ARTICULOS"});
    EXPECT_EQ(r.codigo, 0) << r.salida << r.errores;
    r = Correr({"--comparar", "--parametros", sesion("DEMO_NORTE"), "--tablas", "V_MA_ARTICULOS", "--exacto"});
    EXPECT_EQ(r.codigo, 1) << r.salida << r.errores;
    EXPECT_NE(r.salida.find("DEST-PH2 (DESCRIPCION)"), std::string::npos) << r.salida;
}

// ---- the comparison with the target ----

const char* kAdminCentro = "@Server=(local); @DbName=DEMO_CENTRO; @Usuario=ADMIN; @Password=x; @Caja=1;mido@";

// DEMO_NORTE keeps DEMO_CENTRO up to date with its customers and articles:
// the customers differ, the articles agree.
TEST_F(Programa, CompararConElDestinoEnTresFormatos) {
    Resultado r = Correr({"--comparar", "--parametros", kAdmin});
    EXPECT_EQ(r.codigo, 1) << r.errores;
    EXPECT_EQ(r.errores, "");  // no bar: standard error is no terminal
    auto lineas = Lineas(r.salida);
    ASSERT_GE(lineas.size(), 4u) << r.salida;
    EXPECT_EQ(lineas[0], "Empresa: DEMO_NORTE / (LOCAL)");
    EXPECT_EQ(lineas[1], "Destino: DEMO_CENTRO / (LOCAL)");
    EXPECT_NE(r.salida.find("\nMA_CUENTAS      distinta                         5             5          0        0\n"),
              std::string::npos)
        << r.salida;
    EXPECT_NE(r.salida.find("\nV_MA_ARTICULOS  igual"), std::string::npos) << r.salida;

    r = Correr({"--comparar", "--parametros", kAdmin, "--formato", "csv", "--tablas", "v_ma_articulos,MA_CUENTAS"});
    EXPECT_EQ(r.codigo, 1) << r.errores;
    auto filas = LeerCsv(r.salida);
    ASSERT_EQ(filas.size(), 3u) << r.salida;
    EXPECT_EQ(filas[0][0], "Tabla");
    EXPECT_EQ(filas[1][0], "V_MA_ARTICULOS");
    EXPECT_EQ(filas[1][1], "igual");
    EXPECT_EQ(filas[2][8], "C1001; C1002; C1003; P1001; P1002");

    // Only tables that agree: status 0; the output to a file, JSON.
    r = Correr({"--comparar", "--parametros", kAdmin, "--formato=json", "--tablas", "V_MA_ARTICULOS,V_MA_INSUMOS",
                "--salida", "c.json"});
    EXPECT_EQ(r.codigo, 0) << r.errores;
    EXPECT_EQ(r.salida, "");
    const std::string json = carpeta.Leer("c.json");
    EXPECT_NE(json.find("\"coinciden\": true"), std::string::npos) << json;
    EXPECT_NE(json.find("\"tabla\": \"V_MA_INSUMOS\", \"estado\": \"igual\""), std::string::npos) << json;

    // A user who is not an administrator does not read the customers' real table.
    r = Correr({"--comparar", "--parametros", kNorte, "--tablas", "MA_CUENTAS"});
    EXPECT_EQ(r.codigo, 1);
    EXPECT_NE(r.salida.find("tabla confidencial"), std::string::npos) << r.salida;
    EXPECT_EQ(r.salida.find("C1001"), std::string::npos) << r.salida;
}

// The script, run on the target with the statement console, leaves nothing to
// carry; a difference of letter case alone is none, unless asked for exactly.
TEST_F(Programa, ElScriptDelDestinoYLaVueltaSinDiferencias) {
    Resultado r = Correr({"--comparar", "--parametros", kAdmin, "--script", "al-dia.sql"});
    EXPECT_EQ(r.codigo, 1) << r.errores;
    const std::string script = carpeta.Leer("al-dia.sql");
    EXPECT_NE(script.find("BEGIN TRANSACTION;\n"), std::string::npos) << script;
    EXPECT_NE(script.find("DELETE FROM [MA_CUENTAS] WHERE [CODIGO] = N'C2001';"), std::string::npos) << script;

    r = Correr({"--sql", "--parametros", kAdminCentro}, script);
    EXPECT_EQ(r.codigo, 0) << r.errores;
    r = Correr({"--comparar", "--parametros", kAdmin});
    EXPECT_EQ(r.codigo, 0) << r.salida << r.errores;
    EXPECT_NE(r.salida.find("Todas las tablas coinciden."), std::string::npos) << r.salida;

    r = Correr({"--sql", "--parametros", kAdminCentro},
               "UPDATE MA_CUENTAS SET LOCALIDAD = UPPER(LOCALIDAD) + '  ' WHERE CODIGO = 'C1001'\nGO\n");
    ASSERT_EQ(r.codigo, 0) << r.errores;
    EXPECT_EQ(Correr({"--comparar", "--parametros", kAdmin}).codigo, 0);
    r = Correr({"--comparar", "--parametros", kAdmin, "--exacto", "--tablas", "MA_CUENTAS"});
    EXPECT_EQ(r.codigo, 1);
    EXPECT_NE(r.salida.find("C1001 (LOCALIDAD)"), std::string::npos) << r.salida;
}

TEST_F(Programa, CompararMalUsadoOSinDestino) {
    for (const std::vector<std::string>& argumentos :
         {std::vector<std::string>{"--comparar", "--tablas", "MA_CUENTAS;DROP TABLE MA_CUENTAS"},
          {"--comparar", "--formato", "svg"},
          {"--comparar", "--script"},
          {"--comparar", "--destino=", "--parametros", kAdmin}}) {
        SCOPED_TRACE(argumentos[1]);
        Resultado r = Correr(argumentos);
        EXPECT_EQ(r.codigo, 2);
        EXPECT_EQ(r.salida, "");
        auto errores = Lineas(r.errores);
        ASSERT_GE(errores.size(), 2u) << r.errores;
        EXPECT_EQ(errores[1].rfind("Uso: holdara --comparar", 0), 0u) << r.errores;
    }
    struct Caso {
        std::vector<std::string> argumentos;
        const char* dice;
    } casos[] = {
        {{"--comparar", "--parametros", kAdmin, "--destino", "NO_EXISTE"}, "no está registrada"},
        // DEMO_SUR's link is switched off.
        {{"--comparar", "--parametros", "@Server=(local); @DbName=DEMO_SUR; @Usuario=ADMIN; @Password=x; @Caja=1;mido@"},
         "deshabilitado"},
    };
    for (const auto& c : casos) {
        Resultado r = Correr(c.argumentos);
        EXPECT_EQ(r.codigo, 1);
        EXPECT_EQ(r.salida, "");
        EXPECT_EQ(Lineas(r.errores).size(), 1u) << r.errores;
        EXPECT_NE(r.errores.find(c.dice), std::string::npos) << r.errores;
    }
    // Another target named by its database: DEMO_SUR lacks a table DEMO_CENTRO has.
    Resultado r = Correr({"--comparar", "--parametros", kAdminCentro, "--destino", "demo_sur", "--tablas",
                          "TA_PERCEPCIONES"});
    EXPECT_EQ(r.codigo, 1) << r.errores;
    EXPECT_NE(r.salida.find("no existe en el destino"), std::string::npos) << r.salida;
}

// ---- help, version and the display ----

TEST_F(Programa, AyudaYVersionSinPantalla) {
    Resultado r = Correr({"--help"});
    EXPECT_EQ(r.senal, 0);
    EXPECT_EQ(r.codigo, 0);
    EXPECT_EQ(r.errores, "");
    for (const char* orden : {"@Server=", "--consulta", "--tabla", "--sentencia", "--sql", "--parametros",
                              "--mapa-grupo", "--formato", "--salida", "--crear-demo", "--crear-empresa", "--comparar",
                              "--encriptar", "--version"})
        EXPECT_NE(r.salida.find(orden), std::string::npos) << orden;

    r = Correr({"--version"});
    EXPECT_EQ(r.senal, 0);
    EXPECT_EQ(r.codigo, 0);
    ASSERT_EQ(Lineas(r.salida).size(), 1u) << r.salida;
    EXPECT_EQ(r.salida.rfind("holdara ", 0), 0u) << r.salida;
}

// Every command answers --help with its usage on standard output and status 0;
// the picker's explains each option and the exit statuses. The texts are
// Spanish with their accents, in UTF-8.
TEST_F(Programa, AyudaDeCadaOrden) {
    for (const char* orden :
         {"--consulta", "--sql", "--mapa-grupo", "--comparar", "--crear-demo", "--crear-empresa", "--encriptar"}) {
        SCOPED_TRACE(orden);
        Resultado r = Correr({orden, "--help"});
        EXPECT_EQ(r.codigo, 0) << r.errores;
        EXPECT_EQ(r.errores, "");
        EXPECT_NE(r.salida.find(std::string("holdara ") + orden), std::string::npos) << r.salida;
        EXPECT_EQ(r.salida.find("hq1."), std::string::npos) << "enciphered the word --help";
    }
    Resultado r = Correr({"--consulta", "--help"});
    for (const char* opcion : {"--tabla NOMBRE ", "--sentencia SQL ", "--parametros LINEA ", "--devolver COLUMNA ",
                               "--clave TEXTO ", "--where CONDICION ", "--campo COLUMNA ", "--marcas ", "--arbol ",
                               "Estado de salida: 0", "; 1 ", "; 2 "})
        EXPECT_NE(r.salida.find(opcion), std::string::npos) << opcion;

    r = Correr({"--help"});
    for (const char* palabra : {"sesión", "diálogo", "opción", "versión"})
        EXPECT_NE(r.salida.find(palabra), std::string::npos) << palabra;
}

// An argument that looks like a command but is none is a misuse (status 2,
// nothing on standard output), never a session for the access dialog; the
// suite's parameter line, which begins with "@", stays a session whatever
// its later words are.
TEST_F(Programa, OpcionDesconocida) {
    for (const std::vector<std::string>& argumentos :
         {std::vector<std::string>{"--mapa-grupos"}, {"--ayuda"}, {"--crear-dem", "--servidor", "x"}}) {
        SCOPED_TRACE(argumentos.front());
        Resultado r = Correr(argumentos);
        EXPECT_EQ(r.codigo, 2);
        EXPECT_EQ(r.salida, "");
        auto errores = Lineas(r.errores);
        ASSERT_GE(errores.size(), 2u) << r.errores;
        EXPECT_EQ(errores[0], "holdara: opción desconocida: " + argumentos.front());
        EXPECT_EQ(errores[1].rfind("Uso: holdara", 0), 0u) << errores[1];
    }
    // A session: without a display it ends saying so, as any start does.
    Resultado r = Correr({"@Server=(local);", "@DbName=DEMO_NORTE;", "--no-es-una-opcion;mido@"});
    EXPECT_EQ(r.codigo, 1);
    EXPECT_NE(r.errores.find("no hay pantalla"), std::string::npos) << r.errores;
}

// The picker on a table that does not exist: one line naming it, status 1,
// and no window (a window would wait for the operator until the run is killed).
TEST_F(Programa, ConsultaDeUnaTablaQueNoExiste) {
    Resultado r = Correr({"--consulta", "--tabla", "NO_EXISTE", "--parametros", kNorte}, "",
                         {{"QT_QPA_PLATFORM", "offscreen"}});
    EXPECT_EQ(r.senal, 0);
    EXPECT_EQ(r.codigo, 1);
    EXPECT_EQ(r.salida, "");
    std::vector<std::string> propias;
    for (const std::string& l : Lineas(r.errores))
        if (l.find("QStandardPaths") == std::string::npos) propias.push_back(l);  // Qt's own notice
    ASSERT_EQ(propias.size(), 1u) << r.errores;
    EXPECT_NE(propias[0].find("NO_EXISTE"), std::string::npos) << propias[0];
    EXPECT_NE(propias[0].find("No existe"), std::string::npos) << propias[0];
}

TEST_F(Programa, OrdenesConVentanaSinPantalla) {
    struct Caso {
        const char* nombre;
        std::vector<std::string> argumentos;
        std::vector<std::pair<std::string, std::string>> variables;
    } casos[] = {
        {"programaSinVariables", {kNorte}, {}},
        {"selectorSinVariables", {"--consulta", "--tabla", "VT_CLIENTES", "--parametros", kNorte}, {}},
        {"pantallaInalcanzable", {kNorte}, {{"QT_QPA_PLATFORM", "xcb"}, {"DISPLAY", ":97"}}},
        {"plataformaInexistente", {kNorte}, {{"QT_QPA_PLATFORM", "ninguna"}}},
        {"selectorPlataformaInexistente", {"--consulta", "--tabla", "VT_CLIENTES"}, {{"QT_QPA_PLATFORM", "ninguna"}}},
    };
    for (const auto& c : casos) {
        SCOPED_TRACE(c.nombre);
        Resultado r = Correr(c.argumentos, "", c.variables);
        EXPECT_EQ(r.senal, 0);
        EXPECT_EQ(r.codigo, 1);
        EXPECT_EQ(r.salida, "");
        auto errores = Lineas(r.errores);
        ASSERT_EQ(errores.size(), 1u) << r.errores;
        EXPECT_EQ(errores[0].rfind("holdara: ", 0), 0u) << errores[0];
    }
    Resultado r = Correr({kNorte});
    EXPECT_NE(r.errores.find("no están definidas"), std::string::npos) << r.errores;
}

}  // namespace
