/*
 * Presents the core's node tree to Qt and sends the dialog's events back to the core. The model
 * stores no nodes: each index carries its node number as its internal id, and counts, parents,
 * texts and ticks are asked of Lib_FrmCons3Tree on every call. The window connects button clicks,
 * double clicks, current-item changes and the search box's text to the core's procedures. It also
 * fills the core's Vista callbacks, so the core can ask for a model reset, a new selection,
 * repainted ticks, new box text, tree focus or the end of the dialog. The actualizando_ flag is
 * set while the window writes what the core already holds, so those writes are not reported back
 * to it.
 */
#include "lookup/FrmCons3Tree.h"

#include <QFrame>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLineEdit>
#include <QPushButton>
#include <QScopedValueRollback>
#include <QTreeView>
#include <QVBoxLayout>

#include "lookup/FrmCons3.h"
#include "lookup/Lib_FrmCons3.h"
#include "ui/Pantallas.h"

namespace holdara {

namespace {

// Builds the string from the view's bytes by explicit length, so the view need not end in a null
// character.
QString Q(std::string_view s) { return QString::fromUtf8(s.data(), static_cast<qsizetype>(s.size())); }

// Drops every ampersand, so "&Nueva Busqueda" gives the accessible name "Nueva Busqueda".
QString SinMnemonico(QString texto) { return texto.remove('&'); }

}  // namespace

// ---------------------------------------------------------------- the model

QModelIndex ModeloArbolConsulta::index(int fila, int columna, const QModelIndex& padre) const {
    // The model has a single column, so any other column or a negative row has no index.
    if (fila < 0 || columna != 0) return {};
    // The invisible top level holds only the root node, at row 0, and holds nothing while the core
    // has no nodes.
    if (!padre.isValid()) {
        if (fila != 0 || frm_.NumNodos() == 0) return {};
        return createIndex(0, 0, quintptr{Lib_FrmCons3Tree::Raiz});
    }
    const auto p = NodoDe(padre);
    // A row past the parent's current child count, as the core reports it, yields an invalid
    // index.
    if (static_cast<size_t>(fila) >= frm_.NumHijos(p)) return {};
    return createIndex(fila, 0, quintptr{frm_.Hijo(p, static_cast<size_t>(fila))});
}

// The row comes from the node's place among its parent's children, as the core reports it; Ninguno
// and numbers past the node count give the invalid index, which Qt reads as the top level.
QModelIndex ModeloArbolConsulta::IndiceDe(Lib_FrmCons3Tree::Nodo nodo) const {
    if (nodo == Lib_FrmCons3Tree::Ninguno || nodo >= frm_.NumNodos()) return {};
    return createIndex(static_cast<int>(frm_.FilaEnPadre(nodo)), 0, quintptr{nodo});
}

QModelIndex ModeloArbolConsulta::parent(const QModelIndex& indice) const {
    const auto n = NodoDe(indice);
    // If the core reports a node's parent as Ninguno, IndiceDe turns it into the invalid index,
    // which places that node at the top level.
    if (n == Lib_FrmCons3Tree::Ninguno || n >= frm_.NumNodos()) return {};
    return IndiceDe(frm_.Padre(n));
}

int ModeloArbolConsulta::rowCount(const QModelIndex& padre) const {
    // At the top level the count is 1 (the root) when there are nodes and 0 otherwise.
    if (!padre.isValid()) return frm_.NumNodos() > 0 ? 1 : 0;
    const auto p = NodoDe(padre);
    return p < frm_.NumNodos() ? static_cast<int>(frm_.NumHijos(p)) : 0;
}

int ModeloArbolConsulta::columnCount(const QModelIndex&) const { return 1; }

QVariant ModeloArbolConsulta::data(const QModelIndex& indice, int rol) const {
    const auto n = NodoDe(indice);
    if (n >= frm_.NumNodos()) return {};
    switch (rol) {
        case Qt::DisplayRole:
        case Qt::ToolTipRole:
        case Qt::AccessibleTextRole: return Q(frm_.Texto(n));
        case Qt::CheckStateRole:
            // A tick state is offered only when the core's ArbolConMarcas is set; otherwise Qt
            // draws no check box.
            if (frm_.ArbolConMarcas) return frm_.Marcado(n) ? Qt::Checked : Qt::Unchecked;
            return {};
        default: return {};
    }
}

bool ModeloArbolConsulta::setData(const QModelIndex& indice, const QVariant& valor, int rol) {
    const auto n = NodoDe(indice);
    // Only tick changes are accepted, and only on a tree that carries ticks.
    if (rol != Qt::CheckStateRole || !frm_.ArbolConMarcas || n >= frm_.NumNodos()) return false;
    // No dataChanged is emitted here: the repaint arrives when the core calls
    // Vista.MarcasCambiadas, which reaches MarcasCambiadas below.
    frm_.Marcar(n, valor.toInt() == Qt::Checked);  // the core reports every changed node
    return true;
}

// Turns the core's range of children into the first and last index for dataChanged. For example,
// padre 5, desde 2 and hasta 4 repaint children 2 to 4 of node 5, while hasta 7 under a parent
// with 5 children is ignored.
void ModeloArbolConsulta::MarcasCambiadas(Lib_FrmCons3Tree::Nodo padre, size_t desde, size_t hasta) {
    QModelIndex primero, ultimo;
    if (padre == Lib_FrmCons3Tree::Ninguno) {
        // A parent of Ninguno stands for the root itself, a single row.
        primero = ultimo = IndiceDe(Lib_FrmCons3Tree::Raiz);
    } else {
        if (padre >= frm_.NumNodos() || hasta < desde || hasta >= frm_.NumHijos(padre)) return;
        primero = IndiceDe(frm_.Hijo(padre, desde));
        ultimo = IndiceDe(frm_.Hijo(padre, hasta));
    }
    if (primero.isValid() && ultimo.isValid()) emit dataChanged(primero, ultimo, {Qt::CheckStateRole});
}

Qt::ItemFlags ModeloArbolConsulta::flags(const QModelIndex& indice) const {
    if (!indice.isValid()) return Qt::NoItemFlags;
    Qt::ItemFlags f = Qt::ItemIsEnabled | Qt::ItemIsSelectable;
    if (frm_.ArbolConMarcas) f |= Qt::ItemIsUserCheckable;
    return f;
}

// ---------------------------------------------------------------- the window

FrmCons3Tree::FrmCons3Tree(Lib_FrmCons3Tree& formulario, QWidget* padre) : QDialog(padre), frm_(formulario) {
    setObjectName("Lib_FrmCons3Tree");
    setWindowTitle(Q(frm_.Caption));
    setAccessibleName(Q(frm_.Caption));
    setModal(true);

    CmbSearch = new QLineEdit(this);
    CmbSearch->setObjectName("CmbSearch");
    CmbSearch->setToolTip(Lib_FrmCons3Tree::AyudaBusqueda);
    CmbSearch->setAccessibleName("Buscar");
    CmbSearch->setAccessibleDescription(Lib_FrmCons3Tree::AyudaBusqueda);
    // The filter lets FocusIn and key presses reach the core before the line edit handles them.
    CmbSearch->installEventFilter(this);

    TreeView1 = new QTreeView(this);
    TreeView1->setObjectName("TreeView1");
    TreeView1->setAccessibleName(Q(frm_.Caption));
    TreeView1->setHeaderHidden(true);
    TreeView1->setUniformRowHeights(true);  // 50,000 nodes stay quick to lay out
    TreeView1->setRootIsDecorated(true);
    TreeView1->setSelectionMode(QAbstractItemView::SingleSelection);
    // Nothing can be edited in place; ticks still change through CheckStateRole and setData.
    TreeView1->setEditTriggers(QAbstractItemView::NoEditTriggers);
    Modelo = new ModeloArbolConsulta(frm_, this);
    TreeView1->setModel(Modelo);

    auto* panel = new QFrame(this);
    panel->setObjectName("Frame1");
    panel->setFrameShape(QFrame::StyledPanel);
    auto boton = [&](const char* texto, const char* nombre) {
        auto* b = new QPushButton(texto, panel);
        b->setObjectName(nombre);
        b->setAccessibleName(SinMnemonico(texto));
        return b;
    };
    cmdAceptar = boton("&Aceptar", "cmdAceptar");
    cmdCancelar = boton("&Cancelar", "cmdCancelar");
    cmdNuevaBusqueda = boton("&Nueva Busqueda", "cmdNuevaBusqueda");
    // With auto-default off, no button becomes the dialog's default, so the dialog does not turn
    // Enter into a click.
    cmdAceptar->setAutoDefault(false);
    cmdCancelar->setAutoDefault(false);
    cmdNuevaBusqueda->setAutoDefault(false);
    auto* filaBotones = new QHBoxLayout(panel);
    filaBotones->addWidget(cmdAceptar);
    filaBotones->addStretch();
    filaBotones->addWidget(cmdCancelar);
    filaBotones->addStretch();
    filaBotones->addWidget(cmdNuevaBusqueda);

    auto* columna = new QVBoxLayout(this);
    columna->addWidget(CmbSearch);
    // Stretch factor 1 gives the tree all the height the box and the buttons do not need.
    columna->addWidget(TreeView1, 1);
    columna->addWidget(panel);

    // Any change of the text runs the find, typed or written by the program;
    // what the core itself wrote comes back guarded.
    connect(CmbSearch, &QLineEdit::textChanged, this, [this](const QString& t) {
        if (!actualizando_) frm_.CambioCaja(t.toStdString());
    });
    connect(cmdAceptar, &QPushButton::clicked, this, [this] { frm_.cmdAceptar_Click(); });
    connect(cmdCancelar, &QPushButton::clicked, this, [this] { frm_.cmdCancelar_Click(); });
    connect(cmdNuevaBusqueda, &QPushButton::clicked, this, [this] { frm_.cmdNuevaBusqueda_Click(); });
    // A double click on any node accepts, the same as the button.
    connect(TreeView1, &QTreeView::doubleClicked, this, [this](const QModelIndex&) { frm_.cmdAceptar_Click(); });
    connect(TreeView1->selectionModel(), &QItemSelectionModel::currentChanged, this,
            [this](const QModelIndex& actual, const QModelIndex&) {
                // The window's own setCurrentIndex calls are skipped, and so is a node the core
                // already holds as its selection, so no change travels back and forth.
                if (actualizando_) return;
                auto n = ModeloArbolConsulta::NodoDe(actual);
                if (n != Lib_FrmCons3Tree::Ninguno && n != frm_.Seleccion()) frm_.Seleccionar(n);
            });

    // These callbacks capture this; the destructor clears them.
    frm_.Vista.NodosCambiados = [this] { MostrarNodos(); };
    frm_.Vista.SeleccionCambiada = [this] { MostrarSeleccion(); };
    frm_.Vista.MarcasCambiadas = [this](Lib_FrmCons3Tree::Nodo padre, size_t desde, size_t hasta) {
        Modelo->MarcasCambiadas(padre, desde, hasta);
    };
    frm_.Vista.CajaCambiada = [this] {
        // When the text already matches, nothing is written and no textChanged is raised.
        if (CmbSearch->text().toStdString() == frm_.TextoCaja) return;
        // The rollback keeps actualizando_ true only for the setText, so the textChanged handler
        // skips CambioCaja, and then restores the earlier value.
        QScopedValueRollback guarda(actualizando_, true);
        CmbSearch->setText(Q(frm_.TextoCaja));
    };
    frm_.Vista.EnfocarArbol = [this] { TreeView1->setFocus(); };
    // The core hiding itself ends exec() as Accepted; reject() is the Rejected path.
    frm_.Vista.Ocultar = [this] { done(QDialog::Accepted); };

    MostrarNodos();
    // The design's size; resizing changes nothing inside but the layout's stretch.
    resize(420, 460);
}

// Clearing the core's callbacks keeps the core from calling into the destroyed window.
FrmCons3Tree::~FrmCons3Tree() { frm_.Vista = {}; }

void FrmCons3Tree::MostrarNodos() {
    // A reset drops every index and the expansion state, so the root's expansion and the selection
    // are set again after it.
    Modelo->Reiniciar();
    // The root starts expanded.
    if (frm_.NumNodos() > 0) TreeView1->expand(Modelo->IndiceDe(Lib_FrmCons3Tree::Raiz));
    MostrarSeleccion();
}

void FrmCons3Tree::MostrarSeleccion() {
    QModelIndex i = Modelo->IndiceDe(frm_.Seleccion());
    // Set by hand around the view changes, so the currentChanged they raise is not sent back to
    // Seleccionar.
    actualizando_ = true;
    if (i.isValid()) {
        TreeView1->setCurrentIndex(i);
        TreeView1->scrollTo(i);
    } else {
        // The core has no valid selection, so the view shows none.
        TreeView1->clearSelection();
    }
    actualizando_ = false;
}

int FrmCons3Tree::MostrarModal() {
    AjustarAPantalla(this);
    CmbSearch->setFocus();
    return exec();
}

void FrmCons3Tree::reject() {
    // CerrarVentana runs only while the core's form is not already hidden; the dialog then ends
    // Rejected in both cases.
    if (!frm_.Oculto) frm_.CerrarVentana();
    QDialog::done(QDialog::Rejected);
}

bool FrmCons3Tree::eventFilter(QObject* objeto, QEvent* evento) {
    if (objeto == CmbSearch) {
        // Focus is only reported to the core; the event still reaches the line edit.
        if (evento->type() == QEvent::FocusIn) frm_.FocoCaja();
        if (evento->type() == QEvent::KeyPress) {
            auto* e = static_cast<QKeyEvent*>(evento);
            // Keys go through the list lookup's table of key codes. A key that maps to 0, or one
            // the core does not take, goes on to the line edit; returning true swallows it.
            int codigo = FrmCons3::CodigoTecla(e->key());
            if (codigo != 0 && frm_.TeclaCaja(codigo)) return true;
        }
    }
    return QDialog::eventFilter(objeto, evento);
}

}  // namespace holdara
