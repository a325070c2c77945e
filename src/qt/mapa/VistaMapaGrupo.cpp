#include "mapa/VistaMapaGrupo.h"

#include <QFontMetricsF>
#include <QHelpEvent>
#include <QPainter>
#include <QPainterPath>
#include <QToolTip>

#include <algorithm>
#include <cmath>

namespace holdara {

namespace {

using D = DisposicionMapa;

QString Q(const std::string& s) { return QString::fromStdString(s); }
QColor Color(const char* hex) { return QColor(QString::fromLatin1(hex)); }
QPointF P(PuntoMapa p) { return {p.X, p.Y}; }

QFont Letra(double tamano, bool negrita = false) {
    QFont f(QStringLiteral("DejaVu Sans"));
    f.setStyleHint(QFont::SansSerif);
    f.setPixelSize(static_cast<int>(std::lround(tamano)));
    f.setBold(negrita);
    return f;
}

// A line centred on x with its baseline at y, cut to `ancho` when given.
void Centrado(QPainter& p, const QString& texto, double x, double y, double ancho = 0) {
    QFontMetricsF m(p.font());
    const QString t = ancho > 0 ? m.elidedText(texto, Qt::ElideRight, ancho) : texto;
    p.drawText(QPointF(x - m.horizontalAdvance(t) / 2, y), t);
}

}  // namespace

VistaMapaGrupo::VistaMapaGrupo(QWidget* padre) : QWidget(padre) {
    setObjectName("VistaMapaGrupo");
    setAccessibleName("Mapa del grupo");
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Expanding);
    setMouseTracking(true);
}

void VistaMapaGrupo::Mostrar(DisposicionMapa disposicion) {
    disposicion_ = std::move(disposicion);
    updateGeometry();
    update();
}

QSize VistaMapaGrupo::sizeHint() const {
    return {std::clamp(static_cast<int>(std::ceil(disposicion_.Ancho)), 320, 1000),
            std::clamp(static_cast<int>(std::ceil(disposicion_.Alto)), 220, 640)};
}

QTransform VistaMapaGrupo::Transformacion() const {
    QTransform t;
    if (disposicion_.Ancho <= 0 || disposicion_.Alto <= 0) return t;
    // Fit the whole group in view; never larger than its own size.
    const double escala = std::min({1.0, width() / disposicion_.Ancho, height() / disposicion_.Alto});
    t.translate((width() - disposicion_.Ancho * escala) / 2, (height() - disposicion_.Alto * escala) / 2);
    t.scale(escala, escala);
    return t;
}

void VistaMapaGrupo::paintEvent(QPaintEvent*) {
    QPainter p(this);
    p.fillRect(rect(), Color(D::ColorFondo));
    p.setRenderHint(QPainter::Antialiasing);
    p.setTransform(Transformacion());
    Pintar(p, disposicion_, false);
}

bool VistaMapaGrupo::event(QEvent* evento) {
    if (evento->type() == QEvent::ToolTip) {
        auto* ayuda = static_cast<QHelpEvent*>(evento);
        const QPointF punto = Transformacion().inverted().map(QPointF(ayuda->pos()));
        for (size_t i = 0; i < disposicion_.Cajas.size() && i < ayudas_.size(); ++i) {
            const CajaMapa& c = disposicion_.Cajas[i];
            if (QRectF(c.X, c.Y, c.Ancho, c.Alto).contains(punto)) {
                QToolTip::showText(ayuda->globalPos(), ayudas_[i], this);
                return true;
            }
        }
        QToolTip::hideText();
        evento->ignore();
        return true;
    }
    return QWidget::event(evento);
}

void VistaMapaGrupo::Pintar(QPainter& p, const DisposicionMapa& d, bool conLista) {
    p.save();
    p.setRenderHint(QPainter::Antialiasing);

    for (const CajaMapa& c : d.Cajas) {
        QPen borde(Color(c.Borde), c.GrosorBorde);
        if (c.Discontinua) borde.setDashPattern({5 / c.GrosorBorde, 3 / c.GrosorBorde});
        p.setPen(borde);
        p.setBrush(Color(c.Relleno));
        p.drawRoundedRect(QRectF(c.X, c.Y, c.Ancho, c.Alto), 6, 6);
        const double x = c.X + c.Ancho / 2;
        p.setPen(Color(c.ColorNombre));
        p.setFont(Letra(D::LetraNombre, true));
        Centrado(p, Q(c.Nombre), x, c.Y + 18, c.Ancho - 8);
        p.setPen(Color(c.ColorDetalle));
        p.setFont(Letra(D::LetraDetalle));
        Centrado(p, Q(c.Detalle), x, c.Y + 34, c.Ancho - 8);
    }

    for (const FlechaMapa& f : d.Flechas) {
        const QColor color = Color(f.Color);
        QPen linea(color, f.Grosor);
        if (f.Discontinua) linea.setDashPattern({6 / f.Grosor, 4 / f.Grosor});
        QPainterPath camino(P(f.Inicio));
        camino.cubicTo(P(f.Control1), P(f.Control2), P(f.Fin));
        p.setPen(linea);
        p.setBrush(Qt::NoBrush);
        p.drawPath(camino);
        p.setPen(Qt::NoPen);
        p.setBrush(color);
        const QPointF punta[3] = {P(f.Punta[0]), P(f.Punta[1]), P(f.Punta[2])};
        p.drawPolygon(punta, 3);

        p.setFont(Letra(D::LetraEtiqueta));
        QFontMetricsF m(p.font());
        for (size_t i = 0; i < f.Lineas.size(); ++i) {
            const QString texto = Q(f.Lineas[i]);
            const double y = f.Etiqueta.Y + D::AltoLinea * static_cast<double>(i);
            const double ancho = m.horizontalAdvance(texto);
            // A white ground under the label keeps it readable over a line.
            p.fillRect(QRectF(f.Etiqueta.X - ancho / 2 - 2, y - m.ascent(), ancho + 4, m.height()), Color(D::ColorFondo));
            p.setPen(Color(f.ColoresLineas[i]));
            Centrado(p, texto, f.Etiqueta.X, y);
        }
    }

    if (conLista && !d.Lista.empty()) {
        p.setPen(Color(D::ColorTexto));
        p.setFont(Letra(D::LetraNombre, true));
        p.drawText(P(d.TituloLista), QStringLiteral("Marcas"));
        p.setFont(Letra(D::LetraEtiqueta));
        for (const auto& l : d.Lista) {
            p.setPen(Color(l.Color));
            p.drawText(P(l.Posicion), Q(l.Texto));
        }
    }
    p.restore();
}

QImage VistaMapaGrupo::Imagen(const DisposicionMapa& d, qreal escala) {
    const QSize tamano(static_cast<int>(std::ceil(d.AnchoConLista * escala)),
                       static_cast<int>(std::ceil(d.AltoConLista * escala)));
    QImage imagen(tamano.expandedTo(QSize(1, 1)), QImage::Format_ARGB32_Premultiplied);
    imagen.fill(Color(D::ColorFondo));
    QPainter p(&imagen);
    p.scale(escala, escala);
    Pintar(p, d, true);
    return imagen;
}

}  // namespace holdara
