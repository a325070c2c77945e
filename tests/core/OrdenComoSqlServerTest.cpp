// Text order and comparison on every backend against the embedded engine's
// HOLDARA_CI_AS (SQL Server's Spanish case-insensitive, accent-sensitive
// order): the same table of awkward texts sorted and compared pair by pair
// (<, =, >) on a column, on literals and on concatenations must give the
// native engine's answers everywhere.

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "apoyo/CarpetaPrueba.h"
#include "apoyo/FormaDeConexion.h"
#include "db/ado/Ado.h"
#include "db/ado/Connection.h"

using namespace holdara;
using holdara::pruebas::FormaDeConexion;

namespace {

// Case, accents, Ñ, trailing blanks, signs, digits, ligatures, the Windows-1252
// letters beyond Latin-1 and characters beyond it.
const std::vector<std::string> kTextos = {
    "Nube", "Ñu", "Penz", "Peña", "PEÑA ", "peña", "Pena", "nz", "ñ", "N", "o", "a", "A", "á", "à", "Á", "ä",
    "b", "ß", "ss", "Strasse", "Straße", "æ", "ae", "Æ", "œ", "oe", "Œ", "ÿ", "Ÿ", "y", "z", "þ", "Þ", "ð", "d",
    "0", "9", "10", " a", "-a", "a-b", "ab", "a b", "_a", "[a", "~", "ª", "º", "µ", "Ω", "ω", "漢", "ā", "Ā", "€",
    "×", "÷", "ç", "C", "č", "Š", "š", "s", "", "a ", "zz", "Ñandú", "ñandu"};

std::vector<std::string> Filas(Connection& cn, const std::string& sql) {
    std::vector<std::string> r;
    Recordset rs = cn.Execute(sql);
    for (const auto& fila : rs.GetRows()) {
        std::string t;
        for (size_t i = 0; i < fila.size(); ++i) {
            const Valor& v = fila[i];
            t += i ? "|" : "";
            if (auto n = std::get_if<int64_t>(&v)) t += std::to_string(*n);
            else if (auto s = std::get_if<std::string>(&v)) t += *s;
            else if (auto d = std::get_if<double>(&v)) t += std::to_string(static_cast<int64_t>(*d));
            else t += "NULL";
        }
        r.push_back(t);
    }
    return r;
}

std::string Literal(const std::string& t) {
    std::string r = "'";
    for (char c : t) r += c == '\'' ? std::string("''") : std::string(1, c);
    return r + "'";
}

struct Respuestas {
    std::vector<std::string> orden, pares, literales, minimoMaximo;
};

Respuestas Preguntar(const FormaDeConexion& forma, const pruebas::CarpetaPrueba& carpeta, const std::string& base) {
    pruebas::CrearBaseSqlite(carpeta.Ruta("datos/" + base + ".db"), "");
    OpcionesConexion o;
    o.CarpetaDatos = carpeta.Ruta("datos");
    Connection cn(o);
    cn.Open(forma.Cadena(carpeta.Ruta("datos"), base));
    if (!forma.Sqlite) cn.Execute("DROP TABLE IF EXISTS T");
    cn.Execute("CREATE TABLE T (id INT NOT NULL PRIMARY KEY, t NVARCHAR(20) NULL)");
    std::string lote;
    for (size_t i = 0; i < kTextos.size(); ++i)
        lote += "INSERT INTO T (id, t) VALUES (" + std::to_string(i) + ", N" + Literal(kTextos[i]) + ") ";
    cn.Execute(lote);
    Respuestas r;
    // Texts equal under the collation come out in any order: the id breaks the tie.
    r.orden = Filas(cn, "SELECT id FROM T ORDER BY t, id");
    r.pares = Filas(cn,
                    "SELECT a.id, b.id, CASE WHEN a.t < b.t THEN '<' WHEN a.t = b.t THEN '=' WHEN a.t > b.t THEN '>' "
                    "END, CASE WHEN a.t + 'x' <= b.t + 'x' THEN 1 ELSE 0 END, CASE WHEN a.t BETWEEN b.t AND b.t THEN 1 "
                    "ELSE 0 END FROM T a CROSS JOIN T b ORDER BY a.id, b.id");
    // Literals against literals, with no column anywhere.
    for (size_t i = 0; i < kTextos.size(); i += 7) {
        std::string sql = "SELECT ";
        for (size_t j = 0; j < kTextos.size(); ++j)
            sql += (j ? ", " : "") + std::string("CASE WHEN ") + Literal(kTextos[i]) + " < " + Literal(kTextos[j]) +
                   " THEN '<' WHEN " + Literal(kTextos[i]) + " = " + Literal(kTextos[j]) + " THEN '=' ELSE '>' END";
        for (auto& f : Filas(cn, sql)) r.literales.push_back(f);
    }
    r.minimoMaximo = Filas(cn, "SELECT MIN(t), MAX(t) FROM T WHERE t <> ''");
    cn.Close();
    return r;
}

class OrdenComoSqlServer : public ::testing::TestWithParam<FormaDeConexion> {
protected:
    void SetUp() override {
        if (std::string falta = GetParam().Falta(); !falta.empty()) GTEST_SKIP() << falta;
        std::filesystem::create_directory(carpeta.Ruta("datos"));
    }
    pruebas::CarpetaPrueba carpeta;
};

TEST_P(OrdenComoSqlServer, OrdenaYComparaComoElMotorIncrustado) {
    const Respuestas oraculo = Preguntar(pruebas::FormasDeConexion().front(), carpeta, "oraculo");
    // SQL Server's own answers for a few of them, so the oracle is checked too.
    auto posicion = [&](const std::string& t) {
        for (size_t i = 0; i < kTextos.size(); ++i)
            if (kTextos[i] == t) {
                for (size_t k = 0; k < oraculo.orden.size(); ++k)
                    if (oraculo.orden[k] == std::to_string(i)) return k;
            }
        return size_t{0};
    };
    EXPECT_LT(posicion("Nube"), posicion("Ñu"));
    EXPECT_LT(posicion("Ñu"), posicion("Penz"));
    EXPECT_LT(posicion("Penz"), posicion("Peña"));
    EXPECT_LT(posicion("nz"), posicion("Ñu"));
    EXPECT_LT(posicion("a"), posicion("b"));
    EXPECT_LT(posicion("9"), posicion("a"));

    const Respuestas r = Preguntar(GetParam(), carpeta, "fila");
    EXPECT_EQ(r.orden, oraculo.orden);
    ASSERT_EQ(r.pares.size(), oraculo.pares.size());
    for (size_t i = 0; i < r.pares.size(); ++i) EXPECT_EQ(r.pares[i], oraculo.pares[i]);
    EXPECT_EQ(r.literales, oraculo.literales);
    EXPECT_EQ(r.minimoMaximo, oraculo.minimoMaximo);
}

INSTANTIATE_TEST_SUITE_P(Backends, OrdenComoSqlServer, ::testing::ValuesIn(pruebas::FormasDeConexion()),
                         [](const auto& info) { return info.param.Nombre; });

}  // namespace
