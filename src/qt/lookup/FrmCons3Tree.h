#pragma once
// The tree lookup's window over the core's Lib_FrmCons3Tree: a tree view over
// the nodes the core keeps (a model that only presents them, no widget per
// node), the search box, and the form's buttons. Every event goes to the
// core's procedures; the core tells the window what changed.

#include <QAbstractItemModel>
#include <QDialog>

#include "lookup/Lib_FrmCons3Tree.h"

class QLineEdit;
class QPushButton;
class QTreeView;
class QFrame;

namespace holdara {

// The nodes as Qt sees them: an index's internal id is the node's number.
class ModeloArbolConsulta : public QAbstractItemModel {
    Q_OBJECT
public:
    explicit ModeloArbolConsulta(Lib_FrmCons3Tree& formulario, QObject* padre = nullptr)
        : QAbstractItemModel(padre), frm_(formulario) {}

    QModelIndex index(int fila, int columna, const QModelIndex& padre = {}) const override;
    QModelIndex parent(const QModelIndex& indice) const override;
    int rowCount(const QModelIndex& padre = {}) const override;
    int columnCount(const QModelIndex& padre = {}) const override;
    QVariant data(const QModelIndex& indice, int rol = Qt::DisplayRole) const override;
    bool setData(const QModelIndex& indice, const QVariant& valor, int rol = Qt::EditRole) override;
    Qt::ItemFlags flags(const QModelIndex& indice) const override;

    QModelIndex IndiceDe(Lib_FrmCons3Tree::Nodo nodo) const;
    static Lib_FrmCons3Tree::Nodo NodoDe(const QModelIndex& indice) {
        return indice.isValid() ? static_cast<Lib_FrmCons3Tree::Nodo>(indice.internalId())
                                : Lib_FrmCons3Tree::Ninguno;
    }
    void Reiniciar() {
        beginResetModel();
        endResetModel();
    }
    // The ticks of children desde..hasta of padre changed (the root: child 0 of none).
    void MarcasCambiadas(Lib_FrmCons3Tree::Nodo padre, size_t desde, size_t hasta);

private:
    Lib_FrmCons3Tree& frm_;
};

class FrmCons3Tree : public QDialog {
    Q_OBJECT
public:
    explicit FrmCons3Tree(Lib_FrmCons3Tree& formulario, QWidget* padre = nullptr);
    ~FrmCons3Tree() override;

    // Shows the (already loaded) form modally until it hides itself.
    int MostrarModal();
    // Escape and the close box: "&Cancelar" for the caller.
    void reject() override;

    // Controls, named as the suite's form names them.
    QTreeView* TreeView1;
    QLineEdit* CmbSearch;
    QPushButton* cmdAceptar;
    QPushButton* cmdCancelar;
    QPushButton* cmdNuevaBusqueda;
    ModeloArbolConsulta* Modelo;

protected:
    bool eventFilter(QObject* objeto, QEvent* evento) override;

private:
    void MostrarNodos();
    void MostrarSeleccion();

    Lib_FrmCons3Tree& frm_;
    bool actualizando_ = false;
};

}  // namespace holdara
