#pragma once
// The list lookup's window over the core's Lib_FrmCons3: a table view over the
// rows the core keeps (a model that only presents them, no widget per row),
// one search box over each column that follows the columns as the list
// scrolls sideways, and the form's buttons. Every event goes to the core's
// procedures; the core tells the window what changed.

#include <QAbstractTableModel>
#include <QDialog>
#include <vector>

#include "lookup/Lib_FrmCons3.h"

class QFrame;
class QLabel;
class QLineEdit;
class QPushButton;
class QTableView;
class QWidget;

namespace holdara {

// The rows of the lookup as Qt sees them, read from the core's vectors.
class ModeloListaConsulta : public QAbstractTableModel {
    Q_OBJECT
public:
    explicit ModeloListaConsulta(Lib_FrmCons3& formulario, QObject* padre = nullptr)
        : QAbstractTableModel(padre), frm_(formulario) {}

    int rowCount(const QModelIndex& padre = {}) const override;
    int columnCount(const QModelIndex& padre = {}) const override;
    QVariant data(const QModelIndex& indice, int rol = Qt::DisplayRole) const override;
    bool setData(const QModelIndex& indice, const QVariant& valor, int rol = Qt::EditRole) override;
    Qt::ItemFlags flags(const QModelIndex& indice) const override;
    QVariant headerData(int seccion, Qt::Orientation orientacion, int rol = Qt::DisplayRole) const override;

    // The column the list is sorted by (when it is sorted).
    size_t ColumnaOrdenada() const;

    // The core rebuilt its rows, columns or order.
    void Reiniciar() {
        beginResetModel();
        endResetModel();
    }

private:
    Lib_FrmCons3& frm_;
};

class FrmCons3 : public QDialog {
    Q_OBJECT
public:
    explicit FrmCons3(Lib_FrmCons3& formulario, QWidget* padre = nullptr);
    ~FrmCons3() override;

    // The smallest client area, in twips, whose buttons do not overlap: the
    // three frame buttons of 1695 with their margins, and a few rows of list.
    static constexpr int kAnchoMinimo = 100 + 3 * 1695 + 2 * 150 + 150, kAltoMinimo = 3600;

    // Shows the (already loaded) form modally until it hides itself.
    int MostrarModal();

    // Escape and the close box: the lookup ends as "&Cancelar" for the caller.
    void reject() override;

    // The platform's key as the key code the form's procedures take (0 when
    // the form gives it no meaning).
    static int CodigoTecla(int teclaQt);

    // Controls, named as the suite's form names them.
    QTableView* ListView1;
    std::vector<QLineEdit*> CmbSearch;  // one per column, over it
    QLabel* Label1;
    QPushButton* cmdAceptar;
    QPushButton* cmdCancelar;
    QPushButton* cmdNuevaBusqueda;
    QPushButton* cmdNuevo;
    QPushButton* cmdMarcar;
    ModeloListaConsulta* Modelo;

protected:
    bool eventFilter(QObject* objeto, QEvent* evento) override;
    void resizeEvent(QResizeEvent* evento) override;

private:
    void MostrarFilas();
    void MostrarSeleccion();
    void MostrarCaja(int caja);
    void ColocarCajas();
    void ColocarBotones();
    QLineEdit* Caja(int caja);
    int Pixeles(double twips) const;
    double Twips(int pixeles) const;

    Lib_FrmCons3& frm_;
    QWidget* franja_;  // the strip of search boxes above the list
    QFrame* marco_;    // the button frame
    bool actualizando_ = false;
};

}  // namespace holdara
