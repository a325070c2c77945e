// Several programs on one company at the same moment, as real processes held
// at a start line and let go together: two operators pressing "Aplicar" (the
// second waits for the first, the keys are one operator's whole choice), two
// programs writing the same new configuration key (neither fails, one row),
// and eight programs starting at once (no access log or AUX_ERR row lost).
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "apoyo/FormaDeConexion.h"
#include "apoyo/GrupoDemoPrueba.h"
#include "apoyo/ProgramaHijoPrueba.h"

using namespace holdara::pruebas;

namespace {

class OperadoresSimultaneos : public ::testing::TestWithParam<FormaDeConexion> {
protected:
    void SetUp() override {
        if (std::string falta = GetParam().Falta(); !falta.empty()) GTEST_SKIP() << falta;
        entorno = grupo.EntornoHijo(GetParam());
    }
    // Helper programs started on the group, each held at the start line.
    std::vector<std::unique_ptr<ProgramaHijoPrueba>> Iniciar(const std::vector<std::vector<std::string>>& operaciones,
                                                             const LineaDeSalida& linea) {
        std::vector<std::unique_ptr<ProgramaHijoPrueba>> hijos;
        for (size_t i = 0; i < operaciones.size(); ++i) {
            std::vector<std::string> args = operaciones[i];
            args.insert(args.begin() + 1, {grupo.Carpeta(), GetParam().Nombre});
            args.insert(args.end(), {"--esperar", linea.Archivo()});
            hijos.push_back(
                std::make_unique<ProgramaHijoPrueba>(args, grupo.Salida("hijo" + std::to_string(i)), Entorno()));
        }
        for (auto& h : hijos) EXPECT_TRUE(h->EsperarTexto("listo")) << h->Salida();
        return hijos;
    }
    size_t Filas(const std::string& tabla) { return std::stoul(grupo.Columna("SELECT COUNT(*) FROM " + tabla)[0]); }
    std::vector<std::string> Entorno() const { return {entorno}; }

    GrupoDemoPrueba grupo;
    std::string entorno;  // the company's connection string for the helper programs
};

TEST_P(OperadoresSimultaneos, DosAplicarALaVezDejanLaEleccionEnteraDeUno) {
    std::string estadoA, estadoB;
    grupo.Referencias(GetParam(), estadoA, estadoB);
    // Each key takes a while to write, so that the two operators' writes
    // would overlap, not follow one another.
    const std::string lento = "SELECT count(*) FROM (WITH RECURSIVE c(x) AS (SELECT 1 UNION ALL SELECT x + 1 FROM c "
                              "WHERE x < 200000) SELECT x FROM c); END;";
    grupo.Ejecutar(GetParam().Sqlite
                       ? "CREATE TRIGGER PRUEBA_LENTA BEFORE UPDATE ON TA_CONFIGURACION BEGIN " + lento +
                             "CREATE TRIGGER PRUEBA_LENTA_NUEVA BEFORE INSERT ON TA_CONFIGURACION BEGIN " + lento
                       : "CREATE FUNCTION prueba_lenta() RETURNS trigger LANGUAGE plpgsql AS "
                         "$$ BEGIN PERFORM pg_sleep(0.02); RETURN NEW; END $$; "
                         "CREATE TRIGGER prueba_lenta BEFORE INSERT OR UPDATE ON ta_configuracion "
                         "FOR EACH ROW EXECUTE FUNCTION prueba_lenta()");
    for (int ronda = 0; ronda < 4; ++ronda) {
        SCOPED_TRACE(ronda);
        // The later rounds on a company that has no group keys yet: both insert them.
        if (ronda >= 2) grupo.Ejecutar("DELETE FROM TA_CONFIGURACION WHERE substr(Clave, 1, 4) = 'GRP_'");
        LineaDeSalida linea(grupo.Carpeta() + "salida" + std::to_string(ronda));
        auto hijos = Iniciar({{"aplicar", "A"}, {"aplicar", "B"}}, linea);
        linea.Soltar();
        for (auto& h : hijos) {
            // The second waits for the first: no error, both finish.
            EXPECT_EQ(h->Esperar(), 0) << h->Salida();
            EXPECT_EQ(h->Mensajes(), std::vector<std::string>{"Aviso al Usuario|Proceso Finalizado"}) << h->Salida();
        }
        std::string estado = grupo.Claves();
        EXPECT_TRUE(estado == estadoA || estado == estadoB) << estado;
    }
}

TEST_P(OperadoresSimultaneos, DosProgramasGrabanLaMismaClaveNuevaSinFallarNiPerderla) {
    LineaDeSalida linea(grupo.Carpeta() + "salida");
    auto hijos = Iniciar({{"grabar", "GRP_Prueba", "uno"}, {"grabar", "GRP_Prueba", "dos"}}, linea);
    // Another program holds the write lock while both read the key (not there
    // yet): both then insert it, one after the other.
    ProgramaHijoPrueba bloqueo({"bloquear", grupo.Carpeta(), GetParam().Nombre, "DEMO_NORTE", "1", "inmediato"},
                               grupo.Salida("bloqueo"), Entorno());
    ASSERT_TRUE(bloqueo.EsperarTexto("bloqueada")) << bloqueo.Salida();
    linea.Soltar();
    for (auto& h : hijos) {
        EXPECT_EQ(h->Esperar(), 0) << h->Salida();
        EXPECT_NE(h->Salida().find("grabada"), std::string::npos) << h->Salida();
        EXPECT_TRUE(h->Mensajes().empty()) << h->Salida();
    }
    EXPECT_EQ(bloqueo.Esperar(), 0);
    auto valores = grupo.Columna("SELECT Valor FROM TA_CONFIGURACION WHERE Clave = 'GRP_PRUEBA'");
    ASSERT_EQ(valores.size(), 1u);
    EXPECT_TRUE(valores[0] == "uno" || valores[0] == "dos") << valores[0];
}

TEST_P(OperadoresSimultaneos, OchoArranquesALaVezNoPierdenFilasDelRegistro) {
    const size_t accesos = Filas("Control_Acceso"), errores = Filas("AUX_ERR");
    LineaDeSalida linea(grupo.Carpeta() + "salida");
    // Each starts (an access log row) and runs a script that fails (an AUX_ERR row).
    auto hijos = Iniciar(std::vector<std::vector<std::string>>(8, {"guion-fallido"}), linea);
    // They all find the database locked by another program for a moment.
    ProgramaHijoPrueba bloqueo({"bloquear", grupo.Carpeta(), GetParam().Nombre, "DEMO_NORTE", "1"},
                               grupo.Salida("bloqueo"), Entorno());
    ASSERT_TRUE(bloqueo.EsperarTexto("bloqueada")) << bloqueo.Salida();
    linea.Soltar();
    for (auto& h : hijos) {
        EXPECT_EQ(h->Esperar(), 0) << h->Salida();
        EXPECT_TRUE(h->Mensajes().empty()) << h->Salida();
    }
    EXPECT_EQ(Filas("Control_Acceso"), accesos + 8);
    EXPECT_EQ(Filas("AUX_ERR"), errores + 8);
    EXPECT_EQ(Filas("TA_MENU WHERE substr(Clave, 1, 1) = 'H'"), 0u);  // every failed script undone
}

INSTANTIATE_TEST_SUITE_P(Motores, OperadoresSimultaneos, ::testing::ValuesIn(FormasDeConexion()),
                         [](const auto& info) { return info.param.Nombre; });

}  // namespace
