/*
 * Checks the step runner. Procedimiento chains steps with Paso and runs them in order with
 * Ejecutar, which returns whether the run completed. When a step throws ErrorEjecucion, an
 * optional Filtro decides first, then the Politica and the dialog's answer. As the cases show,
 * answer 4 retries the step, 5 skips to the next one, and 2 or 3 end the run as incomplete. Fin
 * ends the run early as complete, and a standard range exception reaches the dialog as
 * ArgumentoInvalido.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "comun/Procedimiento.h"

using namespace holdara;

namespace {

// Runs three steps; the second fails `fallos` times before it succeeds.
struct Escenario {
    const char* nombre;
    Politica politica;
    std::vector<int> respuestas;  // answers of the dialog, in order
    // How many times the second step throws before it succeeds.
    int fallos;
    std::string pasosEsperados;   // which steps ran to completion
    bool completoEsperado;
};

class ProcedimientoCasos : public ::testing::TestWithParam<Escenario> {};

TEST_P(ProcedimientoCasos, ObedeceLaRespuesta) {
    const auto& c = GetParam();
    std::string hechos;
    int fallosRestantes = c.fallos;
    size_t siguiente = 0;
    int preguntas = 0;
    auto dialogo = [&](const ErrorRegistro& e) {
        EXPECT_EQ(e.Numero, 3704);
        ++preguntas;
        // Once the listed answers run out, the dialog answers 3, so a case with too few answers
        // ends instead of retrying forever.
        return siguiente < c.respuestas.size() ? c.respuestas[siguiente++] : 3;
    };
    bool completo = Procedimiento(c.politica, dialogo)
                        .Paso([&] { hechos += "1"; })
                        .Paso([&] {
                            // The counter is decremented after the test: with fallos 2 the step
                            // throws on its first two runs and succeeds on the third.
                            if (fallosRestantes-- > 0) throw ErrorEjecucion(3704, "cerrado");
                            hechos += "2";
                        })
                        .Paso([&] { hechos += "3"; })
                        .Ejecutar();
    EXPECT_EQ(hechos, c.pasosEsperados);
    EXPECT_EQ(completo, c.completoEsperado);
    // Under Silenciosa a failing step is skipped without asking.
    if (c.politica == Politica::Silenciosa) {
        EXPECT_EQ(preguntas, 0);
    }
}

// With "soloIgnorarNoReintenta", answer 4 ends the run, since SoloIgnorar offers no retry. With
// "soloIgnorarIgnora", fallos is 5, but answer 5 skips the step after its first failure.
INSTANTIATE_TEST_SUITE_P(
    Convencion, ProcedimientoCasos,
    ::testing::Values(
        Escenario{"sinFallos", Politica::ReintentarIgnorar, {}, 0, "123", true},
        Escenario{"reintentarRepiteElPaso", Politica::ReintentarIgnorar, {4, 4}, 2, "123", true},
        Escenario{"ignorarSigueConElProximo", Politica::ReintentarIgnorar, {5}, 1, "13", true},
        Escenario{"abortarTermina", Politica::ReintentarIgnorar, {3}, 1, "1", false},
        Escenario{"cancelarTermina", Politica::ReintentarIgnorar, {2}, 1, "1", false},
        Escenario{"soloIgnorarNoReintenta", Politica::SoloIgnorar, {4}, 1, "1", false},
        Escenario{"soloIgnorarIgnora", Politica::SoloIgnorar, {5}, 5, "13", true},
        Escenario{"silenciosaSalta", Politica::Silenciosa, {}, 1, "13", true}),
    [](const auto& info) { return std::string(info.param.nombre); });

TEST(Procedimiento, ElFiltroDecideAntesDelDialogo) {
    int preguntas = 0;
    std::string hechos;
    // The comma operator counts the question and then answers 5, which skips the step.
    bool completo = Procedimiento(Politica::ReintentarIgnorar, [&](const ErrorRegistro&) { return ++preguntas, 5; })
                        .Filtro([](const ErrorRegistro& e) {
                            // 3704 is skipped with no question; every other number goes to the
                            // dialog.
                            return e.Numero == 3704 ? Accion::Siguiente : Accion::PreguntarDialogo;
                        })
                        .Paso([&] { throw ErrorEjecucion(3704, "ya cerrado"); })
                        .Paso([&] { throw ErrorEjecucion(3219, "no permitido"); })
                        .Paso([&] { hechos += "3"; })
                        .Ejecutar();
    EXPECT_TRUE(completo);
    // Only the 3219 reached the dialog; its answer 5 skipped it, so step three still ran and the
    // run completed.
    EXPECT_EQ(preguntas, 1);  // only the 3219
    EXPECT_EQ(hechos, "3");
}

TEST(Procedimiento, FinTerminaSinError) {
    std::string hechos;
    // No dialog is given here; Fin inside the first step stops the run before the second step.
    bool completo = Procedimiento(Politica::ReintentarIgnorar)
                        .Paso([&] { hechos += "1"; Procedimiento::Fin(); })
                        .Paso([&] { hechos += "2"; })
                        .Ejecutar();
    EXPECT_TRUE(completo);
    EXPECT_EQ(hechos, "1");
}

TEST(Procedimiento, ExcepcionesDeRangoSonArgumentoInvalido) {
    ErrorRegistro visto;
    // substr(10) on a three-character text throws std::out_of_range, and the dialog sees it with
    // the ArgumentoInvalido number.
    Procedimiento(Politica::ReintentarIgnorar, [&](const ErrorRegistro& e) { visto = e; return 5; })
        .Paso([] { std::string("abc").substr(10); })
        .Ejecutar();
    EXPECT_EQ(visto.Numero, CodigoError::ArgumentoInvalido);
}

}  // namespace
