#pragma once
// "Holdara": the program's one working window. Its load runs the start-up,
// the skin and the filling of its lists; its state and rules live in the
// core's ModeloHoldara.

#include <QPointer>
#include <QWidget>
#include <array>

#include "settings/ModeloHoldara.h"

class QCheckBox;
class QComboBox;
class QLabel;
class QListWidget;
class QPushButton;

namespace holdara {

class ModGlobal;
class FrmMapaGrupo;
class FrmComparar;

class FrmHoldara : public QWidget {
    Q_OBJECT
public:
    explicit FrmHoldara(ModGlobal& global, QWidget* padre = nullptr);

    // The load: start-up (which may end the program), skin, lists, saved choice.
    void Form_Load();

    ModeloHoldara& Modelo() { return modelo_; }

    QLabel* Label1;
    QComboBox* cboEmpresas;
    QLabel* Label2;
    QCheckBox* ChkInsert;
    QCheckBox* chkUpdate;
    QCheckBox* chkDelete;
    QCheckBox* chkDeshabilitar;
    QLabel* Label3;
    QListWidget* lstTablas;
    std::array<QCheckBox*, 6> ChkTablas{};
    QPushButton* CmdMarcar;
    QPushButton* cmdAplicar;
    QPushButton* cmdMapa;
    QPushButton* cmdComparar;
    QLabel* lblMostrar;

    // The group map window while it is open.
    FrmMapaGrupo* Mapa() const;
    FrmComparar* Comparacion() const;

protected:
    void keyPressEvent(QKeyEvent* evento) override;
    void closeEvent(QCloseEvent* evento) override;

private:
    void MostrarModelo();
    void TomarSeleccion();
    void AplicarSkin();

    void AbrirMapa();
    // The company against the target of its recorded link.
    void AbrirComparacion();

    ModGlobal& g_;
    ModeloHoldara modelo_;
    bool actualizando_ = false;
    QPointer<FrmMapaGrupo> mapa_;
    QPointer<FrmComparar> comparacion_;
};

}  // namespace holdara
