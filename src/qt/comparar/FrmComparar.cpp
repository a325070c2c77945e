/*
 * Shows, in its own window, a table-by-table comparison between the company in use and the target
 * of its recorded link, with the chosen table's example rows below and a save button. Actualizar
 * settles the link, the credentials and the confidential tables on the window's thread. It then
 * starts hilo_, which opens both companies, runs ComparadorTablas and writes the update script to
 * a temporary file. Progress and the final result are queued back to the window's thread as
 * AlAvanzar and AlTerminar. comparando_ keeps a second run from starting, and cancelar_ is the
 * atomic flag the worker's comparator polls to stop.
 */
#include "comparar/FrmComparar.h"

#include <QCloseEvent>
#include <QFileDialog>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QSaveFile>
#include <QTableWidget>
#include <QTemporaryFile>
#include <QVBoxLayout>

#include <fstream>
#include <set>

#include "access/ConexionEmpresa.h"
#include "comparar/ComandoComparar.h"
#include "comparar/EnlaceAComparar.h"
#include "comparar/ComparadorTablas.h"
#include "comparar/EscritorComparacion.h"
#include "comparar/EscritorScriptSql.h"
#include "db/DB_Dll.h"
#include "db/ado/Connection.h"
#include "progress/Lbf_CtrlDisplay.h"
#include "startup/Aplicacion.h"
#include "startup/ModGlobal.h"
#include "ui/InterfazUsuario.h"
#include "ui/MarcoInforme.h"
#include "ui/Pantallas.h"
#include "util/Utilidades.h"

namespace holdara {

namespace {

QString Q(const std::string& s) { return QString::fromStdString(s); }
constexpr const char* kTitulo = "Comparar con el destino";

}  // namespace

FrmComparar::FrmComparar(ModGlobal& global, QWidget* padre)
    : QWidget(padre, Qt::Window),
      g_(global),
      aviso_([this]() -> std::unique_ptr<VentanaAviso> {
          // The factory handed to aviso_ builds the progress notice, wires its "Cancelar" button
          // to cancelar_ and keeps a raw pointer in ventanaAviso_ so that Aviso() can expose the
          // window.
          auto v = std::make_unique<Lbf_CtrlDisplay>();
          // The comparison stops at its next page as soon as "Cancelar" is pressed
          // (or the notice is closed), not at the next line the notice shows.
          connect(v->CmdDisplayCancelar, &QPushButton::clicked, this, [this] { cancelar_ = true; });
          ventanaAviso_ = v.get();
          return v;
      }) {
    setObjectName("FrmComparar");
    setWindowTitle(kTitulo);

    tblTablas = new QTableWidget(0, 7, this);
    tblTablas->setObjectName("tblTablas");
    tblTablas->setAccessibleName("Tablas");
    tblTablas->setHorizontalHeaderLabels(
        {"Tabla", "Estado", "Solo empresa", "Solo destino", "Distintas", "Iguales", "Notas"});
    tblTablas->setEditTriggers(QAbstractItemView::NoEditTriggers);
    tblTablas->setSelectionBehavior(QAbstractItemView::SelectRows);
    tblTablas->setSelectionMode(QAbstractItemView::SingleSelection);
    tblTablas->verticalHeader()->hide();
    tblTablas->horizontalHeader()->setStretchLastSection(true);
    lblEjemplos = new QLabel("&Ejemplos:", this);
    lblEjemplos->setObjectName("lblEjemplos");
    txtEjemplos = new QPlainTextEdit(this);
    txtEjemplos->setObjectName("txtEjemplos");
    txtEjemplos->setAccessibleName("Ejemplos");
    txtEjemplos->setReadOnly(true);
    txtEjemplos->setMaximumHeight(180);
    const MarcoInforme marco = ArmarMarcoInforme(
        this, tblTablas, lblEjemplos, txtEjemplos, "Co&mparar otra vez", "Comparar otra vez",
        "Guarda la comparación como CSV, o el script que pondría al día el destino (.sql)");
    lblEstado = marco.Estado;
    cmdGuardar = marco.Guardar;
    cmdActualizar = marco.Actualizar;
    cmdCerrar = marco.Cerrar;

    resize(860, 560);
    AjustarAPantalla(this, padre);

    connect(cmdGuardar, &QPushButton::clicked, this, &FrmComparar::ElegirArchivo);
    connect(cmdActualizar, &QPushButton::clicked, this, &FrmComparar::Actualizar);
    connect(tblTablas, &QTableWidget::currentCellChanged, this, [this] { MostrarEjemplos(); });
    // The first comparison starts as soon as the window is built; there is no idle state before
    // it.
    Actualizar();
}

FrmComparar::~FrmComparar() {
    // The worker captures this, so it is told to stop and then joined before any member it uses is
    // destroyed.
    cancelar_ = true;
    if (hilo_.joinable()) hilo_.join();
    if (aviso_.Abierto()) aviso_.CartelCerrar();
    ventanaAviso_ = nullptr;
}

// CartelMostrar lets events run. A close requested from inside it, for example by a queued
// AlTerminar, is only recorded in cerrarAviso_ and carried out by AlAvanzar once its CartelMostrar
// has returned.
void FrmComparar::CerrarAviso() {
    if (enAviso_) {
        cerrarAviso_ = true;
        return;
    }
    if (aviso_.Abierto()) aviso_.CartelCerrar();
    ventanaAviso_ = nullptr;
}

void FrmComparar::Actualizar() {
    // The join below only waits for a worker whose AlTerminar has already run, because comparando_
    // is false only after that; its last step is posting that call.
    if (comparando_) return;
    if (hilo_.joinable()) hilo_.join();
    comparando_ = true;
    cancelar_ = false;
    cmdGuardar->setEnabled(false);
    cmdActualizar->setEnabled(false);
    lblEstado->setText("Abriendo la empresa de destino...");
    aviso_.CartelInicio(kTitulo, true);

    // The link, the target's entry and the confidential tables are settled
    // here, where the program's objects live; both companies are opened and
    // read on the thread (a server that does not answer keeps the window
    // responsive), the company on a connection of its own.
    auto enlace = std::make_shared<EnlaceAComparar>();
    auto origen = std::make_shared<ConexionEmpresa>(g_.App().CarpetaPrograma());
    // The credentials are copied into locals so that the worker thread never reads g_.DB() while
    // the window's thread may change it.
    const std::string servidor = g_.DB().gServidor, base = g_.DB().gDBName, usuario = g_.DB().gUsuario,
                      clave = g_.DB().gUserPassWord;
    std::string error;
    DB_Dll& db = g_.DB();
    std::set<std::string> confidenciales;
    // When error is set here, the worker opens nothing and only reports it through AlTerminar.
    if (!db.gOpenFlag) {
        error = "No hay conexión con la base de datos";
    } else if (enlace->Preparar(g_, "", error, false)) {
        // For an operator who is not an admin, a table is confidential when SS_TSinonimos changes
        // its space-padded name; for example " Nominas " coming back different marks Nominas.
        // Admins get an empty set.
        if (!db.gEsAdmin)
            for (const auto& t : enlace->Tablas)
                if (const std::string nombre = " " + t + " "; db.SS_TSinonimos(nombre) != nombre)
                    confidenciales.insert(t);
    }
    // Each run gets a fresh temporary file, which replaces the previous run's script; Guardar
    // later reads the .sql from this object.
    script_ = std::make_unique<QTemporaryFile>();
    if (error.empty() && !script_->open()) error = "No se pudo crear el archivo temporal del script";
    // The worker writes to the file by path through its own ofstream while script_ stays open here
    // for the later copy.
    const std::string rutaScript = script_->fileName().toStdString();
    if (error.empty()) lblEstado->setText(Q("Comparando " + enlace->Origen + " con " + enlace->Destino + "..."));
    {
        bool cancelado = false;
        enAviso_ = true;
        // The notice is shown before the thread starts; a cancel pressed at this point only
        // presets cancelar_, so the worker stops at the comparator's first check.
        aviso_.CartelMostrar(cancelado, Valor{lblEstado->text().toStdString()}, Valor{std::string()},
                             Valor{std::string()});
        enAviso_ = false;
        if (cancelado) cancelar_ = true;
    }

    // Everything the worker needs is captured by value or shared_ptr; this is used only for
    // cancelar_ and to post back to the window.
    hilo_ = std::thread([this, enlace, origen, error, confidenciales, rutaScript, servidor, base, usuario, clave]() {
        auto r = std::make_shared<ComparacionEmpresas>();
        std::string fallo = error;
        // The company is opened on a ConexionEmpresa of its own, so the comparison never uses the
        // program's main connection.
        if (fallo.empty() && !origen->Abrir(servidor, base, usuario, clave, {}, 15))
            fallo = "No se pudo abrir la empresa: " + origen->Motivo();
        if (fallo.empty()) enlace->AbrirDestino(fallo);
        if (fallo.empty()) {
            try {
                std::ofstream archivo(rutaScript, std::ios::binary | std::ios::trunc);
                EscritorScriptSql script(archivo, enlace->Tipos);
                script.Empezar(enlace->Origen, enlace->Destino);
                Connection& cnnOrigen = origen->Global().DB().gCnn();
                // The command timeout is set to 0 on the company's connection before reading its
                // tables.
                cnnOrigen.CommandTimeout(0);
                ComparadorTablas comparador(cnnOrigen, enlace->CnnDestino());
                comparador.Script = &script;
                comparador.Cancelar = &cancelar_;
                comparador.Confidencial = [confidenciales](const std::string& t) { return confidenciales.count(t) > 0; };
                // Each progress report is queued to the window's thread; returning true never asks
                // the comparator to stop, since stopping goes through cancelar_.
                comparador.Avance = [this](const AvanceComparacion& a) {
                    QMetaObject::invokeMethod(this, [this, a] { AlAvanzar(a); }, Qt::QueuedConnection);
                    return true;
                };
                *r = comparador.CompararTodas(enlace->Tablas);
                script.Terminar();
                archivo.flush();
                // flush and the stream's state catch a failed write of the script even when the
                // comparison itself succeeded.
                if (!archivo) fallo = "No se pudo escribir el archivo temporal del script";
                r->Origen = enlace->Origen;
                r->Destino = enlace->Destino;
                r->Tipos = enlace->Tipos;
            } catch (const std::exception& e) {
                // Any exception from opening, reading or writing ends the run as a failure
                // described by RegistroDeExcepcion; r keeps whatever was filled in before it.
                fallo = RegistroDeExcepcion(e).Descripcion;
            }
        }
        // Queued to the window's thread; dropped if the window is gone by then.
        QMetaObject::invokeMethod(this, [this, r, fallo] { AlTerminar(r, fallo); }, Qt::QueuedConnection);
    });
}

void FrmComparar::AlAvanzar(const AvanceComparacion& a) {
    // Progress that arrives after AlTerminar has reset comparando_, or while a close of the notice
    // is pending, is dropped.
    if (!comparando_ || cerrarAviso_) return;
    // IndiceTabla is zero-based: index 2 of 12 tables named Clientes shows "Tabla 3 de 12:
    // Clientes".
    const std::string tabla = "Tabla " + std::to_string(a.IndiceTabla + 1) + " de " + std::to_string(a.TotalTablas) +
                              ": " + a.Tabla;
    std::string filas = std::to_string(a.Filas) + " filas";
    // With TotalFilas known the line reads "350 de 1000 filas"; when it is 0 or less it reads just
    // "350 filas".
    if (a.TotalFilas > 0) filas = std::to_string(a.Filas) + " de " + std::to_string(a.TotalFilas) + " filas";
    lblEstado->setText(Q(tabla + " (" + filas + ")"));
    bool cancelado = false;
    enAviso_ = true;
    aviso_.CartelMostrar(cancelado, std::nullopt, Valor{tabla}, Valor{filas});
    enAviso_ = false;
    if (cancelado) cancelar_ = true;
    if (cerrarAviso_) {
        cerrarAviso_ = false;
        CerrarAviso();
    }
}

void FrmComparar::AlTerminar(std::shared_ptr<ComparacionEmpresas> r, const std::string& error) {
    // comparando_ is cleared first, so any AlAvanzar still queued behind this call does nothing.
    comparando_ = false;
    cmdActualizar->setEnabled(true);
    CerrarAviso();
    // The result is moved out of the worker's shared object; r is not read again afterwards.
    resultado_ = std::move(*r);
    tblTablas->setRowCount(static_cast<int>(resultado_.Tablas.size()));
    for (int i = 0; i < tblTablas->rowCount(); ++i) {
        const ComparacionTabla& t = resultado_.Tablas[static_cast<size_t>(i)];
        const bool leida = t.Resultado != ComparacionTabla::Estado::SinLeer;
        // Tables that were never read (SinLeer) show blank counts rather than zeros.
        auto n = [&](int64_t x) { return leida ? QString::number(x) : QString(); };
        const QStringList celdas = {Q(t.Nombre),        Q(t.TextoEstado()), n(t.SoloOrigen),
                                    n(t.SoloDestino),   n(t.Distintas),     n(t.Iguales),
                                    Q(EscritorComparacion::Notas(t))};
        for (int c = 0; c < celdas.size(); ++c) {
            auto* item = new QTableWidgetItem(celdas[c]);
            if (c >= 2 && c <= 5) item->setTextAlignment(Qt::AlignRight | Qt::AlignVCenter);
            // Every state other than Igual, including SinLeer, is shown in red.
            if (c == 1 && t.Resultado != ComparacionTabla::Estado::Igual) item->setForeground(QColor("#b00020"));
            tblTablas->setItem(i, c, item);
        }
    }
    tblTablas->resizeColumnsToContents();
    if (!error.empty()) {
        // The error text goes through OcultarClaves before it reaches the screen.
        lblEstado->setText(Q("No se pudo comparar: " + Utilidades::OcultarClaves(error)));
    } else {
        QString estado = Q("Empresa: " + resultado_.Origen + ". Destino: " + resultado_.Destino + ". ");
        if (resultado_.Cancelada)
            estado += "Comparación cancelada.";
        else
            estado += resultado_.TodoIgual() ? "Todas las tablas coinciden." : "Hay diferencias.";
        lblEstado->setText(estado);
    }
    // Saving is only offered for a comparison that finished without error and was not cancelled.
    cmdGuardar->setEnabled(error.empty() && !resultado_.Cancelada);
    if (tblTablas->rowCount() > 0) tblTablas->setCurrentCell(0, 0);
    // Called directly as well, because setCurrentCell emits no change when the current cell is
    // already (0,0), and it is never called when the table is empty.
    MostrarEjemplos();
    emit Comparada();
    // A close asked for during the comparison is completed here; closeEvent now accepts because
    // comparando_ is false.
    if (cerrarAlTerminar_) close();
}

void FrmComparar::MostrarEjemplos() {
    const int fila = tblTablas->currentRow();
    // No current row, or a row beyond the result after a new comparison, clears the examples.
    if (fila < 0 || static_cast<size_t>(fila) >= resultado_.Tablas.size()) {
        txtEjemplos->clear();
        return;
    }
    const ComparacionTabla& t = resultado_.Tablas[static_cast<size_t>(fila)];
    std::string texto;
    auto lista = [&](const char* titulo, const std::vector<EjemploFila>& v) {
        if (v.empty()) return;
        texto += std::string(titulo) + ":\n";
        for (const auto& e : v) texto += "    " + EscritorComparacion::TextoEjemplo(e) + "\n";
    };
    lista("Solo en la empresa", t.EjemplosSoloOrigen);
    lista("Solo en el destino", t.EjemplosSoloDestino);
    lista("Distintas (columnas)", t.EjemplosDistintas);
    // With no examples at all, an unread table shows its Motivo and any other table the "no
    // differences" line.
    if (texto.empty()) texto = t.Resultado == ComparacionTabla::Estado::SinLeer ? t.Motivo : "Sin diferencias de filas.";
    txtEjemplos->setPlainText(Q(texto));
}

void FrmComparar::ElegirArchivo() {
    // The dialog is opened window-modal with open() and deletes itself on close; the save happens
    // in the fileSelected handler.
    auto* dialogo = new QFileDialog(this, "Guardar la comparación", QString(),
                                    "Comparación CSV (*.csv);;Script Transact-SQL (*.sql)");
    dialogo->setObjectName("dlgGuardar");
    dialogo->setAcceptMode(QFileDialog::AcceptSave);
    dialogo->setAttribute(Qt::WA_DeleteOnClose);
    dialogo->setDefaultSuffix("csv");
    dialogo->selectFile("comparacion.csv");
    // Switching the filter changes both the default suffix and the proposed name, so the chosen
    // type decides which file Guardar writes.
    connect(dialogo, &QFileDialog::filterSelected, dialogo, [dialogo](const QString& filtro) {
        const bool sql = filtro.contains("sql");
        dialogo->setDefaultSuffix(sql ? "sql" : "csv");
        dialogo->selectFile(sql ? "al-dia.sql" : "comparacion.csv");
    });
    connect(dialogo, &QFileDialog::fileSelected, this, [this](const QString& ruta) { Guardar(ruta); });
    dialogo->open();
}

bool FrmComparar::Guardar(const QString& ruta) {
    // QSaveFile writes to a temporary file and replaces ruta only on commit, so a failed save
    // leaves any existing file untouched.
    QSaveFile archivo(ruta);
    bool bien = archivo.open(QIODevice::WriteOnly);
    if (bien) {
        if (ruta.endsWith(".sql", Qt::CaseInsensitive)) {
            // The script is copied from the temporary file in 64 KiB chunks; a missing script, a
            // failed seek, an empty read or a short write each ends the save as a failure.
            bien = script_ && script_->seek(0);
            while (bien && !script_->atEnd()) {
                const QByteArray parte = script_->read(1 << 16);
                bien = !parte.isEmpty() && archivo.write(parte) == parte.size();
            }
        } else {
            const std::string csv = EscritorComparacion::Csv(resultado_);
            // Any other name gets the CSV built from resultado_, written in one call and checked
            // for its full length.
            bien = archivo.write(csv.data(), static_cast<qint64>(csv.size())) == static_cast<qint64>(csv.size());
        }
        bien = bien && archivo.commit();
    }
    if (!bien) {
        g_.App().Ui().MsgBox("No se pudo guardar en " + ruta.toStdString() + ": " + archivo.errorString().toStdString(),
                             Estilo::SoloAceptar | Estilo::Exclamacion, kTitulo);
        return false;
    }
    return true;
}

void FrmComparar::closeEvent(QCloseEvent* evento) {
    // Closing while comparing stops the comparison; the window goes once it has.
    if (comparando_) {
        cancelar_ = true;
        cerrarAlTerminar_ = true;
        hide();
        // The window is hidden at once but kept alive, because the worker and its queued calls
        // still refer to it.
        evento->ignore();
        return;
    }
    evento->accept();
}

void FrmComparar::keyPressEvent(QKeyEvent* evento) {
    if (evento->key() == Qt::Key_Escape) {
        // Escape goes through close(), so closing during a comparison follows the same path as the
        // close box.
        close();
        return;
    }
    QWidget::keyPressEvent(evento);
}

}  // namespace holdara
