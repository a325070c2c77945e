// A result column computed by an expression has the type SQL Server gives it
// (its documented rules for functions, CASE, COALESCE and CAST), on every
// backend with one body, by every way a result is read: Connection.Execute,
// Recordset.Open and a view over the expressions. A date is a date
// (adDBTimeStamp, a FechaHora value), not the text an engine stores it as.

#include <gtest/gtest.h>

#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "apoyo/CarpetaPrueba.h"
#include "apoyo/FormaDeConexion.h"
#include "db/ado/Ado.h"
#include "db/ado/Connection.h"

using namespace holdara;
using holdara::pruebas::FormaDeConexion;

namespace {

constexpr const char* kBase = "tipos";

class TiposDeExpresiones : public ::testing::TestWithParam<FormaDeConexion> {
protected:
    void SetUp() override {
        if (std::string falta = GetParam().Falta(); !falta.empty()) GTEST_SKIP() << falta;
        std::filesystem::create_directory(carpeta.Ruta("datos"));
        pruebas::CrearBaseSqlite(carpeta.Ruta("datos/") + kBase + ".db",
                                 "CREATE TABLE F (id INT NOT NULL PRIMARY KEY, d DATETIME NULL);"
                                 "INSERT INTO F (id, d) VALUES (1, '2024-12-01'), (2, '2024-12-15 08:00:00')");
        OpcionesConexion o;
        o.CarpetaDatos = carpeta.Ruta("datos");
        cn = std::make_unique<Connection>(o);
        cn->Open(GetParam().Cadena(carpeta.Ruta("datos"), kBase));
    }

    pruebas::CarpetaPrueba carpeta;
    std::unique_ptr<Connection> cn;
};

// Each column: its ADO type and its value as a date.
void ComprobarFechas(Recordset& rs, const std::vector<FechaHora>& esperadas) {
    ASSERT_EQ(rs.State(), adStateOpen);
    ASSERT_FALSE(rs.Eof());
    ASSERT_EQ(rs.Fields().Count(), static_cast<long>(esperadas.size()));
    for (long i = 0; i < rs.Fields().Count(); ++i) {
        SCOPED_TRACE(rs.Fields().Item(i).Name());
        EXPECT_EQ(rs.Fields().Item(i).Type(), adDBTimeStamp);
        Valor v = rs.Fields().Item(i).Value();
        const FechaHora* f = std::get_if<FechaHora>(&v);
        ASSERT_NE(f, nullptr) << ValorATexto(v);
        const FechaHora& e = esperadas[static_cast<size_t>(i)];
        EXPECT_EQ(std::tie(f->Anio, f->Mes, f->Dia, f->Hora, f->Minuto, f->Segundo),
                  std::tie(e.Anio, e.Mes, e.Dia, e.Hora, e.Minuto, e.Segundo));
    }
}

const std::string kFechas =
    "SELECT MAX(d) AS a, MIN(d) AS b, DATEADD(day, 1, MIN(d)) AS c, ISNULL(MAX(d), '20000101') AS e, "
    "COALESCE(MIN(d), MAX(d)) AS f, CASE WHEN COUNT(*) > 0 THEN MIN(d) END AS g, (SELECT MAX(d) FROM F) AS h, "
    "CAST('20241231' AS DATETIME) AS i FROM F";
const std::vector<FechaHora> kEsperadas = {
    {2024, 12, 15, 8, 0, 0}, {2024, 12, 1, 0, 0, 0}, {2024, 12, 2, 0, 0, 0}, {2024, 12, 15, 8, 0, 0},
    {2024, 12, 1, 0, 0, 0},  {2024, 12, 1, 0, 0, 0}, {2024, 12, 15, 8, 0, 0}, {2024, 12, 31, 0, 0, 0}};

TEST_P(TiposDeExpresiones, LasFechasCalculadasSonFechasPorCualquierCamino) {
    {
        SCOPED_TRACE("Execute");
        Recordset rs = cn->Execute(kFechas);
        ComprobarFechas(rs, kEsperadas);
    }
    {
        SCOPED_TRACE("Recordset.Open");
        Recordset rs;
        rs.Open(kFechas, *cn, adOpenForwardOnly, adLockReadOnly);
        ComprobarFechas(rs, kEsperadas);
    }
    {
        SCOPED_TRACE("vista");
        cn->Execute("CREATE VIEW VF AS " + kFechas);
        Recordset rs = cn->Execute("SELECT a, b, c, e, f, g, h, i FROM VF");
        ComprobarFechas(rs, kEsperadas);
        rs = cn->Execute("SELECT * FROM VF");
        ComprobarFechas(rs, kEsperadas);
        cn->Execute("DROP VIEW VF");
    }
}

INSTANTIATE_TEST_SUITE_P(Motores, TiposDeExpresiones, ::testing::ValuesIn(pruebas::FormasDeConexion()),
                         [](const auto& info) { return info.param.Nombre; });

}  // namespace
