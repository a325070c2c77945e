// "Aplicar" writes the eight GRP_ keys as one change: the program killed at any
// moment, an operator who gives up after a failed key, or a connection lost in
// the middle leave the previous choice whole; the error dialog keeps its
// meaning (4 writes the key again, 5 leaves it and goes on).
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <memory>
#include <random>
#include <thread>
#include <vector>

#include "apoyo/FormaDeConexion.h"
#include "apoyo/GrupoDemoPrueba.h"
#include "apoyo/ProgramaHijoPrueba.h"
#include "apoyo/SesionPrueba.h"
#include "db/DB_Dll.h"
#include "db/ado/Ado.h"
#include "db/ado/Connection.h"
#include "settings/ModeloHoldara.h"
#include "startup/Aplicacion.h"
#include "startup/InicioSistema.h"
#include "startup/ModGlobal.h"

using namespace holdara;
using namespace holdara::pruebas;

namespace {

// GRP_TIPOS cannot take B's value while PRUEBA_FALLO.activo is 1: in an
// SQLite file, and on a server.
std::string FalloTipos(const FormaDeConexion& forma) {
    if (forma.Sqlite)
        return "CREATE TABLE PRUEBA_FALLO (activo INT); INSERT INTO PRUEBA_FALLO VALUES (1);"
               "CREATE TRIGGER PRUEBA_FALLO_TIPOS BEFORE UPDATE ON TA_CONFIGURACION "
               "WHEN NEW.Clave = 'GRP_TIPOS' AND NEW.Valor = '010' AND (SELECT activo FROM PRUEBA_FALLO) = 1 "
               "BEGIN SELECT RAISE(ABORT, 'falla de prueba'); END;";
    return "CREATE TABLE prueba_fallo (activo INT); INSERT INTO prueba_fallo VALUES (1);"
           "CREATE FUNCTION prueba_fallo_tipos() RETURNS trigger LANGUAGE plpgsql AS $$ BEGIN "
           "IF NEW.clave = 'GRP_TIPOS' AND NEW.valor = '010' AND (SELECT activo FROM prueba_fallo) = 1 THEN "
           "RAISE EXCEPTION 'falla de prueba'; END IF; RETURN NEW; END $$;"
           "CREATE TRIGGER prueba_fallo_tipos BEFORE UPDATE ON ta_configuracion "
           "FOR EACH ROW EXECUTE FUNCTION prueba_fallo_tipos();";
}

// Choice B with A's value of one key.
std::string ConClaveDe(const std::string& b, const std::string& a, const std::string& clave) {
    auto linea = [&](const std::string& estado) {
        size_t p = estado.find(clave + "=");
        return estado.substr(p, estado.find('\n', p) - p);
    };
    std::string r = b;
    r.replace(r.find(linea(b)), linea(b).size(), linea(a));
    return r;
}

class AplicarTodoONada : public ::testing::TestWithParam<FormaDeConexion> {
protected:
    void SetUp() override {
        if (std::string falta = GetParam().Falta(); !falta.empty()) GTEST_SKIP() << falta;
    }
    // The keys each choice leaves, taken from the program itself.
    void Referencias(GrupoDemoPrueba& grupo) {
        grupo.Referencias(GetParam(), estadoA, estadoB);
        ASSERT_EQ(std::count(estadoA.begin(), estadoA.end(), '\n'), 8);
        ASSERT_EQ(std::count(estadoB.begin(), estadoB.end(), '\n'), 8);
    }
    std::string estadoA, estadoB;
};

// On a server, every write to the configuration table leaves the id of its
// transaction in a sequence, which no rollback takes back: after a kill, the
// server tells whether that transaction was rolled back (the kill came inside
// it, after it had written) or committed.
constexpr const char* kMarcaTransaccion =
    "CREATE SEQUENCE prueba_ultima_xid;"
    "CREATE FUNCTION prueba_marca_xid() RETURNS trigger LANGUAGE plpgsql AS $$ BEGIN "
    "PERFORM setval('prueba_ultima_xid', txid_current()); RETURN NULL; END $$;"
    "CREATE TRIGGER prueba_marca_xid AFTER INSERT OR UPDATE OR DELETE ON ta_configuracion "
    "FOR EACH STATEMENT EXECUTE FUNCTION prueba_marca_xid();";

// Rounds of the kill test: HOLDARA_RONDAS_MUERTE, 10 when not set.
int RondasDeMuerte() {
    const char* variable = std::getenv("HOLDARA_RONDAS_MUERTE");
    if (!variable || !*variable) return 10;
    char* fin = nullptr;
    const long n = std::strtol(variable, &fin, 10);
    return *fin == '\0' && n > 0 && n <= 100000 ? static_cast<int>(n) : -1;
}

TEST_P(AplicarTodoONada, MuertoEnCualquierMomentoDejaUnaEleccionEntera) {
    GrupoDemoPrueba grupo;
    Referencias(grupo);
    const bool archivo = GetParam().Sqlite;
    if (!archivo) grupo.Ejecutar(kMarcaTransaccion);
    // Whether the kill came inside a transaction that had written: a hot
    // journal left beside the file, or the server's verdict on the last
    // writing transaction (once the server has seen the client go).
    auto dentroDeTransaccion = [&]() -> bool {
        if (archivo) {
            struct stat st;
            return ::stat((grupo.Archivo() + "-journal").c_str(), &st) == 0 && st.st_size > 0;
        }
        const std::string xid = grupo.Columna("SELECT last_value FROM prueba_ultima_xid").at(0);
        if (xid == "1") return false;  // nothing written in this round
        for (int i = 0; i < 1000; ++i) {
            const std::string estado = grupo.Columna("SELECT txid_status(" + xid + ")").at(0);
            if (estado != "in progress") return estado == "aborted";
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
        }
        ADD_FAILURE() << "the server kept the killed program's transaction " << xid;
        return false;
    };
    // Every key differs between the two choices, so any mix shows.
    for (size_t p = 0, q = 0; p < estadoA.size();) {
        size_t fa = estadoA.find('\n', p), fb = estadoB.find('\n', q);
        EXPECT_NE(estadoA.substr(p, fa - p), estadoB.substr(q, fb - q));
        p = fa + 1;
        q = fb + 1;
    }

    const int rondas = RondasDeMuerte();
    ASSERT_GT(rondas, 0) << "HOLDARA_RONDAS_MUERTE must be a whole number of rounds";
    const std::vector<std::string> entorno =
        archivo ? std::vector<std::string>{} : std::vector<std::string>{grupo.EntornoHijo(GetParam())};
    // The kills fall within the first few applies: how long two take on this
    // backend, measured on a program of its own.
    long ventana = 40000;  // microseconds after the start
    {
        ProgramaHijoPrueba hijo({"aplicar-bucle", grupo.Carpeta(), GetParam().Nombre}, grupo.Salida("medida"), entorno);
        ASSERT_TRUE(hijo.EsperarTexto("listo")) << hijo.Salida();
        const auto inicio = std::chrono::steady_clock::now();
        ASSERT_TRUE(hijo.EsperarTexto("aplicada 1")) << hijo.Salida();
        const auto dos = std::chrono::duration_cast<std::chrono::microseconds>(std::chrono::steady_clock::now() - inicio);
        ventana = std::max<long>(ventana, static_cast<long>(dos.count()) * 3 / 2);
        hijo.Matar();
        grupo.Claves();  // a hot journal rolled back
    }
    const unsigned semilla = std::random_device{}();
    std::mt19937 azar(semilla);
    std::uniform_int_distribution<long> espera(0, ventana);
    int aEnCurso = 0, vistasA = 0, vistasB = 0;
    long aplicadas = 0;
    for (int r = 0; r < rondas; ++r) {
        if (!archivo) grupo.Ejecutar("SELECT setval('prueba_ultima_xid', 1)");
        ProgramaHijoPrueba hijo({"aplicar-bucle", grupo.Carpeta(), GetParam().Nombre}, grupo.Salida("bucle"), entorno);
        ASSERT_TRUE(hijo.EsperarTexto("listo")) << hijo.Salida();
        std::this_thread::sleep_for(std::chrono::microseconds(espera(azar)));
        hijo.Matar();
        if (dentroDeTransaccion()) ++aEnCurso;
        std::string salida = hijo.Salida();
        for (size_t p = 0; (p = salida.find("aplicada ", p)) != std::string::npos; ++p) ++aplicadas;
        std::string estado = grupo.Claves();
        ASSERT_TRUE(estado == estadoA || estado == estadoB)
            << "round " << r << ", seed " << semilla << ":\n" << estado << salida;
        (estado == estadoA ? vistasA : vistasB)++;
    }
    std::cout << "[ kill test ] " << GetParam().Nombre << ": " << rondas << " kills within " << ventana / 1000
              << " ms (seed " << semilla << "), "
              << aEnCurso << " inside a transaction, " << aplicadas << " applies completed; choice A " << vistasA
              << " times, B " << vistasB << " times" << std::endl;
    RecordProperty("muertes", rondas);
    RecordProperty("dentroDeTransaccion", aEnCurso);
    // The test is worth its name only if kills land inside the transaction.
    EXPECT_GT(aEnCurso, 0);
}

TEST_P(AplicarTodoONada, UnaClaveQueFallaSigueLaRespuestaDelDialogo) {
    struct Caso {
        const char* nombre;
        int respuesta;
        bool arreglar;       // the operator removes the cause before answering
        char resultado;      // 'A' previous choice whole, 'B' new one whole, 'M' new one but GRP_Tipos
        bool finalizado;
    };
    const Caso casos[] = {
        {"Abortar deja la eleccion anterior", 3, false, 'A', false},
        {"Cancelar tambien", 2, false, 'A', false},
        {"Reintentar tras arreglar graba todo", 4, true, 'B', true},
        {"Ignorar deja esa clave y sigue", 5, false, 'M', true},
    };
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.nombre);
        GrupoDemoPrueba grupo;
        Referencias(grupo);
        ProgramaEnGrupo p(grupo, GetParam());
        ASSERT_TRUE(p.Aplicar('A'));
        grupo.Ejecutar(FalloTipos(GetParam()));
        p.ui.RespuestasMsgBox = {c.respuesta};
        p.ui.AlMostrarMensaje = [&](const InterfazGuionada::Mostrado& m) {
            if (c.arreglar && m.Texto.find("falla de prueba") != std::string::npos)
                p.global.DB().gCnn().Execute("UPDATE PRUEBA_FALLO SET activo = 0");
        };
        EXPECT_EQ(p.Aplicar('B'), c.finalizado);
        EXPECT_EQ(p.Mostrados("No se pudo grabar la clave GRP_Tipos en la configuración: falla de prueba"), 1);
        EXPECT_EQ(p.Mostrados("Proceso Finalizado"), c.finalizado ? 2 : 1);
        std::string esperado = c.resultado == 'A' ? estadoA : c.resultado == 'B' ? estadoB
                                                                                  : ConClaveDe(estadoB, estadoA, "GRP_TIPOS");
        EXPECT_EQ(grupo.Claves(), esperado);
        // Nothing is left pending on the connection.
        EXPECT_EQ(p.global.DB().gCnn().NivelTransaccion(), 0);
    }
}

TEST_P(AplicarTodoONada, LaConexionPerdidaEnMedioNoDejaMedioGrabado) {
    // GRP_Tipos fails and is skipped (5); the next key finds the connection
    // lost, it is opened again and the operator retries that step (4): what was
    // written before is gone, so Aplicar must not go on as if it were there.
    for (int ultima : {3, 4}) {
        SCOPED_TRACE(ultima);
        GrupoDemoPrueba grupo;
        Referencias(grupo);
        ProgramaEnGrupo p(grupo, GetParam());
        ASSERT_TRUE(p.Aplicar('A'));
        grupo.Ejecutar(FalloTipos(GetParam()));
        p.ui.RespuestasMsgBox = {5, 4, ultima, 5};
        bool perdida = false;
        p.ui.AlMostrarMensaje = [&](const InterfazGuionada::Mostrado&) {
            if (!perdida) p.global.DB().gCnn().SimularPerdidaConexion(1);
            perdida = true;
        };
        EXPECT_EQ(p.Aplicar('B'), ultima == 4);
        EXPECT_EQ(p.Mostrados(CodigoAdo::TextoTransaccionAbortada), 1);
        // 4 starts over from the first key: all of B but the key that keeps failing.
        EXPECT_EQ(grupo.Claves(), ultima == 3 ? estadoA : ConClaveDe(estadoB, estadoA, "GRP_TIPOS"));
        EXPECT_EQ(p.global.DB().gCnn().NivelTransaccion(), 0);
    }
}

INSTANTIATE_TEST_SUITE_P(Motores, AplicarTodoONada, ::testing::ValuesIn(FormasDeConexion()),
                         [](const auto& info) { return info.param.Nombre; });
// psqlODBC, whose own savepoints alone keep a failed statement from ending the transaction.
INSTANTIATE_TEST_SUITE_P(PsqlOdbc, AplicarTodoONada, ::testing::Values(FormaPostgresOdbc()),
                         [](const auto& info) { return info.param.Nombre; });

}  // namespace
