#pragma once
// "Control de Acceso": the modal dialog in which the operator gives the
// connection. Its state and procedures live in the core's ModeloAcceso; this
// form only shows them and forwards the events.

#include <QDialog>

#include "access/ModeloAcceso.h"

class QComboBox;
class QLineEdit;
class QListWidget;
class QPushButton;
class QLabel;

namespace holdara {

class FrmAcceso : public QDialog {
    Q_OBJECT
public:
    explicit FrmAcceso(ModeloAcceso& modelo, QWidget* padre = nullptr);

    // Controls, named as the code of the suite names them.
    QLineEdit* TxtUserId;
    QLineEdit* TxtUserPassword;
    QLineEdit* TxtDbName;
    QLineEdit* TxtServidor;
    QLineEdit* TxtPuerto;
    QComboBox* CboPlataformaDB;
    QListWidget* lstBases;
    QPushButton* bcAceptar;
    QPushButton* bcCancelar;
    QPushButton* CmdRegistrar;
    QPushButton* CmdLineaComando;

    // Runs the form's load (centre, list, prompts) and shows it modally.
    int MostrarModal();

protected:
    bool eventFilter(QObject* objeto, QEvent* evento) override;
    void keyPressEvent(QKeyEvent* evento) override;

private:
    void Form_Load();
    void MostrarModelo();          // model -> boxes
    void TomarCajas();             // boxes -> model
    void MensajeInicial(QLineEdit* caja);
    void Cerrar(bool aceptar);

    ModeloAcceso& modelo_;
    bool actualizando_ = false;
};

}  // namespace holdara
