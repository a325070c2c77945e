/*
 * Checks the SQL name helpers in three ways. A table of cases runs each helper on an input and
 * compares the result. A second test checks that StripOwner and stSTF write their result back into
 * the argument they are given. A third checks that two malformed inputs raise ErrorEjecucion with
 * CodigoError::ArgumentoInvalido.
 */
#include <gtest/gtest.h>

#include <functional>
#include <string>

#include "comun/ErrorRegistro.h"
#include "db/sql/NombresSQL.h"

using namespace holdara;

namespace {

struct Caso {
    const char* nombre;
    // Takes the string by value, so each case works on its own copy; the write-back into the
    // caller's string is checked in the next test.
    std::function<std::string(std::string)> operacion;
    std::string entrada;
    std::string esperado;
};

TEST(NombresSQL, AjustaLosNombres) {
    const auto owner = [](std::string s) { return StripOwner(s); };
    // stSTF's flag picks the side of the dot: with "dbo.T", true gives "T" and false gives "dbo";
    // with two dots, as in "base.dbo.T", false gives "dbo.T".
    const auto stfDespues = [](std::string s) { return stSTF(s, true); };
    const auto stfAntes = [](std::string s) { return stSTF(s, false); };
    const Caso casos[] = {
        {"brackets", AddBrackets, "Nombre Cliente", "[Nombre Cliente]"},
        {"bracketsSinBlanco", AddBrackets, "Cliente", "Cliente"},
        {"bracketsYaPuestos", AddBrackets, "[Nombre Cliente]", "[Nombre Cliente]"},
        {"stripBrackets", StripBrackets, "[Nombre Cliente]", "Nombre Cliente"},
        {"stripBracketsSin", StripBrackets, "Cliente", "Cliente"},
        {"stripBracketsSolo", StripBrackets, "[", ""},
        {"owner", owner, "dbo.MA_CUENTAS", "MA_CUENTAS"},
        {"ownerDosPuntos", owner, "base.dbo.T", "dbo.T"},
        {"ownerSinPunto", owner, "T", "T"},
        {"connect", StripConnect, "Clientes -> C:\\Datos\\Base.mdb", "Clientes"},
        {"connectSinFlecha", StripConnect, "Clientes", "Clientes"},
        {"connectSinBlanco", StripConnect, "a->b", ""},
        {"archivo", StripFileName, "C:\\Datos\\Base.mdb", "C:\\Datos"},
        {"archivoBarra", StripFileName, "/srv/datos/Base.db", "/srv/datos"},
        {"archivoMixto", StripFileName, "C:\\Datos/sub\\Base.db", "C:\\Datos/sub"},
        {"archivoSinCarpeta", StripFileName, "Base.mdb", ""},
        {"stfDespues", stfDespues, "dbo.T", "T"},
        {"stfDespuesSinPunto", stfDespues, "T", "T"},
        {"stfAntes", stfAntes, "dbo.T", "dbo"},
        {"stfDosPuntos", stfAntes, "base.dbo.T", "dbo.T"},
    };
    // The case name goes with a failure, so a wrong row can be told apart from the others.
    for (const auto& c : casos) EXPECT_EQ(c.operacion(c.entrada), c.esperado) << c.nombre;
}

TEST(NombresSQL, EscribenElArgumentoDeVuelta) {
    std::string nombre = "dbo.MA_CUENTAS";
    StripOwner(nombre);
    EXPECT_EQ(nombre, "MA_CUENTAS");
    nombre = "base.dbo.T";
    // With two dots and true, the result "dbo.T" is also written back into nombre.
    EXPECT_EQ(stSTF(nombre, true), "dbo.T");
    EXPECT_EQ(nombre, "dbo.T");
    nombre = "dbo.T";  // one dot: the argument stays
    stSTF(nombre, false);
    EXPECT_EQ(nombre, "dbo.T");
}

TEST(NombresSQL, ArgumentoInvalido) {
    std::string sinPunto = "T";
    // Neither input has a usable part: stSTF asking for the text before a dot in a text with no
    // dot, and StripConnect with nothing before the arrow.
    const std::function<void()> fallan[] = {[&] { stSTF(sinPunto, false); }, [] { StripConnect("->C:\\x.mdb"); }};
    for (const auto& f : fallan) {
        try {
            f();
            // Reached only when the call returned without throwing.
            ADD_FAILURE() << "no error";
        } catch (const ErrorEjecucion& e) {
            // Only ErrorEjecucion is caught, so an exception of any other type escapes and fails
            // the test.
            EXPECT_EQ(e.Registro.Numero, CodigoError::ArgumentoInvalido);
        }
    }
}

}  // namespace
