#include "settings/FrmHoldara.h"

#include <QApplication>
#include <QCheckBox>
#include <QCloseEvent>
#include <QComboBox>
#include <QFile>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QListWidget>
#include <QPushButton>
#include <QVBoxLayout>

#include "comparar/FrmComparar.h"
#include "mapa/FrmMapaGrupo.h"
#include "startup/InicioSistema.h"
#include "startup/ModGlobal.h"

namespace holdara {

namespace {
QString Q(const std::string& s) { return QString::fromStdString(s); }
}  // namespace

FrmHoldara::FrmHoldara(ModGlobal& global, QWidget* padre) : QWidget(padre), g_(global), modelo_(global) {
    setObjectName("FrmHoldara");
    setWindowTitle("Holdara");

    Label1 = new QLabel("Empresa:", this);
    Label1->setObjectName("Label1");
    cboEmpresas = new QComboBox(this);
    cboEmpresas->setObjectName("cboEmpresas");
    cboEmpresas->setAccessibleName("Empresa");
    cboEmpresas->setMinimumContentsLength(30);
    cboEmpresas->setSizeAdjustPolicy(QComboBox::AdjustToMinimumContentsLengthWithIcon);
    cboEmpresas->setPlaceholderText("(elija una empresa del grupo)");
    Label1->setBuddy(cboEmpresas);

    Label2 = new QLabel(QString::fromUtf8("  Tipos de Actualización"), this);
    Label2->setObjectName("Label2");
    auto caja = [this](const char* nombre, const QString& texto) {
        auto* c = new QCheckBox(texto, this);
        c->setObjectName(nombre);
        c->setAccessibleName(texto);
        return c;
    };
    ChkInsert = caja("ChkInsert", "Insert");
    chkUpdate = caja("chkUpdate", "Update");
    chkDelete = caja("chkDelete", "Delete");
    chkDeshabilitar = caja("chkDeshabilitar", "Deshabilitar");

    Label3 = new QLabel("   Seleccione las Tablas que desea mantener actualizadas.", this);
    Label3->setObjectName("Label3");
    lstTablas = new QListWidget(this);
    lstTablas->setObjectName("lstTablas");
    lstTablas->setAccessibleName("Seleccione las Tablas que desea mantener actualizadas.");
    lstTablas->setSelectionMode(QAbstractItemView::MultiSelection);
    // The list's preferred size; on a small screen it may shrink (it scrolls)
    // so that the window fits.
    lstTablas->setMinimumSize(240, 120);
    resize(680, 490);
    Label3->setBuddy(lstTablas);

    auto* grupos = new QGroupBox(this);
    grupos->setObjectName("framGrupos");
    auto* columnaGrupos = new QVBoxLayout(grupos);
    for (size_t i = 0; i < ChkTablas.size(); ++i) {
        const QString texto = QString::fromUtf8(ModeloHoldara::Grupos[i].Caption);
        ChkTablas[i] = caja("ChkTablas", texto);
        ChkTablas[i]->setProperty("Index", static_cast<int>(i));
        ChkTablas[i]->setProperty("Tag", ModeloHoldara::Grupos[i].Tag);
        // The accessible name without the mnemonic marker.
        ChkTablas[i]->setAccessibleName(QString(texto).remove('&'));
        columnaGrupos->addWidget(ChkTablas[i]);
    }
    columnaGrupos->addStretch();

    CmdMarcar = new QPushButton("Marcar", this);
    CmdMarcar->setObjectName("CmdMarcar");
    CmdMarcar->setAccessibleName("Marcar");
    cmdAplicar = new QPushButton("&Aplicar", this);
    cmdAplicar->setObjectName("cmdAplicar");
    cmdAplicar->setAccessibleName("Aplicar");
    cmdMapa = new QPushButton("Mapa del Grupo...", this);
    cmdMapa->setObjectName("cmdMapa");
    cmdMapa->setAccessibleName("Mapa del Grupo");
    cmdMapa->setToolTip("Los enlaces de todas las empresas del grupo y lo que los haría fallar");
    cmdComparar = new QPushButton("Comparar...", this);
    cmdComparar->setObjectName("cmdComparar");
    cmdComparar->setAccessibleName("Comparar");
    cmdComparar->setToolTip("Las tablas del enlace grabado comparadas con las de la empresa de destino");
    lblMostrar = new QLabel("...", this);
    lblMostrar->setObjectName("lblMostrar");

    // Layout: company on top, kinds of change, then tables and groups side by side.
    auto* raiz = new QVBoxLayout(this);
    auto* filaEmpresa = new QHBoxLayout;
    filaEmpresa->addWidget(Label1);
    filaEmpresa->addWidget(cboEmpresas, 1);
    raiz->addLayout(filaEmpresa);
    raiz->addWidget(Label2);
    auto* filaTipos = new QHBoxLayout;
    for (QCheckBox* c : {ChkInsert, chkUpdate, chkDelete}) filaTipos->addWidget(c);
    filaTipos->addStretch();
    filaTipos->addWidget(chkDeshabilitar);
    raiz->addLayout(filaTipos);
    raiz->addWidget(Label3);
    auto* filaTablas = new QHBoxLayout;
    filaTablas->addWidget(lstTablas, 1);
    auto* derecha = new QVBoxLayout;
    derecha->addWidget(grupos, 1);
    auto* botones = new QHBoxLayout;
    botones->addWidget(CmdMarcar);
    botones->addWidget(cmdAplicar);
    botones->addWidget(cmdMapa);
    botones->addWidget(cmdComparar);
    derecha->addLayout(botones);
    filaTablas->addLayout(derecha);
    raiz->addLayout(filaTablas, 1);
    raiz->addWidget(lblMostrar);

    // Events.
    connect(cboEmpresas, &QComboBox::currentIndexChanged, this, [this](int i) {
        if (!actualizando_) modelo_.cboEmpresasIndice = i;
    });
    auto tipo = [this](QCheckBox* c, bool ModeloHoldara::*campo) {
        connect(c, &QCheckBox::toggled, this, [this, campo](bool v) {
            if (!actualizando_) modelo_.*campo = v;
        });
    };
    tipo(ChkInsert, &ModeloHoldara::ChkInsert);
    tipo(chkUpdate, &ModeloHoldara::chkUpdate);
    tipo(chkDelete, &ModeloHoldara::chkDelete);
    tipo(chkDeshabilitar, &ModeloHoldara::chkDeshabilitar);
    for (size_t i = 0; i < ChkTablas.size(); ++i) {
        connect(ChkTablas[i], &QCheckBox::toggled, this, [this, i](bool v) {
            if (actualizando_) return;
            TomarSeleccion();
            modelo_.FijarChkTablas(static_cast<int>(i), v ? 1 : 0);
        });
    }
    connect(lstTablas, &QListWidget::itemSelectionChanged, this, [this] {
        if (!actualizando_) TomarSeleccion();
    });
    connect(lstTablas, &QListWidget::currentRowChanged, this, [this](int fila) {
        if (!actualizando_) modelo_.lstTablasActual = fila;
    });
    connect(CmdMarcar, &QPushButton::clicked, this, [this] {
        TomarSeleccion();
        modelo_.CmdMarcar_Click();
    });
    connect(cmdAplicar, &QPushButton::clicked, this, [this] {
        TomarSeleccion();
        modelo_.cmdAplicar_Click();
    });
    connect(cmdMapa, &QPushButton::clicked, this, &FrmHoldara::AbrirMapa);
    connect(cmdComparar, &QPushButton::clicked, this, &FrmHoldara::AbrirComparacion);
    modelo_.AlCambiar = [this] { MostrarModelo(); };
}

FrmMapaGrupo* FrmHoldara::Mapa() const { return mapa_.data(); }

void FrmHoldara::AbrirMapa() {
    // One map window; opening it again reads the group afresh.
    if (mapa_) {
        mapa_->Actualizar();
    } else {
        mapa_ = new FrmMapaGrupo(g_, this);
        mapa_->setAttribute(Qt::WA_DeleteOnClose);
    }
    mapa_->show();
    mapa_->raise();
    mapa_->activateWindow();
}

FrmComparar* FrmHoldara::Comparacion() const { return comparacion_.data(); }

void FrmHoldara::AbrirComparacion() {
    // One comparison window; opening it again compares afresh (the link as recorded now).
    if (comparacion_) {
        comparacion_->Actualizar();
    } else {
        comparacion_ = new FrmComparar(g_, this);
        comparacion_->setAttribute(Qt::WA_DeleteOnClose);
    }
    comparacion_->show();
    comparacion_->raise();
    comparacion_->activateWindow();
}

void FrmHoldara::Form_Load() {
    std::string conexion;
    InicioSistema inicio(g_);
    inicio.Ejecutar(false, "", conexion, 3);
    AplicarSkin();
    modelo_.Form_Load();
    MostrarModelo();
}

void FrmHoldara::AplicarSkin() {
    // A skin that cannot be read leaves the platform's own style.
    SkinElegido skin = InicioSistema(g_).ElegirSkin();
    QFile archivo(Q(skin.Archivo));
    if (archivo.open(QIODevice::ReadOnly)) setStyleSheet(QString::fromUtf8(archivo.readAll()));
}

void FrmHoldara::MostrarModelo() {
    actualizando_ = true;
    cboEmpresas->clear();
    for (const auto& e : modelo_.cboEmpresas) {
        cboEmpresas->addItem(Q(e.Nombre), Q(e.Linea));
        cboEmpresas->setItemData(cboEmpresas->count() - 1, Q(e.Base + " | " + e.Servidor), Qt::ToolTipRole);
    }
    cboEmpresas->setCurrentIndex(modelo_.cboEmpresasIndice);
    ChkInsert->setChecked(modelo_.ChkInsert);
    chkUpdate->setChecked(modelo_.chkUpdate);
    chkDelete->setChecked(modelo_.chkDelete);
    chkDeshabilitar->setChecked(modelo_.chkDeshabilitar);
    for (size_t i = 0; i < ChkTablas.size(); ++i) ChkTablas[i]->setChecked(modelo_.ChkTablas[i] != 0);
    if (lstTablas->count() != static_cast<int>(modelo_.lstTablas.size())) {
        lstTablas->clear();
        for (const auto& f : modelo_.lstTablas) lstTablas->addItem(Q(f.Nombre));
    }
    for (int i = 0; i < lstTablas->count(); ++i)
        lstTablas->item(i)->setSelected(modelo_.lstTablas[static_cast<size_t>(i)].Seleccionada);
    if (modelo_.lstTablasActual >= 0 && lstTablas->currentRow() != modelo_.lstTablasActual)
        lstTablas->setCurrentRow(modelo_.lstTablasActual, QItemSelectionModel::NoUpdate);
    actualizando_ = false;
}

void FrmHoldara::TomarSeleccion() {
    for (int i = 0; i < lstTablas->count() && i < static_cast<int>(modelo_.lstTablas.size()); ++i)
        modelo_.lstTablas[static_cast<size_t>(i)].Seleccionada = lstTablas->item(i)->isSelected();
    modelo_.lstTablasActual = lstTablas->currentRow();
}

void FrmHoldara::keyPressEvent(QKeyEvent* evento) {
    if (evento->key() == Qt::Key_Escape) {
        close();
        return;
    }
    QWidget::keyPressEvent(evento);
}

void FrmHoldara::closeEvent(QCloseEvent* evento) {
    // Closing the window ends the program at once: the event loop ends
    // without asking other windows (a progress notice refuses its close box).
    evento->accept();
    QApplication::exit(0);
}

}  // namespace holdara
