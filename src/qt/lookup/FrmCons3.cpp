/*
 * Draws a lookup list as a modal dialog whose data, rules and layout in twips belong to the core
 * object Lib_FrmCons3. ModeloListaConsulta reads rows, texts, colours, ticks and the sort state
 * straight from that object for the QTableView. FrmCons3 forwards clicks, keys, box text, column
 * widths, selection and size changes to the core's procedures. The core calls back through
 * frm_.Vista to have rows, boxes, selection and layout shown again. actualizando_ keeps changes
 * the window makes to its own widgets from being echoed back to the core, and the destructor
 * empties frm_.Vista so the core cannot call a dead window.
 */
#include "lookup/FrmCons3.h"

#include <QApplication>
#include <QFrame>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QScreen>
#include <QScrollBar>
#include <QTableView>
#include <QVBoxLayout>

#include "ui/Pantallas.h"
#include "ui/Twips.h"

namespace holdara {

namespace {

QString Q(const std::string& s) { return QString::fromStdString(s); }

// 0x00BBGGRR, as the suite stores colours.
QColor ColorSuite(int32_t c) { return QColor(c & 0xFF, (c >> 8) & 0xFF, (c >> 16) & 0xFF); }

// The core's key procedures take the Shift state as this mask, or 0 without Shift.
int Shift(const QKeyEvent* e) { return (e->modifiers() & Qt::ShiftModifier) ? MascaraShift : 0; }

// Accessible names drop the mnemonic marker: "&Marcar" becomes "Marcar".
QString SinMnemonico(QString texto) { return texto.remove('&'); }

}  // namespace

// ---------------------------------------------------------------- the model

int ModeloListaConsulta::rowCount(const QModelIndex& padre) const {
    // A flat table: only the invisible root has rows and columns.
    return padre.isValid() ? 0 : static_cast<int>(frm_.NumFilas());
}

int ModeloListaConsulta::columnCount(const QModelIndex& padre) const {
    return padre.isValid() ? 0 : static_cast<int>(frm_.NumColumnas());
}

QVariant ModeloListaConsulta::data(const QModelIndex& indice, int rol) const {
    // Indexes are checked against the core's current size, because the view may still ask for
    // cells the core no longer has.
    if (!indice.isValid()) return {};
    const auto fila = static_cast<size_t>(indice.row());
    const auto col = static_cast<size_t>(indice.column());
    if (fila >= frm_.NumFilas() || col >= frm_.NumColumnas()) return {};
    switch (rol) {
        case Qt::DisplayRole:
        case Qt::ToolTipRole: {
            std::string_view t = frm_.Texto(fila, col);
            // The cell's text and its tooltip are the same UTF-8 text from the core.
            return QString::fromUtf8(t.data(), static_cast<qsizetype>(t.size()));
        }
        case Qt::CheckStateRole:
            if (col == 0 && frm_.ListaConMarcas) return frm_.Marcada(fila) ? Qt::Checked : Qt::Unchecked;
            return {};
        case Qt::ForegroundRole:
            // A negative colour means the row has none of its own, so the view's palette applies
            // to both text and background; c = 0x0000FF, for example, gives QColor(255, 0, 0).
            if (int32_t c = frm_.ColorFila(fila); c >= 0) return ColorSuite(c);
            return {};
        case Qt::BackgroundRole:
            // A row in the suite's colour is drawn on white, as the suite draws it.
            if (frm_.ColorFila(fila) >= 0) return QColor(Qt::white);
            return {};
        default: return {};
    }
}

bool ModeloListaConsulta::setData(const QModelIndex& indice, const QVariant& valor, int rol) {
    // Only the tick in column 0 of a list with marks can be changed; anything else reports false
    // to the view.
    if (rol != Qt::CheckStateRole || indice.column() != 0 || !frm_.ListaConMarcas) return false;
    frm_.Marcar(static_cast<size_t>(indice.row()), valor.toInt() == Qt::Checked);
    // The view is told of the change, since the tick is stored in the core rather than in this
    // model.
    emit dataChanged(indice, indice, {Qt::CheckStateRole});
    return true;
}

Qt::ItemFlags ModeloListaConsulta::flags(const QModelIndex& indice) const {
    if (!indice.isValid()) return Qt::NoItemFlags;
    Qt::ItemFlags f = Qt::ItemIsEnabled | Qt::ItemIsSelectable;  // never editable in place
    if (indice.column() == 0 && frm_.ListaConMarcas) f |= Qt::ItemIsUserCheckable;
    return f;
}

QVariant ModeloListaConsulta::headerData(int seccion, Qt::Orientation orientacion, int rol) const {
    // Vertical headers and other roles get the base class's answer; out-of-range sections get
    // nothing.
    if (orientacion != Qt::Horizontal || (rol != Qt::DisplayRole && rol != Qt::AccessibleDescriptionRole))
        return QAbstractTableModel::headerData(seccion, orientacion, rol);
    if (seccion < 0 || static_cast<size_t>(seccion) >= frm_.NumColumnas()) return {};
    if (rol == Qt::AccessibleDescriptionRole) {
        // Screen readers hear which column sorts the list, and how.
        if (!frm_.Ordenada || static_cast<size_t>(seccion) != ColumnaOrdenada()) return {};
        return frm_.Descendente ? QString("Orden descendente") : QString("Orden ascendente");
    }
    // Titles are read as UTF-8 from the core's column list.
    return QString::fromUtf8(frm_.Columnas()[static_cast<size_t>(seccion)].Titulo);
}

size_t ModeloListaConsulta::ColumnaOrdenada() const {
    // ColumnaOrden is clamped to the last column, so it is always a valid section: with 3 columns
    // and ColumnaOrden 5 the result is 2, and with no columns it is 0.
    return frm_.NumColumnas() == 0 ? 0 : std::min(frm_.ColumnaOrden, frm_.NumColumnas() - 1);
}

// ---------------------------------------------------------------- the window

FrmCons3::FrmCons3(Lib_FrmCons3& formulario, QWidget* padre) : QDialog(padre), frm_(formulario) {
    setObjectName("Lib_FrmCons3");
    setWindowTitle(Q(frm_.Caption));
    setModal(true);
    setAccessibleName(Q(frm_.Caption));
    // Narrower than its three frame buttons side by side ("&Marcar" and
    // "N&uevo" below the list), or lower than a few rows, the layout would
    // draw them over each other.
    setMinimumSize(Pixeles(kAnchoMinimo), Pixeles(kAltoMinimo));

    // The strip above the list holds the search boxes, which ColocarCajas places by hand; the
    // layout only sizes the strip.
    franja_ = new QWidget(this);
    franja_->setObjectName("Picture1");
    franja_->setAccessibleName("Busqueda por columna");

    ListView1 = new QTableView(this);
    ListView1->setObjectName("ListView1");
    ListView1->setAccessibleName(Q(frm_.Caption));
    Modelo = new ModeloListaConsulta(frm_, this);
    ListView1->setModel(Modelo);
    ListView1->setSelectionBehavior(QAbstractItemView::SelectRows);
    ListView1->setSelectionMode(QAbstractItemView::SingleSelection);
    ListView1->setEditTriggers(QAbstractItemView::NoEditTriggers);
    ListView1->setShowGrid(false);
    ListView1->setWordWrap(false);
    ListView1->verticalHeader()->hide();
    // Rows are the font's height plus 6 pixels tall.
    ListView1->verticalHeader()->setDefaultSectionSize(ListView1->fontMetrics().height() + 6);
    ListView1->horizontalHeader()->setSectionsClickable(true);
    ListView1->horizontalHeader()->setHighlightSections(false);
    // Columns can be resized by the operator; each new width goes back to the core through
    // sectionResized.
    ListView1->horizontalHeader()->setSectionResizeMode(QHeaderView::Interactive);
    ListView1->setHorizontalScrollMode(QAbstractItemView::ScrollPerPixel);
    // The list's font: bold, size 10.
    QFont fuente = ListView1->font();
    fuente.setPointSize(10);
    fuente.setBold(true);
    ListView1->setFont(fuente);
    // The list's keys pass through eventFilter first, so the core can take them before the view
    // does.
    ListView1->installEventFilter(this);
    // The focused search box is cyan, the others white, whatever skin the
    // program wears (a skin's rules would hide a palette).
    // Their text is set with them, so that a dark desktop theme stays readable.
    setStyleSheet("QLineEdit#CmbSearch { background-color: #FFFFFF; color: #000000; }"
                  "QLineEdit#CmbSearch:focus { background-color: #00FFFF; color: #000000; }");

    Label1 = new QLabel("CONSULTA", this);
    Label1->setObjectName("Label1");
    Label1->setAccessibleName("CONSULTA");

    // Buttons never become default buttons, so Enter reaches the core through the key filter
    // instead of pressing a button; on buttons the filter only passes F12 to the form.
    auto boton = [this](QWidget* padreBoton, const char* nombre, const QString& texto) {
        auto* b = new QPushButton(texto, padreBoton);
        b->setObjectName(nombre);
        b->setAccessibleName(SinMnemonico(texto));
        b->setAutoDefault(false);
        b->installEventFilter(this);
        return b;
    };
    cmdMarcar = boton(this, "cmdMarcar", "&Marcar");
    cmdNuevo = boton(this, "cmdNuevo", "N&uevo");

    marco_ = new QFrame(this);
    marco_->setObjectName("Frame1");
    marco_->setAccessibleName("Botones");
    cmdAceptar = boton(marco_, "cmdAceptar", "&Aceptar");
    cmdCancelar = boton(marco_, "cmdCancelar", "&Cancelar");
    cmdNuevaBusqueda = boton(marco_, "cmdNuevaBusqueda", "&Nueva Busqueda");
    cmdNuevaBusqueda->setVisible(frm_.NuevaBusquedaVisible);

    auto* fila = new QHBoxLayout;
    fila->setContentsMargins(0, 0, 0, 0);
    fila->addWidget(Label1, 1);
    fila->addWidget(cmdMarcar);
    fila->addWidget(cmdNuevo);
    // From top to bottom: search strip, list (taking the spare height), the caption row with
    // "Marcar" and "Nuevo", and the frame whose buttons ColocarBotones places at the core's
    // rectangles.
    auto* columna = new QVBoxLayout(this);
    columna->setContentsMargins(4, 4, 4, 4);
    columna->setSpacing(2);
    columna->addWidget(franja_);
    columna->addWidget(ListView1, 1);
    columna->addLayout(fila);
    columna->addWidget(marco_);

    // The operator's actions go to the core's procedures.
    connect(cmdAceptar, &QPushButton::clicked, this, [this] { frm_.cmdAceptar_Click(); });
    connect(cmdCancelar, &QPushButton::clicked, this, [this] { frm_.cmdCancelar_Click(); });
    connect(cmdNuevaBusqueda, &QPushButton::clicked, this, [this] { frm_.cmdNuevaBusqueda_Click(); });
    connect(cmdMarcar, &QPushButton::clicked, this, [this] { frm_.cmdMarcar_Click(); });
    connect(cmdNuevo, &QPushButton::clicked, this, [this] { frm_.cmdNuevo_Click(); });
    connect(ListView1, &QTableView::doubleClicked, this, [this](const QModelIndex& i) {
        if (i.isValid()) frm_.cmdAceptar_Click();
    });
    connect(ListView1->horizontalHeader(), &QHeaderView::sectionClicked, this,
            [this](int c) { frm_.ColumnClick(static_cast<size_t>(c)); });
    connect(ListView1->horizontalHeader(), &QHeaderView::sectionResized, this, [this](int c, int, int nuevo) {
        // Widths that MostrarFilas sets itself are not reported back; the operator's widths reach
        // the core in twips.
        if (actualizando_) return;
        frm_.ColumnaRedimensionada(static_cast<size_t>(c), Twips(nuevo));
    });
    connect(ListView1->horizontalScrollBar(), &QScrollBar::valueChanged, this, [this] { ColocarCajas(); });
    connect(ListView1->selectionModel(), &QItemSelectionModel::currentRowChanged, this,
            [this](const QModelIndex& actual) {
                // The core hears only selections the operator makes; -1 stands for no current row.
                if (!actualizando_) frm_.Seleccionar(actual.isValid() ? actual.row() : -1);
            });

    // What the core changed, shown again.
    frm_.Vista.FilasCambiadas = [this] { MostrarFilas(); };
    frm_.Vista.SeleccionCambiada = [this] { MostrarSeleccion(); };
    frm_.Vista.CajaCambiada = [this](int caja) { MostrarCaja(caja); };
    frm_.Vista.EnfocarCaja = [this](int caja) {
        if (QLineEdit* c = Caja(caja)) c->setFocus();
    };
    frm_.Vista.EnfocarLista = [this] { ListView1->setFocus(); };
    frm_.Vista.DisposicionCambiada = [this] {
        ColocarCajas();
        ColocarBotones();
    };
    // When the core hides the window, the dialog ends as Accepted; reject is the path for Escape
    // and the close box.
    frm_.Vista.Ocultar = [this] { done(QDialog::Accepted); };

    // The first paint of rows, boxes and selection comes from the core's state as it stands when
    // the window is built.
    MostrarFilas();
    for (size_t k = 0; k < frm_.Cajas.size(); ++k) MostrarCaja(static_cast<int>(k));
    MostrarSeleccion();

    // The window as wide as the core computed, the frame taken off.
    resize(Pixeles(frm_.Geo.AnchoVentana - 120), Pixeles(frm_.Geo.AltoVentana - 450));
}

FrmCons3::~FrmCons3() { frm_.Vista = {}; }

// Twips are rounded to the nearest whole twip before conversion: 22.6 becomes 23.
int FrmCons3::Pixeles(double twips) const { return TwipsAPixeles(static_cast<int>(twips + 0.5), this); }

double FrmCons3::Twips(int pixeles) const {
    double dpi = logicalDpiX();
    if (dpi <= 0) dpi = 96;
    // At 96 dpi a pixel is 15 twips, so 100 pixels give 1500; at 144 dpi the same 100 pixels give
    // 1000. A dpi of 0 or less is taken as 96.
    return pixeles * 15.0 * 96.0 / dpi;
}

int FrmCons3::MostrarModal() {
    AjustarAPantalla(this);
    // The first search box, if the core has one, has the focus when the dialog opens.
    if (QLineEdit* c = Caja(0)) c->setFocus();
    return exec();
}

void FrmCons3::reject() {
    // Escape and the close box: the lookup ends as "&Cancelar" for the caller.
    if (!frm_.Oculto) frm_.CerrarVentana();
    QDialog::done(QDialog::Rejected);
}

QLineEdit* FrmCons3::Caja(int caja) {
    if (caja < 0) return nullptr;
    // Boxes are created on demand in index order, up to the number the core has: with 3 boxes in
    // frm_.Cajas, Caja(5) creates boxes 0 to 2 and returns nullptr.
    while (static_cast<int>(CmbSearch.size()) <= caja && CmbSearch.size() < frm_.Cajas.size()) {
        const int k = static_cast<int>(CmbSearch.size());
        auto* e = new QLineEdit(franja_);
        e->setObjectName("CmbSearch");
        // The "Index" property stores each box's position.
        e->setProperty("Index", k);
        if (k == 0) e->setToolTip("F5 realiza nueva busqueda");
        e->installEventFilter(this);
        // Any change of the text runs the find, typed or written by the
        // program; what the core itself wrote comes back guarded.
        connect(e, &QLineEdit::textChanged, this, [this, k](const QString& texto) {
            if (!actualizando_) frm_.CambioCaja(k, texto.toStdString());
        });
        CmbSearch.push_back(e);
    }
    return caja < static_cast<int>(CmbSearch.size()) ? CmbSearch[static_cast<size_t>(caja)] : nullptr;
}

void FrmCons3::MostrarCaja(int caja) {
    QLineEdit* e = Caja(caja);
    if (!e) return;
    const auto& c = frm_.Cajas[static_cast<size_t>(caja)];
    actualizando_ = true;
    // The text is replaced only when it differs, so a box whose text already matches fires no
    // textChanged and keeps its cursor.
    if (e->text().toStdString() != c.Texto) e->setText(Q(c.Texto));
    actualizando_ = false;
    e->setAccessibleName(Q(c.Campo.empty() ? std::string("Busqueda") : c.Campo));
    e->setVisible(c.Visible);
}

void FrmCons3::MostrarFilas() {
    // The guard covers the column resizes below, so the widths the core gave are not reported back
    // as the operator's.
    actualizando_ = true;
    Modelo->Reiniciar();
    QHeaderView* h = ListView1->horizontalHeader();
    // A list of one column (the option pickers) fills the window's width.
    const bool llenar = frm_.NumColumnas() == 1;
    h->setStretchLastSection(llenar);
    if (!llenar)
        for (size_t i = 0; i < frm_.NumColumnas(); ++i)
            h->resizeSection(static_cast<int>(i), Pixeles(frm_.Columnas()[i].Ancho));
    actualizando_ = false;
    // The boxes are refreshed after the rows, because the number of boxes may have changed with
    // them.
    for (size_t k = 0; k < frm_.Cajas.size(); ++k) MostrarCaja(static_cast<int>(k));
    // The sort indicator: the column that sorts the list and its direction.
    h->setSortIndicatorShown(frm_.Ordenada && frm_.NumColumnas() > 0);
    // The arrow sits on the clamped column from ColumnaOrdenada, so a ColumnaOrden past the last
    // column never names a missing section.
    if (frm_.Ordenada && frm_.NumColumnas() > 0)
        h->setSortIndicator(static_cast<int>(Modelo->ColumnaOrdenada()),
                            frm_.Descendente ? Qt::DescendingOrder : Qt::AscendingOrder);
    setWindowTitle(Q(frm_.Caption));
    cmdNuevaBusqueda->setVisible(frm_.NuevaBusquedaVisible);
    ColocarCajas();
    MostrarSeleccion();
}

void FrmCons3::MostrarSeleccion() {
    // A negative position clears the selection.
    const long p = frm_.Seleccion();
    if (p < 0) {
        ListView1->clearSelection();
        return;
    }
    QModelIndex i = Modelo->index(static_cast<int>(p), 0);
    // The guard keeps currentRowChanged from sending the core back the row it chose itself.
    actualizando_ = true;
    ListView1->selectionModel()->setCurrentIndex(i, QItemSelectionModel::ClearAndSelect | QItemSelectionModel::Rows);
    actualizando_ = false;
    ListView1->scrollTo(i);
}

void FrmCons3::ColocarCajas() {
    // Each box over its column, moving with the list's horizontal scrolling.
    QHeaderView* h = ListView1->horizontalHeader();
    const int alto = fontMetrics().height() + 8;
    franja_->setFixedHeight(alto);
    // The offset from the strip's left edge to the list's viewport aligns the boxes with the
    // columns; sectionViewportPosition goes negative as the list scrolls right, so the boxes move
    // with it.
    const int desplazamiento = ListView1->viewport()->mapTo(this, QPoint(0, 0)).x() - franja_->pos().x();
    for (size_t k = 0; k < frm_.Cajas.size(); ++k) {
        QLineEdit* e = Caja(static_cast<int>(k));
        if (!e) continue;
        if (k < frm_.NumColumnas()) {
            // Over its column, 50 twips narrower than the column.
            const int x = desplazamiento + h->sectionViewportPosition(static_cast<int>(k));
            // A box is at least 10 pixels wide, however narrow its column.
            e->setGeometry(x, 0, std::max(10, h->sectionSize(static_cast<int>(k)) - Pixeles(50)), alto);
            e->setVisible(frm_.Cajas[k].Visible);
        } else {
            // A box with no column of its own can only show when it is box 0; the others stay
            // hidden.
            e->setVisible(frm_.Cajas[k].Visible && k == 0);
        }
    }
}

void FrmCons3::ColocarBotones() {
    const auto& g = frm_.Geo;
    // The frame's height and every button's rectangle come from the core's geometry in twips.
    marco_->setFixedHeight(Pixeles(g.Marco.Alto));
    auto colocar = [this](QPushButton* b, const Lib_FrmCons3::Rect& r) {
        b->setGeometry(Pixeles(r.Izquierda), Pixeles(r.Arriba), Pixeles(r.Ancho), Pixeles(r.Alto));
    };
    colocar(cmdAceptar, g.Aceptar);
    colocar(cmdCancelar, g.Cancelar);
    colocar(cmdNuevaBusqueda, g.NuevaBusqueda);
}

void FrmCons3::resizeEvent(QResizeEvent* evento) {
    QDialog::resizeEvent(evento);
    // The core lays the window out in twips, caption included; the buttons
    // are laid against the width of their frame.
    const QMargins m = layout()->contentsMargins();
    // The width reported excludes the layout's margins; the height gets the 450 twips that the
    // constructor took off.
    frm_.Form_Resize(Twips(width() - m.left() - m.right()), Twips(height()) + 450);
}

// Keys are turned into the core's codes; 0 means a key the core is not told about.
int FrmCons3::CodigoTecla(int t) {
    switch (t) {
        case Qt::Key_Return:
        case Qt::Key_Enter: return Tecla::Enter;
        case Qt::Key_Space: return Tecla::Espacio;
        case Qt::Key_PageUp: return Tecla::RePag;
        case Qt::Key_PageDown: return Tecla::AvPag;
        case Qt::Key_Up: return Tecla::Arriba;
        case Qt::Key_Down: return Tecla::Abajo;
        case Qt::Key_Insert: return Tecla::Insertar;
        case Qt::Key_Delete: return Tecla::Suprimir;
        case Qt::Key_Backspace: return Tecla::Retroceso;
        default: break;
    }
    // Function keys count up from 112: F1 gives 112 and F5 gives 116.
    if (t >= Qt::Key_F1 && t <= Qt::Key_F24) return 112 + (t - Qt::Key_F1);
    // Digits, capitals and the signs between them carry their own character code.
    if (t >= 47 && t <= 93) return t;
    return 0;
}

bool FrmCons3::eventFilter(QObject* objeto, QEvent* evento) {
    if (evento->type() == QEvent::KeyPress) {
        auto* e = static_cast<QKeyEvent*>(evento);
        const int tecla = CodigoTecla(e->key());
        // The form sees F12 before any control.
        if (tecla == Tecla::F12 && frm_.TeclaFormulario(tecla, Shift(e))) return true;
        if (objeto == ListView1) {
            // A list key goes to the core first; Space ticks a row only when the core declines it,
            // and all other keys are left to the view.
            if (tecla != 0 && frm_.TeclaLista(tecla, Shift(e))) return true;
            if (tecla == Tecla::Espacio && frm_.ListaConMarcas) {
                // Space ticks or unticks the selected row, whichever cell is current.
                const long p = frm_.Seleccion();
                if (p >= 0) {
                    QModelIndex i = Modelo->index(static_cast<int>(p), 0);
                    Modelo->setData(i, frm_.Marcada(static_cast<size_t>(p)) ? Qt::Unchecked : Qt::Checked,
                                    Qt::CheckStateRole);
                }
                return true;
            }
            return false;
        }
        // Keys in a search box go to the core with that box's index; unhandled keys stay with the
        // QLineEdit.
        for (size_t k = 0; k < CmbSearch.size(); ++k)
            if (objeto == CmbSearch[k] && tecla != 0 && frm_.TeclaCaja(static_cast<int>(k), tecla, Shift(e)))
                return true;
        return false;
    }
    if (evento->type() == QEvent::FocusIn) {
        // Focus entering a box is reported with its index and is not consumed, so the box still
        // takes the focus.
        for (size_t k = 0; k < CmbSearch.size(); ++k)
            if (objeto == CmbSearch[k]) frm_.FocoCaja(static_cast<int>(k));
    }
    return QDialog::eventFilter(objeto, evento);
}

}  // namespace holdara
