#include "progress/Lbf_CtrlDisplay.h"

#include <QApplication>
#include <QCloseEvent>
#include <QLabel>
#include <QPainter>
#include <QPushButton>
#include <QScreen>
#include <cmath>

#include "ui/Twips.h"

namespace holdara {

Lbf_CtrlDisplay::Lbf_CtrlDisplay(QWidget* padre) : QWidget(padre, Qt::Window) {
    setObjectName("Lbf_CtrlDisplay");
    setWindowTitle("Procesando Datos");
    setFixedSize(TwipsAPixeles(7845, this), TwipsAPixeles(2970, this));
    auto T = [this](int l, int t, int w, int h) { return RectTwips(l, t, w, h, this); };

    QFont letra("Sans Serif", 12, QFont::Bold);
    const int tops[] = {240, 600, 960};
    for (int i = 0; i < 3; ++i) {
        auto* l = new QLabel(this);
        l->setObjectName(QString("LblCtrol_%1").arg(i));
        l->setFont(letra);
        l->setAlignment(Qt::AlignCenter);
        // The line's height grows with the font so that a large font is not cut.
        QRect r = T(0, tops[i], 7815, 255);
        r.setHeight(std::max(r.height(), QFontMetrics(letra).height()));
        l->setGeometry(r);
        l->setAccessibleName(QString("Línea %1").arg(i + 1));
        LblCtrol[static_cast<size_t>(i)] = l;
    }
    Image1 = new QLabel(this);
    Image1->setObjectName("Image1");
    Image1->setGeometry(T(3480, 1320, 1095, 975));
    Image1->setAlignment(Qt::AlignCenter);
    Image1->setAccessibleName("Procesando");

    CmdDisplayCancelar = new QPushButton("&Cancelar", this);
    CmdDisplayCancelar->setObjectName("CmdDisplayCancelar");
    CmdDisplayCancelar->setGeometry(T(3120, 2400, 1695, 375));
    CmdDisplayCancelar->setAccessibleName("Cancelar");
    connect(CmdDisplayCancelar, &QPushButton::clicked, this,
            [this] { CmdDisplayCancelar->setText(Dll_Display::TextoAbortado); });

    Timer1.setInterval(100);
    connect(&Timer1, &QTimer::timeout, this, [this] { Timer1_Timer(); });
}

QPixmap Lbf_CtrlDisplay::Cuadro(int numero, int lado) {
    if (numero < 1 || numero > Cuadros) return {};
    // Twelve spokes; the frame's own spoke is darkest and the ones behind it fade.
    QPixmap p(lado, lado);
    p.fill(Qt::transparent);
    QPainter g(&p);
    g.setRenderHint(QPainter::Antialiasing);
    g.translate(lado / 2.0, lado / 2.0);
    const double radio = lado * 0.42;
    for (int i = 0; i < Cuadros; ++i) {
        int distancia = (numero - 1 - i + Cuadros) % Cuadros;
        QColor c(40, 80, 150);
        c.setAlphaF(1.0 - distancia / static_cast<double>(Cuadros));
        g.save();
        g.rotate(i * 360.0 / Cuadros);
        g.setPen(QPen(c, std::max(2.0, lado * 0.07), Qt::SolidLine, Qt::RoundCap));
        g.drawLine(QPointF(0, -radio * 0.5), QPointF(0, -radio));
        g.restore();
    }
    return p;
}

void Lbf_CtrlDisplay::Form_Load() {
    // Centred on the screen.
    if (QScreen* pantalla = QApplication::primaryScreen()) {
        QRect r = pantalla->availableGeometry();
        move(r.x() + (r.width() - width()) / 2, r.y() + (r.height() - height()) / 2);
    }
    CmdDisplayCancelar->setText("&Cancelar");
    MostrarCuadro(1);
    setWindowOpacity(200.0 / 255.0);
    Timer1.start();
    cargado_ = true;
}

void Lbf_CtrlDisplay::Timer1_Timer() {
    contador_ = static_cast<int16_t>(contador_ + 1);
    MostrarCuadro(contador_);
    if (contador_ == Cuadros) contador_ = 0;
}

void Lbf_CtrlDisplay::MostrarCuadro(int numero) {
    Image1->setPixmap(Cuadro(numero, std::min(Image1->width(), Image1->height())));
    cuadroMostrado_ = numero;
}

void Lbf_CtrlDisplay::closeEvent(QCloseEvent* evento) {
    evento->ignore();
    if (permiteCancelar_) CmdDisplayCancelar->click();
}

void Lbf_CtrlDisplay::Titulo(const std::string& titulo) { setWindowTitle(QString::fromStdString(titulo)); }
void Lbf_CtrlDisplay::MostrarBotonCancelar(bool visible) {
    permiteCancelar_ = visible;
    CmdDisplayCancelar->setVisible(visible);
}

void Lbf_CtrlDisplay::Mostrar() {
    if (!cargado_) Form_Load();
    show();
}

void Lbf_CtrlDisplay::Ocultar() {
    Timer1.stop();
    hide();
}

void Lbf_CtrlDisplay::Linea(int indice, const std::string& texto) {
    if (indice >= 0 && indice < 3) LblCtrol[static_cast<size_t>(indice)]->setText(QString::fromStdString(texto));
}

void Lbf_CtrlDisplay::Repintar() { repaint(); }

std::string Lbf_CtrlDisplay::TextoBotonCancelar() const { return CmdDisplayCancelar->text().toStdString(); }

void Lbf_CtrlDisplay::ProcesarEventos() { QCoreApplication::processEvents(); }

void Lbf_CtrlDisplay::SiempreVisible(bool valor) {
    // Changing the flag hides a shown window; show it again where it was.
    bool visible = isVisible();
    setWindowFlag(Qt::WindowStaysOnTopHint, valor);
    if (visible) show();
}

Dll_Display::Fabrica FabricaAvisoQt() {
    return [] { return std::make_unique<Lbf_CtrlDisplay>(); };
}

}  // namespace holdara
