#pragma once
// Scripted implementation of the UI interface for tests: answers come from
// queues, and everything shown is recorded (kind, text, style, title).

#include <deque>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "ui/InterfazUsuario.h"

namespace holdara {

class InterfazGuionada : public InterfazUsuario {
public:
    enum class Tipo { Mensaje, Entrada, Abrir, Acceso, Consulta, ConsultaArbol };
    struct Mostrado {
        Tipo Clase;
        std::string Texto;
        int Estilo = 0;
        std::string Titulo;
    };

    explicit InterfazGuionada(std::string tituloPredeterminado = "holdara")
        : titulo_(std::move(tituloPredeterminado)) {}

    // Answers, consumed in order. An empty queue answers 1 (OK) to message
    // boxes, empty text to input boxes and "cancelled" to file dialogs, so a
    // forgotten answer never loops a test forever.
    std::deque<int> RespuestasMsgBox;
    std::deque<std::string> RespuestasInputBox;
    std::deque<std::optional<std::string>> RespuestasAbrir;
    // What the operator does in each access dialog (type, pick, press a
    // button); a dialog without an action is cancelled.
    std::deque<std::function<void(ModeloAcceso&)>> AccionesAcceso;
    // What the operator does in each list lookup (type in a box, press keys,
    // tick rows, press a button); a lookup whose action leaves it open is
    // closed by its window's close box, as one without an action is.
    std::deque<std::function<void(Lib_FrmCons3&)>> AccionesConsulta;
    // The same for each tree lookup.
    std::deque<std::function<void(Lib_FrmCons3Tree&)>> AccionesConsultaArbol;
    // The measures the lookup form is given.
    MedidasConsulta Medidas;

    std::vector<Mostrado> Historial;
    int EventosProcesados = 0;

    int MsgBox(const std::string& texto, int estilo, const std::string& titulo) override;
    std::string InputBox(const std::string& prompt, const std::string& titulo,
                         const std::string& porDefecto) override;
    bool MostrarAbrir(const OpcionesAbrir& opciones, std::string& elegido) override;
    void DoEvents() override { ++EventosProcesados; }
    void MostrarAcceso(ModeloAcceso& modelo) override;
    void MostrarConsulta(Lib_FrmCons3& formulario) override;
    void MostrarConsultaArbol(Lib_FrmCons3Tree& formulario) override;
    MedidasConsulta MedidasListaConsulta() const override { return Medidas; }
    std::string TituloPredeterminado() const override { return titulo_; }

    // The message boxes shown, in order.
    std::vector<Mostrado> Mensajes() const;

private:
    std::string titulo_;
};

}  // namespace holdara
