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
    enum class Tipo { Mensaje, Entrada, Abrir, Acceso };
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

    std::vector<Mostrado> Historial;
    int EventosProcesados = 0;

    int MsgBox(const std::string& texto, int estilo, const std::string& titulo) override;
    std::string InputBox(const std::string& prompt, const std::string& titulo,
                         const std::string& porDefecto) override;
    bool MostrarAbrir(const OpcionesAbrir& opciones, std::string& elegido) override;
    void DoEvents() override { ++EventosProcesados; }
    void MostrarAcceso(ModeloAcceso& modelo) override;
    std::string TituloPredeterminado() const override { return titulo_; }

    // The message boxes shown, in order.
    std::vector<Mostrado> Mensajes() const;

private:
    std::string titulo_;
};

}  // namespace holdara
