/*
 * Checks how a session is filled from a command line of "@Key=value;" pairs. LeerClaves reads such
 * a line into SesionGlobal and DatosConexion and says whether parameters must still be asked for.
 * ExtraerServidor, ClaveEquipo and ElegirLinea are smaller helpers. PrepararLinea builds the line
 * from the given command line, or from the INI section named by the machine key, or from a
 * fallback user. Several tests feed the line that PrepararLinea builds back into LeerClaves, which
 * shows how a value survives the trip.
 */
#include <gtest/gtest.h>

#include <string>

#include "apoyo/CarpetaPrueba.h"
#include "startup/Ajustes.h"
#include "startup/ParametrosSesion.h"
#include "ui/InterfazGuionada.h"
#include "util/ArchivoIni.h"
#include "util/Utilidades.h"

using namespace holdara;
using pruebas::CarpetaPrueba;

namespace {

// --- reading the keys of a line ---

struct CasoLinea {
    const char* nombre;
    const char* linea;
    const char* servidor;  // gServidor after ExtraerServidor
    const char* base;
    // Expected gUsuario; the plain search for "@Usuario" can land inside "@UsuarioLogeado".
    const char* usuario;
    const char* clave;
    const char* logeado;
    // Expected gCaja: "1" when the line has no @Caja key, and empty when the key is there with no
    // value.
    const char* caja;
    // Expected PedirParametros; it is true in the cases where the server or the user ends up
    // empty, but a missing database name alone does not set it.
    bool pedir;
};

class LineaCasos : public ::testing::TestWithParam<CasoLinea> {};

TEST_P(LineaCasos, LlenaLaSesion) {
    const auto& c = GetParam();
    SesionGlobal s;
    DatosConexion d;
    // false means not yet connected, so the line is read.
    auto r = ParametrosSesion::LeerClaves(c.linea, false, s, d);
    EXPECT_TRUE(r.Completo);
    EXPECT_TRUE(r.Leida);
    EXPECT_EQ(d.gServidor, c.servidor);
    EXPECT_EQ(d.gDBName, c.base);
    EXPECT_EQ(d.gUsuario, c.usuario);
    EXPECT_EQ(d.gUserPassWord, c.clave);
    EXPECT_EQ(s.gUsuarioLogeado, c.logeado);
    EXPECT_EQ(s.gCaja, c.caja);
    EXPECT_EQ(r.PedirParametros, c.pedir);
}

// Inside a value, blanks at the ends are trimmed and "=" signs are dropped: " x=y " gives "xy".
// Likewise "@Usuario" found inside "@UsuarioLogeado=ana" takes "Logeado=ana" and yields
// "Logeadoana".
INSTANTIATE_TEST_SUITE_P(
    Lectura, LineaCasos,
    ::testing::Values(
        CasoLinea{"vacia", "", "", "", "", "", "", "1", true},
        CasoLinea{"lanzadorDeLaSuite",
                  " ; @server=SRV01; @dbname=VENTAS; @usuario=ana; @Password=x1; @ParametroAdicional=7; mido@ ; "
                  "@UsuarioLogeado = jefe; @Caja=3;",
                  "SRV01", "VENTAS", "ana", "x1", "jefe", "3", false},
        CasoLinea{"mayusculas", "@SERVER=srv;@DBNAME=db;@USUARIO=u;@PASSWORD=p;", "srv", "db", "u", "p", "", "1", false},
        CasoLinea{"blancosEIguales", "@Usuario= ana ; @Password = x=y ; @Server = s ;", "s", "", "ana", "xy", "", "1",
                  false},
        CasoLinea{"puntoYComaCortaLaClave", "@Server=s;@Usuario=u;@Password=a;b;", "s", "", "u", "a", "", "1", false},
        // Plain search: @Usuario is found inside @UsuarioLogeado.
        CasoLinea{"usuarioDentroDeLogeado", "@Server=s; @UsuarioLogeado=ana; @Usuario=bob;", "s", "", "Logeadoana",
                  "", "ana", "1", false},
        CasoLinea{"oracleConservaLaAlmohadilla", "@Server=#ORCL; @DbName=VENTAS; @Usuario=u; @Password=p;", "#ORCL",
                  "VENTAS", "u", "p", "", "1", false},
        CasoLinea{"servidorConProtocoloYPuerto", "@Server=tcp/SRV01:1433;@Usuario=u;", "SRV01", "", "u", "", "", "1",
                  false},
        CasoLinea{"servidorConInstancia", "@Server=SRV01\\SQLEXPRESS;@Usuario=u;", "SRV01\\SQLEXPRESS", "", "u", "",
                  "", "1", false},
        CasoLinea{"servidorEnBlanco", "@Server=  ;@Usuario=u;", "", "", "u", "", "", "1", true},
        CasoLinea{"usuarioEnBlanco", "@Server=s;@Usuario= ;", "s", "", "", "", "", "1", true},
        // Without a closing ";" the last value runs to the end of the line.
        CasoLinea{"ultimoSinPuntoYComa", "@Server=s; @Usuario=u; @Password= la clave ", "s", "", "u", "la clave", "",
                  "1", false},
        CasoLinea{"cajaVaciaNoEsUno", "@Server=s;@Usuario=u;@Caja=;", "s", "", "u", "", "", "", false},
        CasoLinea{"basura", "=;;@@Server@;==;\xFF\x00;mido@", "@", "", "", "", "", "1", true},
        CasoLinea{"acentos", "@Server=s;@Usuario=Íñigo;@Password=contraseña;", "s", "", "Íñigo", "contraseña", "",
                  "1", false}),
    [](const auto& info) { return std::string(info.param.nombre); });

TEST(ParametrosSesion, OtrosCamposYConexionYaAbierta) {
    SesionGlobal s;
    DatosConexion d;
    // Read unconnected first so that s and d hold known values to compare against.
    ParametrosSesion::LeerClaves("@Menu=M1; @ParametroAdicional= extra ;@Server=s;@Usuario=u;", false, s, d);
    EXPECT_EQ(s.gMenu, "M1");
    EXPECT_EQ(s.gParametroAdicional, "extra");

    // Connected: the line is not read at all.
    SesionGlobal antes = s;
    DatosConexion datosAntes = d;
    // The second line sets server, user, Caja and Menu to other values, so any read at all would
    // show up in the four checks below.
    auto r = ParametrosSesion::LeerClaves("@Server=otro;@Usuario=x;@Caja=9;@Menu=;", true, s, d);
    EXPECT_FALSE(r.Leida);
    EXPECT_FALSE(r.PedirParametros);
    EXPECT_EQ(d.gServidor, datosAntes.gServidor);
    EXPECT_EQ(d.gUsuario, datosAntes.gUsuario);
    EXPECT_EQ(s.gCaja, antes.gCaja);
    EXPECT_EQ(s.gMenu, antes.gMenu);
}

TEST(ParametrosSesion, ExtraerServidor) {
    // The text up to the first "/" is dropped, and so is everything from the first ":" after it.
    // "a/b/c:1:2" keeps "b/c", and "/" leaves nothing.
    EXPECT_EQ(ParametrosSesion::ExtraerServidor("tcp/SRV01:1433"), "SRV01");
    EXPECT_EQ(ParametrosSesion::ExtraerServidor("SRV01:1433"), "SRV01");
    EXPECT_EQ(ParametrosSesion::ExtraerServidor("a/b/c:1:2"), "b/c");
    EXPECT_EQ(ParametrosSesion::ExtraerServidor("(local)"), "(local)");
    EXPECT_EQ(ParametrosSesion::ExtraerServidor(""), "");
    EXPECT_EQ(ParametrosSesion::ExtraerServidor("/"), "");
}

TEST(ParametrosSesion, ClaveEquipoEnMayusculasYCortadaACincuenta) {
    EXPECT_EQ(ParametrosSesion::ClaveEquipo("pc07", "zuzara"), "PC07|ZUZARA");
    std::string largo = ParametrosSesion::ClaveEquipo(std::string(30, 'e'), std::string(30, 'u'));
    // Both parts are upper-cased, joined with "|" and cut to 50: 30 E's, one "|" and 19 U's.
    EXPECT_EQ(largo, std::string(30, 'E') + "|" + std::string(19, 'U'));
    // Characters, not bytes.
    std::string acentos = ParametrosSesion::ClaveEquipo(std::string(30, 'e'), "ñññññññññññññññññññññññññ");
    // Each Ñ takes two bytes in UTF-8, yet 19 of them still fit, so the cut counts characters.
    EXPECT_EQ(acentos, std::string(30, 'E') + "|" + "ÑÑÑÑÑÑÑÑÑÑÑÑÑÑÑÑÑÑÑ");
}

TEST(ParametrosSesion, ElegirLinea) {
    // The first line wins unless it is empty.
    EXPECT_EQ(ParametrosSesion::ElegirLinea("@Server=a;", "@Server=b;"), "@Server=a;");
    EXPECT_EQ(ParametrosSesion::ElegirLinea("", "@Server=b;"), "@Server=b;");
}

// --- the INI fallback, machine key and toolbar flag ---

class PrepararLineaTest : public ::testing::Test {
protected:
    // Declared first, because members are built in declaration order and ini and util take their
    // paths from the folder.
    CarpetaPrueba carpeta;
    pruebas::VariableTemporal sinVariable{"HOLDARA_AJUSTES", nullptr};
    InterfazGuionada ui;
    ArchivoIni ini{carpeta.Ruta()};
    // The key file lives in the test folder; one test checks that it is not created when only the
    // built-in fallback is used.
    Utilidades util{ui, carpeta.Ruta("holdara.key")};
    SesionGlobal sesion;
    // The INI is in use, the command line is empty, and the machine parts "pc07" and "zuzara" give
    // the machine key "PC07|ZUZARA".
    ParametrosSesion::Entrada entrada{true, "", "", "pc07", "zuzara"};

    // Requires PrepararLinea to succeed and returns the line it built; the session fields it sets
    // stay in sesion.
    std::string Preparar(const Ajustes& ajustes) {
        std::string linea;
        EXPECT_TRUE(ParametrosSesion::PrepararLinea(entrada, ini, util, ajustes, sesion, linea));
        return linea;
    }
};

// With no INI, the built-in fallback user and password go into the line, and the server stays
// blank. Read back, that blank server makes LeerClaves ask for parameters.
TEST_F(PrepararLineaTest, SinIniEntraElUsuarioDeRespaldoYSePidenParametros) {
    std::string linea = Preparar(Ajustes(carpeta.Ruta()));
    EXPECT_EQ(linea,
              "@server=; @dbname= ; @usuario= KavRune; @Password= tolmeca; @ParametroAdicional=; @Caja=1;mido@");
    EXPECT_EQ(sesion.gClaveEquipo, "PC07|ZUZARA");
    EXPECT_EQ(sesion.gFlatToolbars, 1);
    EXPECT_FALSE(carpeta.Existe("holdara.key"));  // no key needed for the built-in fallback
    DatosConexion d;
    auto r = ParametrosSesion::LeerClaves(linea, false, sesion, d);
    EXPECT_EQ(d.gUsuario, "KavRune");
    EXPECT_EQ(d.gUserPassWord, "tolmeca");
    EXPECT_TRUE(r.PedirParametros);
}

TEST_F(PrepararLineaTest, ElIniDaLaSesionConUsuarioYClaveCifrados) {
    // The user and password are stored encrypted with the same Utilidades that PrepararLinea
    // decrypts with.
    std::string usuario = util.Encriptar("ana|lopez");
    std::string clave = util.Encriptar("se;creta");
    carpeta.Escribir("kx210mv.ini", "[PC07|ZUZARA]\r\nFlatToolbars=0\r\n[PC07|ZUZARABaseDeDatos]\r\nServidor=SRV|01\r\n"
                                    "DbName=VENTAS\r\nUsuario=" + usuario + "\r\nUserPassWord=" + clave + "\r\n");
    std::string linea = Preparar(Ajustes(carpeta.Ruta()));
    // The "|" is dropped from values on the way into the line ("SRV|01" becomes "SRV01",
    // "ana|lopez" becomes "analopez"), but the ";" in the password stays.
    EXPECT_EQ(linea, "@server=SRV01; @dbname= VENTAS; @usuario= analopez; @Password= se;creta; "
                     "@ParametroAdicional=; @Caja=1;mido@");
    EXPECT_EQ(sesion.gFlatToolbars, 0);
    DatosConexion d;
    ParametrosSesion::LeerClaves(linea, false, sesion, d);
    EXPECT_EQ(d.gServidor, "SRV01");
    EXPECT_EQ(d.gUserPassWord, "se");  // a ";" cannot travel in the line
}

// A user value that does not decrypt leaves the user empty. The password key is absent from the
// INI, so the fallback password stays. The file name's letter case also differs from the previous
// test's.
TEST_F(PrepararLineaTest, UnValorDelIniQueNoDescifraQuedaVacio) {
    carpeta.Escribir("KX210mv.INI", "[PC07|ZUZARABaseDeDatos]\nServidor=S\nUsuario=texto plano\n");
    std::string linea = Preparar(Ajustes(carpeta.Ruta()));
    EXPECT_NE(linea.find("@usuario= ;"), std::string::npos) << linea;
    EXPECT_NE(linea.find("@Password= tolmeca;"), std::string::npos) << linea;
}

// The fallback user is taken as written, and the fallback password as stored encrypted; both reach
// the line as plain text.
TEST_F(PrepararLineaTest, RespaldoDeLosAjustesCifradoOPlano) {
    carpeta.Escribir("holdara.ini", "[Holdara]\nUsuarioRespaldo=operador\nClaveRespaldo=" + util.Encriptar("oculta") +
                                        "\n");
    std::string linea = Preparar(Ajustes(carpeta.Ruta()));
    EXPECT_NE(linea.find("@usuario= operador;"), std::string::npos) << linea;
    EXPECT_NE(linea.find("@Password= oculta;"), std::string::npos) << linea;
}

// A non-empty command line is returned untouched. With the INI off, even a blank line comes back
// as it is, with no fallback filled in.
TEST_F(PrepararLineaTest, ConLineaOSinUsarIniNoSeLeeElRespaldo) {
    entrada.LineaComandos = "@Server=s;@Usuario=u;";
    EXPECT_EQ(Preparar(Ajustes(carpeta.Ruta())), "@Server=s;@Usuario=u;");
    entrada.LineaComandos = "   ";
    entrada.UsarIni = false;
    EXPECT_EQ(Preparar(Ajustes(carpeta.Ruta())), "   ");
}

TEST_F(PrepararLineaTest, FlatToolbarsTomaElNumeroDelPrincipio) {
    // Only a leading integer counts: "2 planas" gives 2, "-1" gives -1, and text, an empty value
    // or a number too big for an int give 0.
    for (auto [texto, esperado] : std::initializer_list<std::pair<const char*, int>>{
             {"2 planas", 2}, {"no", 0}, {"", 0}, {"99999999999999999999999", 0}, {"-1", -1}}) {
        // The INI is rewritten on each pass, so each value is read on its own.
        carpeta.Escribir("KX210mv.INI", std::string("[PC07|ZUZARA]\nFlatToolbars=") + texto + "\n");
        Preparar(Ajustes(carpeta.Ruta()));
        EXPECT_EQ(sesion.gFlatToolbars, esperado) << texto;
    }
}

}  // namespace
