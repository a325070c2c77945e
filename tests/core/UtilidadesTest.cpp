/*
 * Checks the shared helpers. TextoANumero reads a leading number into ten-thousandths, rounding
 * exactly and raising an overflow error outside the currency range. The text functions count
 * characters, not bytes, and keep malformed bytes. OcultarClaves masks password values.
 * MostrarError and DialogoArchivos go through the scripted InterfazGuionada and can serve as a
 * Procedimiento dialog. InfoSistema resolves the temporary folder from the environment variables
 * in a fixed order of priority.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "apoyo/CarpetaPrueba.h"
#include "comun/Procedimiento.h"
#include "ui/InterfazGuionada.h"
#include "util/DialogoArchivos.h"
#include "util/InfoSistema.h"
#include "util/Utilidades.h"

using namespace holdara;
using namespace std::string_view_literals;

namespace {

// --- numbers read from text ---

struct CasoNumero {
    const char* nombre;
    const char* texto;
    // Expected value in ten-thousandths, e.g. "12.5kg" reads 12.5 and gives 125000.
    int64_t diezmilesimos;
};

class TextoANumeroCasos : public ::testing::TestWithParam<CasoNumero> {};

TEST_P(TextoANumeroCasos, LeeElNumeroDelPrincipio) {
    // Reads only the prefix after leading blanks and tabs. A comma or a blank ends the number, so
    // "1,5" gives 1 and "15 00" gives 15.
    EXPECT_EQ(Utilidades::TextoANumero(GetParam().texto).Diezmilesimos(), GetParam().diezmilesimos);
}

// Half to even past the fourth decimal: 0.5 rounds to 0 and 1.5 to 2, in ten-thousandths. "0.1"
// gives exactly 1000, so no binary floating point is involved.
INSTANTIATE_TEST_SUITE_P(
    Reglas, TextoANumeroCasos,
    ::testing::Values(CasoNumero{"vacio", "", 0}, CasoNumero{"soloTexto", "abc", 0},
                      CasoNumero{"entero", "1433", 14330000}, CasoNumero{"blancosDelante", "  \t12", 120000},
                      CasoNumero{"textoDetras", "12.5kg", 125000}, CasoNumero{"negativo", "-3.25", -32500},
                      CasoNumero{"signoMas", "+7", 70000}, CasoNumero{"soloDecimales", ".5", 5000},
                      CasoNumero{"comaNoEsDecimal", "1,5", 10000}, CasoNumero{"soloSigno", "-", 0},
                      CasoNumero{"soloPunto", ".", 0}, CasoNumero{"blancoCorta", "15 00", 150000},
                      CasoNumero{"cuatroDecimalesExactos", "0.0001", 1},
                      // The fifth decimal and beyond round half to even, exactly.
                      CasoNumero{"mitadHaciaPar", "0.00005", 0}, CasoNumero{"mitadHaciaParImpar", "0.00015", 2},
                      CasoNumero{"masDeMitad", "0.000051", 1}, CasoNumero{"negativoRedondea", "-0.00015", -2},
                      CasoNumero{"decimalQueEnBinarioNoEsExacto", "0.1", 1000},
                      CasoNumero{"ceros", "000000000000000000000000000042", 420000},
                      CasoNumero{"maximo", "922337203685477.5807", INT64_MAX},
                      CasoNumero{"minimo", "-922337203685477.5808", INT64_MIN}),
    [](const auto& info) { return std::string(info.param.nombre); });

TEST(TextoANumero, FueraDelRangoDeMonedaEsDesbordamiento) {
    // The last text is in range before rounding, but its fifth decimal rounds 5807.5 up to the
    // even 5808, which is one past INT64_MAX.
    for (const char* t : {"922337203685477.5808", "-922337203685477.5809", "99999999999999999999999",
                          "922337203685477.58075"}) {
        try {
            Utilidades::TextoANumero(t);
            ADD_FAILURE() << t;
        } catch (const ErrorEjecucion& e) {
            EXPECT_EQ(e.Registro.Numero, CodigoError::Desbordamiento) << t;
        }
    }
}

TEST(TextoAEntero, RedondeaMitadAPar) {
    // Whole-number rounding is also half to even (2.5 gives 2, 3.5 gives 4), negatives round away
    // at .6, and text with no number gives 0.
    EXPECT_EQ(Utilidades::TextoAEntero("2.5"), 2);
    EXPECT_EQ(Utilidades::TextoAEntero("3.5"), 4);
    EXPECT_EQ(Utilidades::TextoAEntero("-2.6"), -3);
    EXPECT_EQ(Utilidades::TextoAEntero("columna"), 0);
}

// --- text rules ---

TEST(Utilidades, AjustarLargoCuentaCaracteresNoBytes) {
    // ñ is two bytes but counts as one character, so 3 keeps "año". A length of zero or below
    // gives an empty string.
    EXPECT_EQ(Utilidades::AjustarLargo("añoñoño", 3), "año");
    EXPECT_EQ(Utilidades::AjustarLargo("abc", 10), "abc");
    EXPECT_EQ(Utilidades::AjustarLargo("abc", 0), "");
    EXPECT_EQ(Utilidades::AjustarLargo("abc", -4), "");
}

TEST(Utilidades, ContarPalabras) {
    EXPECT_EQ(Utilidades::ContarPalabras(""), 0);
    EXPECT_EQ(Utilidades::ContarPalabras("   "), 0);
    EXPECT_EQ(Utilidades::ContarPalabras("MA_CUENTAS"), 1);
    // Blanks, tabs, CR and LF separate words, and runs of them count once. "_" stays inside a
    // word.
    EXPECT_EQ(Utilidades::ContarPalabras("  select *\r\n\tfrom  t "), 4);
}

TEST(Utilidades, QuitarCaracteres) {
    EXPECT_EQ(Utilidades::QuitarCaracteres(" x=y ", U"="), " xy ");
    EXPECT_EQ(Utilidades::QuitarCaracteres("a|b||c", U"|"), "abc");
    // A byte 0 and ÿ (byte 255 of a Windows-1252 file), as the lookup file reader removes them.
    EXPECT_EQ(Utilidades::QuitarCaracteres("a\0bÿc"sv, U"\0\u00FF"sv), "abc");
    // Malformed bytes are kept, not dropped or altered.
    EXPECT_EQ(Utilidades::QuitarCaracteres("a\xFF|b", U"|"), "a\xFF" "b");
}

TEST(Utilidades, ReemplazarDistingueMayusculas) {
    EXPECT_EQ(Utilidades::Reemplazar("a|b|c|", "|", ","), "a,b,c,");
    EXPECT_EQ(Utilidades::Reemplazar("Abc abc", "abc", "x"), "Abc x");
    // Matches are case-sensitive and taken left to right without overlap. "aaa" matches "aa" once
    // and keeps the last "a", giving "aa". An empty search text leaves the input as it is.
    EXPECT_EQ(Utilidades::Reemplazar("aaa", "aa", "a"), "aa");
    EXPECT_EQ(Utilidades::Reemplazar("abc", "", "x"), "abc");
}

TEST(Utilidades, ReemplazarTextoCambiaElNombreEntero) {
    const auto r = [](const char* t) { return Utilidades::ReemplazarTexto(t, "V_MA_ARTICULOS", "VT_MA_ARTICULOS"); };
    // The table name matches in any case, and commas or brackets around it still count as a
    // boundary.
    EXPECT_EQ(r("select * from v_ma_articulos a where x=1"), "select * from VT_MA_ARTICULOS a where x=1");
    EXPECT_EQ(r("SELECT * FROM V_MA_ARTICULOS,V_MA_ARTICULOS"), "SELECT * FROM VT_MA_ARTICULOS,VT_MA_ARTICULOS");
    EXPECT_EQ(r("from dbo.[V_MA_ARTICULOS]"), "from dbo.[VT_MA_ARTICULOS]");
    // Inside a longer name it is another table.
    EXPECT_EQ(r("from @Admin_V_MA_ARTICULOS"), "from @Admin_V_MA_ARTICULOS");
    EXPECT_EQ(r("from V_MA_ARTICULOS2 join P_V_MA_ARTICULOS"), "from V_MA_ARTICULOS2 join P_V_MA_ARTICULOS");
}

TEST(Utilidades, MayusculasDeWindows1252SinCambiarLargo) {
    // Windows-1252 lowercase letters, including ÿ š œ ž, map to their capitals. ÷ and ß have none
    // and stay.
    EXPECT_EQ(Utilidades::Mayusculas("pc07|zuñiga ÿšœž"), "PC07|ZUÑIGA ŸŠŒŽ");
    EXPECT_EQ(Utilidades::Mayusculas("÷ß"), "÷ß");
    const std::string raro = "a\xC3" "b\xFF";
    EXPECT_EQ(Utilidades::Mayusculas(raro), "A\xC3" "B\xFF");
    EXPECT_TRUE(Utilidades::IgualesSinMayusculas("KX210mv.INI", "kx210MV.ini"));
    EXPECT_FALSE(Utilidades::IgualesSinMayusculas("a", "ab"));
    // The result is a byte offset into the first text: "@SERVER" begins at 3.
    EXPECT_EQ(Utilidades::BuscarSinMayusculas("x; @SERVER=s", "@Server"), 3u);
}

TEST(Utilidades, RecortarSoloQuitaEspacios) {
    EXPECT_EQ(Utilidades::Recortar("  a b  "), "a b");
    // Only the space character is trimmed; tabs stay.
    EXPECT_EQ(Utilidades::Recortar("\ta\t"), "\ta\t");
    EXPECT_EQ(Utilidades::Recortar("   "), "");
}

TEST(Utilidades, NormalizarRuta) {
    EXPECT_EQ(Utilidades::NormalizarRuta("/opt/holdara"), "/opt/holdara/");
    EXPECT_EQ(Utilidades::NormalizarRuta("/opt/holdara/"), "/opt/holdara/");
    // Only a trailing backslash becomes '/'; inner backslashes stay. RutaLocal converts every one
    // of them.
    EXPECT_EQ(Utilidades::NormalizarRuta("C:\\Suite\\"), "C:\\Suite/");
    EXPECT_EQ(Utilidades::NormalizarRuta(""), "");
    EXPECT_EQ(Utilidades::RutaLocal("Styles\\Vista.cjstyles"), "Styles/Vista.cjstyles");
}

TEST(Utilidades, NuloATextoYFormatearValor) {
    EXPECT_EQ(Utilidades::NuloATexto(Nulo{}), "");
    EXPECT_EQ(Utilidades::NuloATexto(Vacio{}), "");
    EXPECT_EQ(Utilidades::NuloATexto(int64_t{42}), "42");
    EXPECT_EQ(Utilidades::FormatearValor(std::string("ARTICULO-CON-CODIGO-MUY-LARGO-123"), 25),
              "ARTICULO-CON-CODIGO-MUY-L");
    // Moneda prints without trailing zeros; 125000 ten-thousandths is "12.5".
    EXPECT_EQ(Utilidades::FormatearValor(Moneda::DesdeDiezmilesimos(125000)), "12.5");
    EXPECT_EQ(Utilidades::FormatearValor(Nulo{}, 25), "");
}

TEST(Utilidades, OcultarClaves) {
    EXPECT_EQ(Utilidades::OcultarClaves("Provider=X;User Id=u;Password=secreto;"), "Provider=X;User Id=u;Password=****;");
    // The value runs to the next ';' or the end of the text. Blanks before the value are kept, but
    // the blank before ';' goes with the value, as does the "=" inside "a=b".
    EXPECT_EQ(Utilidades::OcultarClaves("UID=u; PWD = a=b ; x"), "UID=u; PWD = ****; x");
    EXPECT_EQ(Utilidades::OcultarClaves("@Password= p"), "@Password= ****");
    // The first key masks everything up to ';', so the "Password=" that follows is part of its
    // value.
    EXPECT_EQ(Utilidades::OcultarClaves("Pwd=Password=x;y"), "Pwd=****;y");
    // Words that merely contain the key, and keys with nothing after them, stay.
    EXPECT_EQ(Utilidades::OcultarClaves("UserPassWord vacio; Pwd=;"), "UserPassWord vacio; Pwd=;");
}

// --- the library's own dialog ---

TEST(MostrarError, MuestraNumeroTextoYDevuelveLaRespuesta) {
    InterfazGuionada ui;
    // A key file path that does not exist; the dialog tests do not depend on it.
    Utilidades util(ui, "/nonexistent/holdara.key");
    ui.RespuestasMsgBox = {4, 5};
    ErrorRegistro e{3704, "  La operacion no esta permitida  ", "ADODB.Recordset"};
    // With no style given, the box gets 18. The text is "Error n", CR LF, and the trimmed
    // description, and the title is the source alone.
    EXPECT_EQ(util.MostrarError(e), 4);
    EXPECT_EQ(util.MostrarError(e, 0, "cmdAplicar_Click"), 5);
    auto m = ui.Mensajes();
    ASSERT_EQ(m.size(), 2u);
    EXPECT_EQ(m[0].Texto, "Error 3704\r\nLa operacion no esta permitida");
    EXPECT_EQ(m[0].Estilo, 18);
    EXPECT_EQ(m[0].Titulo, "ADODB.Recordset");
    EXPECT_EQ(m[1].Estilo, 0);
    EXPECT_EQ(m[1].Titulo, "ADODB.Recordset - cmdAplicar_Click");
}

TEST(MostrarError, ComoDialogoDeUnProcedimiento) {
    InterfazGuionada ui;
    Utilidades util(ui, "/nonexistent/holdara.key");
    ui.RespuestasMsgBox = {4, 5};
    int intentos = 0;
    std::string hechos;
    // Answers 4 then 5. The first failure is retried, the second is ignored, so step 1 never adds
    // "1" and the third attempt never happens.
    Procedimiento(Politica::ReintentarIgnorar, DialogoMostrarError(util))
        .Paso([&] { if (++intentos < 3) throw ErrorEjecucion(57, "E/S", ""); hechos += "1"; })
        .Paso([&] { hechos += "2"; })
        .Ejecutar();
    EXPECT_EQ(hechos, "2");  // retried once, then ignored
    EXPECT_EQ(ui.Mensajes().size(), 2u);
    EXPECT_EQ(ui.Mensajes()[0].Titulo, "holdara");  // no source: the program's title
}

// --- open-file dialog ---

TEST(DialogoArchivos, ElegidoYCancelado) {
    InterfazGuionada ui;
    DialogoArchivos d(ui);
    d.FiltroDialogo("Base de datos|*.mdb");
    d.TituloDialogo("Buscar base");
    // A std::nullopt answer stands for Cancel, which sets Cancelado and clears ArchivoElegido.
    ui.RespuestasAbrir = {std::string("/datos/a.mdb"), std::nullopt};
    d.MostrarAbrir();
    EXPECT_FALSE(d.Cancelado());
    EXPECT_EQ(d.ArchivoElegido(), "/datos/a.mdb");
    d.MostrarAbrir();
    EXPECT_TRUE(d.Cancelado());
    EXPECT_EQ(d.ArchivoElegido(), "");
    ASSERT_EQ(ui.Historial.size(), 2u);
    EXPECT_EQ(ui.Historial[0].Texto, "Base de datos|*.mdb");
    EXPECT_EQ(ui.Historial[0].Titulo, "Buscar base");
}

// --- machine and environment ---

TEST(InfoSistema, CarpetaTemporalSigueLasVariables) {
    pruebas::VariableTemporal a("temp", nullptr), b("TEMP", nullptr), c("tmp", nullptr), d("TMP", nullptr),
        e("TMPDIR", nullptr);
    // With all five variables unset the result is "/tmp/", with a final '/'.
    EXPECT_EQ(InfoSistema::CarpetaTemporal(), "/tmp/");
    {
        pruebas::VariableTemporal x("TMPDIR", "/var/tmp");
        EXPECT_EQ(InfoSistema::CarpetaTemporal(), "/var/tmp/");
        pruebas::VariableTemporal y("TMP", " /srv/t ");  // Windows names match in any case
        // TMP overrides TMPDIR, and its blanks are trimmed. temp below overrides TMP, so temp
        // comes first.
        EXPECT_EQ(InfoSistema::CarpetaTemporal(), "/srv/t/");
        pruebas::VariableTemporal z("temp", "/primero");
        EXPECT_EQ(InfoSistema::CarpetaTemporal(), "/primero/");
    }
}

TEST(InfoSistema, EquipoUsuarioYCarpetaDelEjecutable) {
    EXPECT_FALSE(InfoSistema::NombreEquipo().empty());
    EXPECT_FALSE(InfoSistema::UsuarioWindows().empty());
    std::string carpeta = InfoSistema::CarpetaEjecutable();
    ASSERT_FALSE(carpeta.empty());
    EXPECT_EQ(carpeta.back(), '/');
    // The folder must hold this test's own binary, so it is the executable's folder, not the
    // working directory.
    EXPECT_TRUE(std::filesystem::exists(carpeta + "UtilidadesTest"));
}

}  // namespace
