#include "ui/InterfazQt.h"

#include "access/FrmAcceso.h"
#include "lookup/FrmCons3.h"
#include "lookup/FrmCons3Tree.h"
#include "lookup/Lib_FrmCons3.h"
#include "progress/Lbf_CtrlDisplay.h"
#include "ui/OrdenColacion.h"
#include "ui/Pantallas.h"

#include <QApplication>
#include <QCoreApplication>
#include <QEventLoop>
#include <QFileDialog>
#include <QFontMetrics>
#include <QGridLayout>
#include <QSpacerItem>
#include <QInputDialog>
#include <QFontMetricsF>
#include <QLocale>
#include <QScreen>
#include <QMessageBox>
#include <QPushButton>
#include <QThread>
#include <QTimer>

#include <atomic>
#include <exception>
#include <thread>

namespace holdara {

namespace {
QString Q(const std::string& s) { return QString::fromStdString(s); }
}  // namespace

int InterfazQt::MsgBox(const std::string& texto, int estilo, const std::string& titulo) {
    // Over the window it belongs to: the program's, else the one in use.
    QWidget* padre = padre_ ? padre_ : QApplication::activeWindow();
    QMessageBox caja(padre);
    caja.setWindowTitle(titulo.empty() ? Q(TituloPredeterminado()) : Q(titulo));
    // Wide enough for its whole title beside the window manager's buttons.
    if (auto* rejilla = qobject_cast<QGridLayout*>(caja.layout())) {
        const int ancho = QFontMetrics(QApplication::font("QMdiSubWindowTitleBar")).horizontalAdvance(caja.windowTitle()) + 140;
        rejilla->addItem(new QSpacerItem(ancho, 0, QSizePolicy::Minimum, QSizePolicy::Fixed), rejilla->rowCount(), 0, 1,
                         rejilla->columnCount());
    }
    // VB's box breaks lines on CR as well as on CR LF.
    QString t = Q(texto);
    t.replace("\r\n", "\n").replace('\r', '\n');
    caja.setText(t);
    switch (estilo & Estilo::MascaraIcono) {
        case Estilo::Critico: caja.setIcon(QMessageBox::Critical); break;
        case Estilo::Pregunta: caja.setIcon(QMessageBox::Question); break;
        case Estilo::Exclamacion: caja.setIcon(QMessageBox::Warning); break;
        case Estilo::Informacion: caja.setIcon(QMessageBox::Information); break;
        default: break;
    }
    struct Boton { QString texto; QMessageBox::ButtonRole rol; int respuesta; };
    std::vector<Boton> botones;
    switch (estilo & Estilo::MascaraBotones) {
        case Estilo::AceptarCancelar:
            botones = {{"Aceptar", QMessageBox::AcceptRole, Respuesta::Aceptar},
                       {"Cancelar", QMessageBox::RejectRole, Respuesta::Cancelar}};
            break;
        case Estilo::AbortarReintentarIgnorar:
            botones = {{"&Anular", QMessageBox::RejectRole, Respuesta::Abortar},
                       {"&Reintentar", QMessageBox::AcceptRole, Respuesta::Reintentar},
                       {"&Omitir", QMessageBox::ActionRole, Respuesta::Ignorar}};
            break;
        case Estilo::SiNoCancelar:
            botones = {{"&Sí", QMessageBox::YesRole, Respuesta::Si},
                       {"&No", QMessageBox::NoRole, Respuesta::No},
                       {"Cancelar", QMessageBox::RejectRole, Respuesta::Cancelar}};
            break;
        case Estilo::SiNo:
            botones = {{"&Sí", QMessageBox::YesRole, Respuesta::Si}, {"&No", QMessageBox::NoRole, Respuesta::No}};
            break;
        case Estilo::ReintentarCancelar:
            botones = {{"&Reintentar", QMessageBox::AcceptRole, Respuesta::Reintentar},
                       {"Cancelar", QMessageBox::RejectRole, Respuesta::Cancelar}};
            break;
        default: botones = {{"Aceptar", QMessageBox::AcceptRole, Respuesta::Aceptar}}; break;
    }
    std::vector<QPushButton*> creados;
    for (const auto& b : botones) creados.push_back(caja.addButton(b.texto, b.rol));
    // Default button: first, or the second/third with the 256/512 flags.
    size_t porDefecto = (estilo & 0x300) >> 8;
    if (porDefecto < creados.size()) caja.setDefaultButton(creados[porDefecto]);
    if (padre) {
        caja.adjustSize();
        AjustarAPantalla(&caja, padre);
        // The box settles its size when shown: centred again once it has.
        QTimer::singleShot(0, &caja, [&caja, padre] { AjustarAPantalla(&caja, padre); });
    }
    caja.exec();
    for (size_t i = 0; i < creados.size(); ++i)
        if (caja.clickedButton() == creados[i]) return botones[i].respuesta;
    // Closed by the window's close box or Escape: the box's cancel answer.
    bool hayCancelar = false, hayNo = false;
    for (const auto& b : botones) {
        hayCancelar |= b.respuesta == Respuesta::Cancelar;
        hayNo |= b.respuesta == Respuesta::No;
    }
    if (hayCancelar) return Respuesta::Cancelar;
    if (hayNo) return Respuesta::No;
    return botones.size() == 1 ? Respuesta::Aceptar : Respuesta::Abortar;
}

std::string InterfazQt::InputBox(const std::string& prompt, const std::string& titulo,
                                 const std::string& porDefecto) {
    bool ok = false;
    QString r = QInputDialog::getText(padre_, titulo.empty() ? Q(TituloPredeterminado()) : Q(titulo), Q(prompt),
                                      QLineEdit::Normal, Q(porDefecto), &ok);
    return ok ? r.toStdString() : std::string();
}

bool InterfazQt::MostrarAbrir(const OpcionesAbrir& opciones, std::string& elegido) {
    // "Description |*.MDB" becomes Qt's "Description (*.MDB)".
    QString filtro;
    QStringList partes = Q(opciones.Filtro).split('|');
    for (int i = 0; i + 1 < partes.size(); i += 2) {
        if (!filtro.isEmpty()) filtro += ";;";
        filtro += partes[i].trimmed() + " (" + partes[i + 1].trimmed().replace(';', ' ') + ")";
    }
    QString r = QFileDialog::getOpenFileName(padre_, Q(opciones.Titulo), Q(opciones.CarpetaInicial), filtro);
    if (r.isEmpty()) return false;
    elegido = r.toStdString();
    return true;
}

void InterfazQt::MostrarAcceso(ModeloAcceso& modelo) {
    FrmAcceso frm(modelo, padre_);
    frm.MostrarModal();
}

void InterfazQt::MostrarConsulta(Lib_FrmCons3& formulario) {
    FrmCons3 frm(formulario, padre_);
    frm.MostrarModal();
}

void InterfazQt::MostrarConsultaArbol(Lib_FrmCons3Tree& formulario) {
    FrmCons3Tree frm(formulario, padre_);
    frm.MostrarModal();
}

MedidasConsulta InterfazQt::MedidasListaConsulta() const {
    // Twips of one capital X in the list's font (bold, size 10) and of the
    // screen's width, at the screen's logical dpi.
    MedidasConsulta m;
    QFont fuente = QApplication::font();
    fuente.setPointSize(10);
    fuente.setBold(true);
    double dpi = 96;
    QScreen* pantalla = QApplication::primaryScreen();
    if (pantalla && pantalla->logicalDotsPerInchX() > 0) dpi = pantalla->logicalDotsPerInchX();
    const double twipsPorPixel = 15.0 * 96.0 / dpi;
    m.AnchoCaracter = QFontMetricsF(fuente).horizontalAdvance(QLatin1Char('X')) * twipsPorPixel;
    if (pantalla) m.AnchoPantalla = pantalla->availableGeometry().width() * twipsPorPixel;
    QString punto = QLocale::system().decimalPoint();
    m.SeparadorDecimal = punto.isEmpty() ? '.' : punto.at(0).toLatin1();
    m.OrdenTexto = OrdenColacion();
    return m;
}

void InterfazQt::DoEvents() { QCoreApplication::processEvents(); }

namespace {

// While a statement runs off the window's thread, the windows paint and the
// notice animates, but only the progress notice takes the operator's input:
// nothing else may reach the database the statement is using.
class FiltroEspera : public QObject {
public:
    bool eventFilter(QObject* objeto, QEvent* evento) override {
        switch (evento->type()) {
            case QEvent::MouseButtonPress:
            case QEvent::MouseButtonRelease:
            case QEvent::MouseButtonDblClick:
            case QEvent::Wheel:
            case QEvent::KeyPress:
            case QEvent::KeyRelease:
            case QEvent::ShortcutOverride:
            case QEvent::Shortcut:
            case QEvent::Close: {
                // Windows pass input on to their widgets, which are judged here.
                auto* w = qobject_cast<QWidget*>(objeto);
                return w && !qobject_cast<Lbf_CtrlDisplay*>(w->window());
            }
            default:
                return false;
        }
    }
};

// Whether an open progress notice shows that the operator asked to stop.
bool AvisoCancelado() {
    for (QWidget* w : QApplication::topLevelWidgets())
        if (auto* aviso = qobject_cast<Lbf_CtrlDisplay*>(w))
            if (aviso->isVisible() && aviso->TextoBotonCancelar() == Dll_Display::TextoAbortado) return true;
    return false;
}

}  // namespace

void InterfazQt::EsperarTrabajo(const std::function<void()>& trabajo, const std::function<void()>& cancelar) {
    // Off the window's thread only from the window's thread, one at a time.
    if (esperando_ || !qApp || QThread::currentThread() != qApp->thread()) return trabajo();
    esperando_ = true;
    std::exception_ptr fallo;
    QEventLoop bucle;
    std::atomic<bool> terminado{false};
    std::thread hilo([&] {
        try {
            trabajo();
        } catch (...) {
            fallo = std::current_exception();
        }
        terminado = true;
        QMetaObject::invokeMethod(&bucle, &QEventLoop::quit, Qt::QueuedConnection);
    });
    FiltroEspera filtro;
    qApp->installEventFilter(&filtro);
    // The cancel is sent again until the statement ends: one sent before the
    // engine began would find nothing to stop.
    QTimer vigia;
    QObject::connect(&vigia, &QTimer::timeout, [&] {
        if (cancelar && AvisoCancelado()) cancelar();
    });
    vigia.start(50);
    while (!terminado) bucle.exec();
    vigia.stop();
    qApp->removeEventFilter(&filtro);
    hilo.join();
    esperando_ = false;
    if (fallo) std::rethrow_exception(fallo);
}

std::string InterfazQt::TituloPredeterminado() const {
    return QCoreApplication::applicationName().toStdString();
}

}  // namespace holdara
