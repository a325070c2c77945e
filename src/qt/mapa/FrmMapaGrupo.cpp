/*
 * Shows the group map and reads it on a worker thread. Actualizar gathers the registered companies
 * on the window's thread, adding the open one from DB_Dll, then starts hilo_, which reads each
 * company through LectorMapaGrupo and queues AlLeer back with the map or an error text. AlLeer
 * lays the map out, fills the tooltips, the marks list and the status, and turns the buttons back
 * on. The leyendo_ flag blocks a second reading and turns a close during a reading into a hide,
 * which AlLeer completes through cerrarAlLeer_. Guardar writes the layout the view shows as PNG or
 * SVG through QSaveFile.
 */
#include "mapa/FrmMapaGrupo.h"

#include <QCloseEvent>
#include <QFileDialog>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QListWidget>
#include <QPushButton>
#include <QSaveFile>
#include <QVBoxLayout>

#include "db/DB_Dll.h"
#include "mapa/EscritorSvgMapa.h"
#include "mapa/LectorMapaGrupo.h"
#include "mapa/VistaMapaGrupo.h"
#include "startup/Aplicacion.h"
#include "startup/ModGlobal.h"
#include "ui/InterfazUsuario.h"
#include "ui/MarcoInforme.h"
#include "ui/Pantallas.h"
#include "util/Utilidades.h"

namespace holdara {

namespace {

QString Q(const std::string& s) { return QString::fromStdString(s); }
constexpr const char* kTitulo = "Mapa del Grupo";

}  // namespace

FrmMapaGrupo::FrmMapaGrupo(ModGlobal& global, QWidget* padre) : QWidget(padre, Qt::Window), g_(global) {
    setObjectName("FrmMapaGrupo");
    setWindowTitle(kTitulo);

    vista = new VistaMapaGrupo(this);
    lblMarcas = new QLabel("&Marcas:", this);
    lblMarcas->setObjectName("lblMarcas");
    lstMarcas = new QListWidget(this);
    lstMarcas->setObjectName("lstMarcas");
    lstMarcas->setAccessibleName("Marcas");
    // The height limit keeps most of the window for the drawing.
    lstMarcas->setMaximumHeight(140);
    const MarcoInforme marco = ArmarMarcoInforme(this, vista, lblMarcas, lstMarcas, "A&ctualizar", "Actualizar",
                                                 "Guarda el mapa como imagen SVG o PNG");
    lblEstado = marco.Estado;
    cmdGuardar = marco.Guardar;
    cmdActualizar = marco.Actualizar;
    cmdCerrar = marco.Cerrar;

    // The drawing's own size, on a screen that has room for it.
    resize(960, 720);
    AjustarAPantalla(this, padre);

    connect(cmdGuardar, &QPushButton::clicked, this, &FrmMapaGrupo::ElegirArchivo);
    connect(cmdActualizar, &QPushButton::clicked, this, &FrmMapaGrupo::Actualizar);
    // The first reading starts as soon as the window is built.
    Actualizar();
}

FrmMapaGrupo::~FrmMapaGrupo() {
    // A reading still under way holds up destruction until lector.Leer returns.
    if (hilo_.joinable()) hilo_.join();
}

void FrmMapaGrupo::Actualizar() {
    // While a reading runs, a second call does nothing.
    if (leyendo_) return;
    // A finished thread is joined before it is replaced; assigning to a joinable std::thread calls
    // std::terminate.
    if (hilo_.joinable()) hilo_.join();
    leyendo_ = true;
    // Saving and refreshing stay off until AlLeer, so neither acts on a map that is half read.
    cmdGuardar->setEnabled(false);
    cmdActualizar->setEnabled(false);
    lblEstado->setText("Leyendo las empresas del grupo...");

    // The list and its passwords are read here, where the program's objects
    // live; the companies themselves on the reading thread.
    LectorMapaGrupo lector(g_.App().CarpetaPrograma());
    std::vector<EmpresaRegistrada> empresas;
    std::string error;
    try {
        DB_Dll& db = g_.DB();
        std::optional<EmpresaRegistrada> actual;
        if (db.gOpenFlag)
            actual = EmpresaRegistrada{Utilidades::Mayusculas(db.gDBName + " / " + db.gServidor), db.gDBName,
                                       db.gUsuario, db.gUserPassWord, db.gServidor};
        empresas = lector.Empresas(g_.Util(), actual);
    } catch (const std::exception& e) {
        // The thread then skips Leer and only reports this error, so a failure also reaches the
        // window through AlLeer.
        error = RegistroDeExcepcion(e).Descripcion;
    }
    // The lambda copies lector and error and takes the list by move, so the thread owns its inputs
    // and uses this only for the queued call.
    hilo_ = std::thread([this, lector, empresas = std::move(empresas), error]() {
        // A shared_ptr lets the result travel in the queued functor, which must be copyable.
        auto mapa = std::make_shared<MapaGrupo>();
        std::string fallo = error;
        if (fallo.empty()) {
            try {
                *mapa = lector.Leer(empresas);
            } catch (const std::exception& e) {
                fallo = RegistroDeExcepcion(e).Descripcion;
            }
        }
        // Queued to the window's thread; dropped if the window is gone by then.
        QMetaObject::invokeMethod(this, [this, mapa, fallo] { AlLeer(mapa, fallo); }, Qt::QueuedConnection);
    });
}

void FrmMapaGrupo::AlLeer(std::shared_ptr<MapaGrupo> mapa, const std::string& error) {
    // Cleared before the close below, so closeEvent accepts it.
    leyendo_ = false;
    cmdActualizar->setEnabled(true);
    mapa_ = std::move(*mapa);
    const DB_Dll& db = g_.DB();
    // The open company is looked up by server and database so the layout can mark it; -1 is passed
    // when no database is open.
    const int actual = db.gOpenFlag ? mapa_.Buscar(db.gServidor, db.gDBName) : -1;
    DisposicionMapa d = DisposicionMapa::Calcular(mapa_, actual);

    std::vector<QString> ayudas;
    for (const CajaMapa& c : d.Cajas) {
        QString ayuda = Q(c.Completo);
        // A box with Empresa below 0 has no company, so its tooltip is only the full text.
        if (c.Empresa >= 0)
            for (const auto& m : mapa_.Empresas[static_cast<size_t>(c.Empresa)].Marcas) ayuda += "\n" + Q(m.Texto);
        ayudas.push_back(ayuda);
    }
    vista->FijarAyudas(std::move(ayudas));
    vista->Mostrar(std::move(d));

    lstMarcas->clear();
    for (const auto& m : mapa_.ListaMarcas()) {
        auto* item = new QListWidgetItem(Q(m.Texto), lstMarcas);
        // Marks with Falla set are drawn in the marked colour, the rest in the cycle colour.
        item->setForeground(QColor(QString::fromLatin1(m.Falla ? DisposicionMapa::ColorMarcada
                                                               : DisposicionMapa::ColorCiclo)));
    }
    if (!error.empty()) {
        lblEstado->setText(Q("No se pudo leer el grupo: " + Utilidades::OcultarClaves(error)));
    } else {
        size_t fallas = 0;
        for (const auto& e : mapa_.Empresas) fallas += e.TieneFallas() ? 1 : 0;
        lblEstado->setText(QString("Empresas: %1. Con fallas: %2.").arg(mapa_.Empresas.size()).arg(fallas));
        // The placeholder line appears only after a successful reading.
        if (lstMarcas->count() == 0) lstMarcas->addItem("Ningún enlace tiene marcas.");
    }
    // Saving is enabled only when the reading succeeded.
    cmdGuardar->setEnabled(error.empty());
    emit MapaLeido();
    // A close asked for during the reading finishes here.
    if (cerrarAlLeer_) close();
}

void FrmMapaGrupo::ElegirArchivo() {
    auto* dialogo = new QFileDialog(this, "Guardar el mapa del grupo", QString(),
                                    "Imagen SVG (*.svg);;Imagen PNG (*.png)");
    dialogo->setObjectName("dlgGuardar");
    dialogo->setAcceptMode(QFileDialog::AcceptSave);
    // open() does not block, so the dialog deletes itself when it closes.
    dialogo->setAttribute(Qt::WA_DeleteOnClose);
    dialogo->setDefaultSuffix("svg");
    dialogo->selectFile("mapa-del-grupo.svg");
    connect(dialogo, &QFileDialog::filterSelected, dialogo, [dialogo](const QString& filtro) {
        // Changing the filter changes the suffix added to a name typed without one.
        dialogo->setDefaultSuffix(filtro.contains("png") ? "png" : "svg");
    });
    connect(dialogo, &QFileDialog::fileSelected, this, [this](const QString& ruta) { Guardar(ruta); });
    dialogo->open();
}

bool FrmMapaGrupo::Guardar(const QString& ruta) {
    // Saves the layout the view currently shows.
    const DisposicionMapa& d = vista->Disposicion();
    // QSaveFile writes to a temporary file and replaces the target only on commit, so a failed
    // save leaves an existing file as it was.
    QSaveFile archivo(ruta);
    bool bien = archivo.open(QIODevice::WriteOnly);
    if (bien) {
        if (ruta.endsWith(".png", Qt::CaseInsensitive)) {
            bien = VistaMapaGrupo::Imagen(d).save(&archivo, "PNG");
        } else {
            const std::string svg = EscritorSvgMapa::Svg(d);
            // A short write counts as a failure.
            bien = archivo.write(svg.data(), static_cast<qint64>(svg.size())) == static_cast<qint64>(svg.size());
        }
        // Commit runs only when the write succeeded.
        bien = bien && archivo.commit();
    }
    if (!bien) {
        g_.App().Ui().MsgBox("No se pudo guardar el mapa en " + ruta.toStdString() + ": " +
                                 archivo.errorString().toStdString(),
                             Estilo::SoloAceptar | Estilo::Exclamacion, kTitulo);
        return false;
    }
    return true;
}

void FrmMapaGrupo::showEvent(QShowEvent* evento) {
    // Showing the window again cancels a close still pending from a hide during an earlier
    // reading.
    cerrarAlLeer_ = false;
    QWidget::showEvent(evento);
}

void FrmMapaGrupo::closeEvent(QCloseEvent* evento) {
    // Closing while companies are read hides the window; it goes once they
    // are, instead of waiting here for a server that does not answer.
    if (leyendo_) {
        cerrarAlLeer_ = true;
        hide();
        evento->ignore();
        return;
    }
    evento->accept();
}

void FrmMapaGrupo::keyPressEvent(QKeyEvent* evento) {
    // Escape goes through close(), and so through closeEvent, like the close box.
    if (evento->key() == Qt::Key_Escape) {
        close();
        return;
    }
    QWidget::keyPressEvent(evento);
}

}  // namespace holdara
