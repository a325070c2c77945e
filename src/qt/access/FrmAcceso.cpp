#include "access/FrmAcceso.h"

#include <QApplication>
#include <QComboBox>
#include <QEvent>
#include <QFrame>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMouseEvent>
#include <QPushButton>
#include <QScreen>

#include "ui/Pantallas.h"
#include "ui/Twips.h"

namespace holdara {

namespace {
QString Q(const std::string& s) { return QString::fromStdString(s); }

bool EsTabulador(QEvent* evento) {
    const int tecla = static_cast<QKeyEvent*>(evento)->key();
    return tecla == Qt::Key_Tab || tecla == Qt::Key_Backtab;
}

QLineEdit* CrearCaja(QWidget* padre, const char* nombre, const QString& tooltip, QRect r) {
    auto* caja = new QLineEdit(padre);
    caja->setObjectName(nombre);
    caja->setToolTip(tooltip);
    caja->setAccessibleName(tooltip.trimmed());
    caja->setGeometry(r);
    return caja;
}
}  // namespace

FrmAcceso::FrmAcceso(ModeloAcceso& modelo, QWidget* padre) : QDialog(padre), modelo_(modelo) {
    setObjectName("frmAcceso");
    setWindowTitle("Control de Acceso");
    setModal(true);
    // The dialog's geometry is measured for the suite's 8-point dialog font.
    QFont letra = font();
    letra.setPointSizeF(8);
    setFont(letra);
    setFixedSize(TwipsAPixeles(6780, this), TwipsAPixeles(3360, this));
    auto T = [this](int l, int t, int w, int h) { return RectTwips(l, t, w, h, this); };

    auto* label1 = new QLabel("Complete los datos de conexion", this);
    label1->setObjectName("Label1");
    label1->setGeometry(T(0, 120, 3375, 255));

    auto* framAcceso = new QFrame(this);
    framAcceso->setObjectName("framAcceso");
    framAcceso->setFrameShape(QFrame::StyledPanel);
    framAcceso->setGeometry(T(0, 360, 3375, 2340));
    framAcceso->setAccessibleName("Datos de conexion");

    TxtUserId = CrearCaja(framAcceso, "TxtUserId", "Ingrese el nombre de usuario", T(120, 240, 3135, 345));
    TxtUserPassword = CrearCaja(framAcceso, "TxtUserPassword", QString::fromUtf8("Ingrese la contraseña"),
                                T(120, 600, 3135, 345));
    TxtUserPassword->setEchoMode(QLineEdit::Password);
    // Each character shown as "*", whatever mask the platform's style draws.
    TxtUserPassword->setStyleSheet("QLineEdit { lineedit-password-character: 42; }");
    TxtDbName = CrearCaja(framAcceso, "TxtDbName", "ingrese el nombre de la base de datos", T(120, 960, 3135, 345));
    TxtServidor =
        CrearCaja(framAcceso, "TxtServidor", "ingrese el nombre del servidor e instancia", T(120, 1320, 3135, 345));

    CboPlataformaDB = new QComboBox(framAcceso);
    CboPlataformaDB->setObjectName("CboPlataformaDB");
    CboPlataformaDB->addItems({"SQL Server", "ORACLE"});
    CboPlataformaDB->setGeometry(T(105, 1890, 2190, 315));
    CboPlataformaDB->setAccessibleName("Plataforma");

    TxtPuerto = CrearCaja(framAcceso, "TxtPuerto", "Ingrese el Puerto ", T(2520, 1920, 735, 330));

    auto* label2 = new QLabel("Conexiones registradas", this);
    label2->setObjectName("Label1_1");
    label2->setGeometry(T(3480, 120, 3255, 255));

    lstBases = new QListWidget(this);
    lstBases->setObjectName("lstBases");
    lstBases->setGeometry(T(3480, 480, 3255, 2205));
    lstBases->setAccessibleName("Conexiones registradas");
    label2->setBuddy(lstBases);

    auto boton = [this, &T](const char* nombre, const QString& texto, QRect r) {
        auto* b = new QPushButton(texto, this);
        b->setObjectName(nombre);
        b->setAccessibleName(texto);
        b->setGeometry(r);
        // Enter on a focused button presses that button.
        b->setAutoDefault(true);
        return b;
    };
    bcAceptar = boton("bcAceptar", "Aceptar", T(0, 2880, 1590, 375));
    bcCancelar = boton("bcCancelar", "Cancelar", T(1800, 2880, 1590, 372));
    CmdRegistrar = boton("CmdRegistrar", "Registrar", T(3600, 2880, 1095, 255));
    CmdLineaComando = boton("CmdLineaComando", "Crear Acceso Directo", T(4800, 2880, 1950, 255));
    bcAceptar->setDefault(true);

    // Tab order: user, password, database, server, then the rest.
    setTabOrder(TxtUserId, TxtUserPassword);
    setTabOrder(TxtUserPassword, TxtDbName);
    setTabOrder(TxtDbName, TxtServidor);
    setTabOrder(TxtServidor, CboPlataformaDB);
    setTabOrder(CboPlataformaDB, TxtPuerto);
    setTabOrder(TxtPuerto, lstBases);
    setTabOrder(lstBases, bcAceptar);
    setTabOrder(bcAceptar, bcCancelar);
    setTabOrder(bcCancelar, CmdRegistrar);
    setTabOrder(CmdRegistrar, CmdLineaComando);

    // Box changes run the prompt rule; the user box runs it when it gets focus.
    auto alCambiar = [this](QLineEdit* caja, CajaAcceso cual) {
        connect(caja, &QLineEdit::textChanged, this, [this, caja, cual](const QString& texto) {
            if (actualizando_) return;
            modelo_.Texto(cual) = texto.toStdString();
            if (cual != CajaAcceso::TxtUserId && cual != CajaAcceso::TxtPuerto) MensajeInicial(caja);
        });
    };
    alCambiar(TxtUserId, CajaAcceso::TxtUserId);
    alCambiar(TxtUserPassword, CajaAcceso::TxtUserPassword);
    alCambiar(TxtDbName, CajaAcceso::TxtDbName);
    alCambiar(TxtServidor, CajaAcceso::TxtServidor);
    alCambiar(TxtPuerto, CajaAcceso::TxtPuerto);
    TxtUserId->installEventFilter(this);
    lstBases->installEventFilter(this);
    lstBases->viewport()->installEventFilter(this);
    connect(CboPlataformaDB, &QComboBox::currentIndexChanged, this, [this](int i) {
        if (!actualizando_) modelo_.CboPlataformaDB = i;
    });

    // A move of the selection (mouse or keys) is the list's click.
    connect(lstBases, &QListWidget::currentRowChanged, this, [this](int fila) {
        if (actualizando_ || fila < 0) return;
        modelo_.SeleccionarBase(fila);
        modelo_.lstBases_Click();
        MostrarModelo();
    });
    connect(lstBases, &QListWidget::itemDoubleClicked, this, [this](QListWidgetItem*) {
        modelo_.SeleccionarBase(lstBases->currentRow());
        modelo_.AsignarDatosBase();
        MostrarModelo();
        Cerrar(true);
    });

    connect(bcAceptar, &QPushButton::clicked, this, [this] { Cerrar(true); });
    connect(bcCancelar, &QPushButton::clicked, this, [this] { Cerrar(false); });
    connect(CmdRegistrar, &QPushButton::clicked, this, [this] {
        TomarCajas();
        modelo_.CmdRegistrar_Click();
        MostrarModelo();
    });
    connect(CmdLineaComando, &QPushButton::clicked, this, [this] {
        TomarCajas();
        modelo_.CmdLineaComando_Click();
        MostrarModelo();
    });

    modelo_.AlCambiar = [this] { MostrarModelo(); };
    MostrarModelo();
}

int FrmAcceso::MostrarModal() {
    // Centred on the screen.
    AjustarAPantalla(this);
    MostrarModelo();
    modelo_.Aceptar = false;  // the close box cancels too
    int r = exec();
    modelo_.AlCambiar = nullptr;
    return r;
}

void FrmAcceso::MostrarModelo() {
    actualizando_ = true;
    auto fijar = [](QLineEdit* caja, const std::string& texto) {
        if (caja->text().toStdString() != texto) caja->setText(Q(texto));
    };
    fijar(TxtUserId, modelo_.TxtUserId);
    fijar(TxtUserPassword, modelo_.TxtUserPassword);
    fijar(TxtDbName, modelo_.TxtDbName);
    fijar(TxtServidor, modelo_.TxtServidor);
    fijar(TxtPuerto, modelo_.TxtPuerto);
    CboPlataformaDB->setCurrentIndex(modelo_.CboPlataformaDB);
    if (lstBases->count() != static_cast<int>(modelo_.lstBases.size())) {
        lstBases->clear();
        for (const auto& n : modelo_.lstBases) lstBases->addItem(Q(n));
    } else {
        for (int i = 0; i < lstBases->count(); ++i) lstBases->item(i)->setText(Q(modelo_.lstBases[i]));
    }
    if (lstBases->currentRow() != modelo_.lstBasesIndice) lstBases->setCurrentRow(modelo_.lstBasesIndice);
    // Boxes holding their prompt: text colour 2, caret at 0, prompt selected.
    for (auto [caja, cual] : {std::pair{TxtUserId, CajaAcceso::TxtUserId},
                              std::pair{TxtDbName, CajaAcceso::TxtDbName},
                              std::pair{TxtServidor, CajaAcceso::TxtServidor}}) {
        if (modelo_.MuestraPrompt(cual)) {
            QPalette p = caja->palette();
            p.setColor(QPalette::Text, QColor(2, 0, 0));
            p.setColor(QPalette::Base, Qt::white);  // the prompt's colour needs a light box
            caja->setPalette(p);
            // Selected backwards, so that the caret and the view stay at its start.
            int largo = static_cast<int>(ModeloAcceso::Prompt(cual).size());
            caja->setSelection(largo, -largo);
        }
    }
    actualizando_ = false;
}

void FrmAcceso::TomarCajas() {
    modelo_.TxtUserId = TxtUserId->text().toStdString();
    modelo_.TxtUserPassword = TxtUserPassword->text().toStdString();
    modelo_.TxtDbName = TxtDbName->text().toStdString();
    modelo_.TxtServidor = TxtServidor->text().toStdString();
    modelo_.TxtPuerto = TxtPuerto->text().toStdString();
    modelo_.CboPlataformaDB = CboPlataformaDB->currentIndex();
}

void FrmAcceso::MensajeInicial(QLineEdit* caja) {
    CajaAcceso cual = caja == TxtUserId         ? CajaAcceso::TxtUserId
                      : caja == TxtUserPassword ? CajaAcceso::TxtUserPassword
                      : caja == TxtDbName       ? CajaAcceso::TxtDbName
                      : caja == TxtServidor     ? CajaAcceso::TxtServidor
                                                : CajaAcceso::TxtPuerto;
    if (auto seleccion = modelo_.MensajeInicial(cual)) {
        actualizando_ = true;
        caja->setText(Q(modelo_.Texto(cual)));
        QPalette p = caja->palette();
        p.setColor(QPalette::Text, QColor(2, 0, 0));
        p.setColor(QPalette::Base, Qt::white);  // the prompt's colour needs a light box
        caja->setPalette(p);
        caja->setCursorPosition(0);
        caja->setSelection(*seleccion, -*seleccion);
        caja->update();
        actualizando_ = false;
    }
}

bool FrmAcceso::eventFilter(QObject* objeto, QEvent* evento) {
    if (objeto == TxtUserId && evento->type() == QEvent::FocusIn) {
        MensajeInicial(TxtUserId);
    } else if (objeto == lstBases && evento->type() == QEvent::KeyPress && !EsTabulador(evento)) {
        // Key down shows the entry selected before the key moves the selection.
        // Tab only moves the focus on: the list never sees it as its key, and
        // leaving the list must not wipe the login typed before.
        modelo_.SeleccionarBase(lstBases->currentRow());
        modelo_.AsignarDatosBase();
        MostrarModelo();
    } else if (objeto == lstBases->viewport() && evento->type() == QEvent::MouseButtonPress) {
        // A click on the entry already selected is the list's click too (a
        // click on another one arrives as the change of the current row).
        auto* e = static_cast<QMouseEvent*>(evento);
        QListWidgetItem* item = lstBases->itemAt(e->position().toPoint());
        if (item && e->button() == Qt::LeftButton && lstBases->row(item) == lstBases->currentRow()) {
            modelo_.SeleccionarBase(lstBases->currentRow());
            modelo_.lstBases_Click();
            MostrarModelo();
        }
    }
    return QDialog::eventFilter(objeto, evento);
}

void FrmAcceso::keyPressEvent(QKeyEvent* evento) {
    // Enter accepts and Escape cancels, as the dialog's two buttons; Enter on
    // a focused button never gets here (the button takes it).
    if (evento->key() == Qt::Key_Escape) return Cerrar(false);
    if (evento->key() == Qt::Key_Return || evento->key() == Qt::Key_Enter) return Cerrar(true);
    QDialog::keyPressEvent(evento);
}

void FrmAcceso::Cerrar(bool aceptar) {
    TomarCajas();
    // A connection without a server cannot be tried: the dialog stays.
    if (aceptar && modelo_.CajaQueFalta()) {
        TxtServidor->setFocus();
        TxtServidor->selectAll();
        return;
    }
    modelo_.Aceptar = aceptar;
    if (aceptar) accept(); else reject();
}

}  // namespace holdara
