#pragma once
// The "Procesando Datos" notice: three centred lines, an animation of twelve
// frames drawn by the program, and a "Cancelar" button whose caption becomes
// "Abortado" when pressed. 200/255 opaque, centred, never modal.

#include <QTimer>
#include <QWidget>
#include <array>

#include "progress/Dll_Display.h"
#include "progress/VentanaAviso.h"

class QLabel;
class QPushButton;

namespace holdara {

class Lbf_CtrlDisplay : public QWidget, public VentanaAviso {
    Q_OBJECT
public:
    static constexpr int Cuadros = 12;

    explicit Lbf_CtrlDisplay(QWidget* padre = nullptr);

    // VentanaAviso
    void Titulo(const std::string& titulo) override;
    void MostrarBotonCancelar(bool visible) override;
    void Mostrar() override;
    void Ocultar() override;
    void Linea(int indice, const std::string& texto) override;
    void Repintar() override;
    std::string TextoBotonCancelar() const override;
    void ProcesarEventos() override;
    void SiempreVisible(bool valor) override;

    std::array<QLabel*, 3> LblCtrol{};
    QLabel* Image1;
    QPushButton* CmdDisplayCancelar;
    QTimer Timer1;
    int Contador() const { return contador_; }

    // Frame n (1 to 12) of the animation; there is no other frame (a null picture).
    static QPixmap Cuadro(int numero, int lado);
    // One tick of the animation timer.
    void Timer1_Timer();

    // The frame now shown, 1 to 12 (0 before the first).
    int CuadroMostrado() const { return cuadroMostrado_; }

protected:
    // The close box is "&Cancelar" when cancelling is allowed and is refused
    // otherwise: the notice stays up until the operation closes it.
    void closeEvent(QCloseEvent* evento) override;

private:
    void Form_Load();
    void MostrarCuadro(int numero);

    int contador_ = 0;
    int cuadroMostrado_ = 0;
    bool cargado_ = false;
    bool permiteCancelar_ = false;
};

// A Dll_Display whose notices are Lbf_CtrlDisplay windows.
Dll_Display::Fabrica FabricaAvisoQt();

}  // namespace holdara
