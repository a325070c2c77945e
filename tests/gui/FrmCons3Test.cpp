// The list lookup's Qt window over its core model, offscreen: rows presented
// from the core's vectors, accessible names, typing in a search box, keys in
// the list, header sorting, boxes following the horizontal scroll, and what
// the buttons and the close box leave for the caller.

#include <QAccessible>
#include <QApplication>
#include <QFontMetrics>
#include <QPalette>
#include <QScreen>
#include <QFile>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QScrollBar>
#include <QTableView>
#include <QTest>
#include <QTimer>
#include <gtest/gtest.h>

#include <functional>

#include "apoyo/FormaDeConexion.h"
#include "apoyo/SesionPrueba.h"
#include "db/DB_Dll.h"
#include "db/ado/Ado.h"
#include "db/ado/Connection.h"
#include "lookup/FrmCons3.h"
#include "lookup/Lib_FrmCons3.h"
#include "ui/InterfazQt.h"
#include "ui/OrdenColacion.h"
#include "ui/Twips.h"

using namespace holdara;
using namespace holdara::pruebas;

namespace {

// Ordered by DESCRIPCION these rows read Caja azul (CAJA-A), Caja roja grande (CAJA-R), Cajon rojo
// (CJR-01), Martillo carpintero (MART-500). Most row numbers in the tests below refer to this
// order.
constexpr const char* kArticulos = R"SQL(
INSERT INTO V_MA_ARTICULOS (IDARTICULO, DESCRIPCION, PRECIO, STOCK, PUNTO_PEDIDO, SUSPENDIDO) VALUES
  ('MART-500', 'Martillo carpintero', 8950, 42, 10, 0),
  ('CAJA-R', 'Caja roja grande', 1200, 5, 0, 0),
  ('CAJA-A', 'Caja azul', 1100, 0, 0, 0),
  ('CJR-01', 'Cajon rojo', 3000, 1, 2, 0);
)SQL";

// Each test gets a fresh SesionPrueba, whose global state the lookup model is built on. SetUp sets
// the server, database, user and password globals, opens the connection, and inserts the four
// articles.
class FrmCons3Prueba : public ::testing::Test {
protected:
    void SetUp() override {
        DB_Dll& db = s.DB();
        db.gServidor = "(local)";
        db.gDBName = "EMPRESA";
        db.gUsuario = "ana";
        db.gUserPassWord = "x";
        db.OpenServerADODB(false, adUseClient, FormasDeConexion().front().Cadena(s.CarpetaDatos(), "EMPRESA"), false,
                           true);
        // An ASSERT in SetUp stops the test there, so no test runs against a closed connection.
        ASSERT_TRUE(db.gOpenFlag);
        db.gCnn().Execute(kArticulos);
        // Character width, screen width and the text collation are taken from the Qt interface.
        // They are copied into the core model before Form_Load, which then computes column widths
        // and sorting with them.
        MedidasConsulta m = InterfazQt().MedidasListaConsulta();
        modelo.AnchoCaracter = m.AnchoCaracter;
        modelo.AnchoPantalla = m.AnchoPantalla;
        modelo.OrdenTexto = m.OrdenTexto;
    }

    // Loads the model, shows the window and lets `operador` act once it is up.
    void Mostrar(const std::string& sql, std::function<void(FrmCons3&)> operador) {
        modelo.sql = sql;
        modelo.Form_Load();
        FrmCons3 frm(modelo);
        QTimer::singleShot(0, [&] {
            frm.activateWindow();
            EXPECT_TRUE(QTest::qWaitForWindowActive(&frm));
            operador(frm);
            if (frm.isVisible()) frm.reject();
        });
        frm.MostrarModal();
    }

    // Reads a cell's display text through the window's Qt model, which presents rows from the
    // core's vectors.
    static QString Celda(FrmCons3& f, int fila, int col) {
        return f.Modelo->data(f.Modelo->index(fila, col)).toString();
    }
    // The Qt row of the list's current index, or -1 when there is none.
    static int FilaActual(FrmCons3& f) { return f.ListView1->currentIndex().row(); }

    SesionPrueba s;
    Lib_FrmCons3 modelo{s.global};
};

const std::string kSentencia = "SELECT DESCRIPCION, IDARTICULO, PRECIO FROM V_MA_ARTICULOS ORDER BY DESCRIPCION";

TEST_F(FrmCons3Prueba, FilasDelNucleoYNombresAccesibles) {
    Mostrar(kSentencia, [&](FrmCons3& f) {
        EXPECT_EQ(f.windowTitle(), "Consulta...");
        ASSERT_EQ(f.Modelo->rowCount(), 4);
        ASSERT_EQ(f.Modelo->columnCount(), 3);
        EXPECT_EQ(f.Modelo->headerData(1, Qt::Horizontal).toString(), "IDARTICULO");
        EXPECT_EQ(Celda(f, 0, 0), "Caja azul");
        EXPECT_EQ(Celda(f, 3, 2), "8950");
        // One box per column and no widget per row.
        EXPECT_EQ(f.findChildren<QLineEdit*>().size(), 3);
        ASSERT_EQ(f.CmbSearch.size(), 3u);
        EXPECT_EQ(f.CmbSearch[0]->accessibleName(), "DESCRIPCION");
        EXPECT_EQ(f.CmbSearch[2]->accessibleName(), "PRECIO");
        EXPECT_EQ(f.CmbSearch[0]->toolTip(), "F5 realiza nueva busqueda");
        EXPECT_EQ(f.cmdNuevaBusqueda->accessibleName(), "Nueva Busqueda");
        EXPECT_EQ(f.cmdNuevo->accessibleName(), "Nuevo");
        for (QWidget* w : f.findChildren<QWidget*>())
            if (qobject_cast<QPushButton*>(w) || qobject_cast<QLineEdit*>(w) || qobject_cast<QTableView*>(w) ||
                qobject_cast<QLabel*>(w))
                EXPECT_FALSE(w->accessibleName().isEmpty()) << w->objectName().toStdString();
        // The box columns are as wide as the core computed, less 50 twips.
        EXPECT_NEAR(f.ListView1->horizontalHeader()->sectionSize(0), TwipsAPixeles(static_cast<int>(modelo.Columnas()[0].Ancho), &f), 1);
    });
}

TEST_F(FrmCons3Prueba, EscribirEnLaCajaYAceptarConEnter) {
    modelo.CmpsDevueltos = std::vector<std::string>{"IDARTICULO"};
    Mostrar(kSentencia, [&](FrmCons3& f) {
        f.CmbSearch[0]->setFocus();
        // "caja r" in the DESCRIPCION box selects row 1, Caja roja grande, and records box 0 as
        // the search index.
        QTest::keyClicks(f.CmbSearch[0], "caja r");
        EXPECT_EQ(FilaActual(f), 1);
        EXPECT_EQ(modelo.IndiceBusqueda, 0);
        // Down moves to the list; a letter there goes back to the box.
        QTest::keyClick(f.CmbSearch[0], Qt::Key_Down);
        EXPECT_TRUE(f.ListView1->hasFocus());
        // A letter pressed in the list goes back to the box and is appended, giving "caja rO".
        // Backspace restores "caja r", and Return in the list accepts row 1, so the IDARTICULO
        // field returns CAJA-R.
        QTest::keyClick(f.ListView1, Qt::Key_O);
        EXPECT_EQ(f.CmbSearch[0]->text(), "caja rO");
        EXPECT_TRUE(f.CmbSearch[0]->hasFocus());
        QTest::keyClick(f.CmbSearch[0], Qt::Key_Backspace);
        QTest::keyClick(f.CmbSearch[0], Qt::Key_Down);
        QTest::keyClick(f.ListView1, Qt::Key_Return);
        EXPECT_FALSE(f.isVisible());
    });
    ASSERT_TRUE(modelo.Valores.has_value());
    ASSERT_EQ(modelo.Valores->size(), 1u);
    EXPECT_EQ(ValorATexto(modelo.Valores->at(0)), "CAJA-R");
}

TEST_F(FrmCons3Prueba, F5EnLaCajaEstrechaLaLista) {
    Mostrar(kSentencia, [&](FrmCons3& f) {
        f.CmbSearch[1]->setFocus();
        // Box 1 searches IDARTICULO. F5 with "caj" keeps the two CAJA rows and drops CJR-01 and
        // MART-500, then empties the box. New Search brings back all four rows.
        QTest::keyClicks(f.CmbSearch[1], "caj");
        QTest::keyClick(f.CmbSearch[1], Qt::Key_F5);
        EXPECT_EQ(f.Modelo->rowCount(), 2);
        EXPECT_EQ(f.CmbSearch[1]->text(), "");
        QTest::mouseClick(f.cmdNuevaBusqueda, Qt::LeftButton);
        EXPECT_EQ(f.Modelo->rowCount(), 4);
    });
}

TEST_F(FrmCons3Prueba, F5HastaUnaFilaYAceptarLaDevuelve) {
    modelo.CmpsDevueltos = std::vector<std::string>{"IDARTICULO"};
    Mostrar(kSentencia, [&](FrmCons3& f) {
        f.CmbSearch[0]->setFocus();
        // F5 with "martillo" keeps one row. The emptied box selects that row, so Down and Return
        // accept MART-500.
        QTest::keyClicks(f.CmbSearch[0], "martillo");
        QTest::keyClick(f.CmbSearch[0], Qt::Key_F5);
        ASSERT_EQ(f.Modelo->rowCount(), 1);
        // The emptied box selected the one row left, in the core and on screen.
        EXPECT_EQ(FilaActual(f), 0);
        QTest::keyClick(f.CmbSearch[0], Qt::Key_Down);
        QTest::keyClick(f.ListView1, Qt::Key_Return);
    });
    ASSERT_TRUE(modelo.Valores.has_value());
    ASSERT_EQ(modelo.Valores->size(), 1u);
    EXPECT_EQ(ValorATexto(modelo.Valores->at(0)), "MART-500");
}

TEST_F(FrmCons3Prueba, TextoPuestoPorElProgramaBuscaComoElTecleado) {
    Mostrar(kSentencia, [&](FrmCons3& f) {
        // Text set by code, not typed, still searches: "cjr" in the IDARTICULO box moves both the
        // core selection and the list to row 2, CJR-01.
        f.CmbSearch[1]->setText("cjr");
        EXPECT_EQ(FilaActual(f), 2);
        EXPECT_EQ(modelo.Seleccion(), 2);
        // An empty text selects the first row however it was emptied.
        f.CmbSearch[1]->clear();
        EXPECT_EQ(FilaActual(f), 0);
        EXPECT_EQ(modelo.Seleccion(), 0);
    });
}

TEST_F(FrmCons3Prueba, ClicEnElEncabezadoOrdenaYLoIndica) {
    Mostrar(kSentencia, [&](FrmCons3& f) {
        QHeaderView* h = f.ListView1->horizontalHeader();
        EXPECT_FALSE(h->isSortIndicatorShown());
        auto descripcion = [&](int c) { return f.Modelo->headerData(c, Qt::Horizontal, Qt::AccessibleDescriptionRole); };
        // The first click on column 1 sorts descending, putting MART-500 first. The second click
        // sorts ascending, with CAJA-A first. The accessible description is set only on the sorted
        // column.
        QTest::mouseClick(h->viewport(), Qt::LeftButton, {}, QPoint(h->sectionViewportPosition(1) + 5, 5));
        EXPECT_EQ(Celda(f, 0, 1), "MART-500");
        EXPECT_TRUE(h->isSortIndicatorShown());
        EXPECT_EQ(h->sortIndicatorSection(), 1);
        EXPECT_EQ(h->sortIndicatorOrder(), Qt::DescendingOrder);
        EXPECT_EQ(descripcion(1).toString(), "Orden descendente");
        EXPECT_FALSE(descripcion(0).isValid());
        QTest::mouseClick(h->viewport(), Qt::LeftButton, {}, QPoint(h->sectionViewportPosition(1) + 5, 5));
        EXPECT_EQ(Celda(f, 0, 1), "CAJA-A");
        EXPECT_EQ(h->sortIndicatorSection(), 1);
        EXPECT_EQ(h->sortIndicatorOrder(), Qt::AscendingOrder);
        EXPECT_EQ(descripcion(1).toString(), "Orden ascendente");
        // Another column: the indicator moves there, the order flips again.
        QTest::mouseClick(h->viewport(), Qt::LeftButton, {}, QPoint(h->sectionViewportPosition(0) + 5, 5));
        EXPECT_EQ(h->sortIndicatorSection(), 0);
        EXPECT_EQ(h->sortIndicatorOrder(), Qt::DescendingOrder);
        EXPECT_FALSE(descripcion(1).isValid());
    });
}

// Adds Zapato, Ñandú, Árbol and Nube so that accents and Ñ decide the order. Spanish and the C
// locale put Ñandú after Nube, while English sorts Ñ as N, so Ñandú (a) comes before Nube (u).
TEST_F(FrmCons3Prueba, OrdenComoTextoEnElIdiomaDelOperador) {
    s.DB().gCnn().Execute("INSERT INTO V_MA_ARTICULOS (IDARTICULO, DESCRIPCION, PRECIO, STOCK, PUNTO_PEDIDO, SUSPENDIDO) "
                          "VALUES ('ZAP-1', 'Zapato', 1, 1, 0, 0), ('NIN-1', 'Ñandú de adorno', 1, 1, 0, 0), "
                          "('ARB-1', 'Árbol', 1, 1, 0, 0), ('NUB-1', 'Nube', 1, 1, 0, 0)");
    struct Caso {
        QLocale idioma;
        QStringList esperado;
    };
    const QStringList castellano{"Árbol", "Caja azul", "Caja roja grande", "Cajon rojo", "Martillo carpintero",
                                 "Nube", "Ñandú de adorno", "Zapato"};
    const Caso casos[] = {
        {QLocale(QLocale::Spanish, QLocale::Argentina), castellano},
        {QLocale::c(), castellano},  // no language set: the suite's own
        {QLocale(QLocale::English, QLocale::UnitedStates),  // Ñ is an accented N in English
         {"Árbol", "Caja azul", "Caja roja grande", "Cajon rojo", "Martillo carpintero", "Ñandú de adorno", "Nube",
          "Zapato"}},
    };
    for (const auto& c : casos) {
        SCOPED_TRACE(c.idioma.name().toStdString());
        // The collation from SetUp is replaced by one for this case's locale. The sort flags are
        // reset as well, so two clicks on column 0 always end ascending.
        modelo.OrdenTexto = OrdenColacion(c.idioma);
        modelo.Ordenada = false;
        modelo.Descendente = false;
        Mostrar(kSentencia, [&](FrmCons3& f) {
            QHeaderView* h = f.ListView1->horizontalHeader();
            for (int i = 0; i < 2; ++i)  // descending, then ascending
                QTest::mouseClick(h->viewport(), Qt::LeftButton, {}, QPoint(h->sectionViewportPosition(0) + 5, 5));
            QStringList filas;
            for (int r = 0; r < f.Modelo->rowCount(); ++r) filas << Celda(f, r, 0);
            EXPECT_EQ(filas, c.esperado);
        });
    }
}

TEST_F(FrmCons3Prueba, EspacioMarcaLaFilaEnCualquierColumna) {
    modelo.CheckBoxes = true;
    Mostrar(kSentencia, [&](FrmCons3& f) {
        // The current cell is in column 2, yet Space still toggles row 1's mark, and the check
        // state is reported on column 0.
        QModelIndex celda = f.Modelo->index(1, 2);
        QTest::mouseClick(f.ListView1->viewport(), Qt::LeftButton, {}, f.ListView1->visualRect(celda).center());
        ASSERT_EQ(f.ListView1->currentIndex(), celda);
        f.ListView1->setFocus();
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Space);
        EXPECT_TRUE(modelo.Marcada(1));
        EXPECT_EQ(f.Modelo->data(f.Modelo->index(1, 0), Qt::CheckStateRole).toInt(), Qt::Checked);
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Space);
        EXPECT_FALSE(modelo.Marcada(1));
        // In the ticking column as well, once per key.
        f.ListView1->setCurrentIndex(f.Modelo->index(2, 0));
        // With column 0 current, a single Space also marks the row exactly once. The search box
        // stays empty, so the space was not passed on to it.
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Space);
        EXPECT_TRUE(modelo.Marcada(2));
        EXPECT_EQ(f.CmbSearch[0]->text(), "");  // the space is not typed into the box
    });
}

TEST_F(FrmCons3Prueba, LaCajaEnfocadaEsCianConCualquierPiel) {
    QString fuentes = qEnvironmentVariable("HOLDARA_FUENTES");
    // Style sheets are looked for under HOLDARA_FUENTES, or under the folder above the executable
    // when that variable is empty.
    if (fuentes.isEmpty()) fuentes = QCoreApplication::applicationDirPath() + "/..";
    for (QString piel : {"", "Vista.qss", "WinXP.Luna.qss", "WinXP.Royale.qss", "iTunes/Normalitunes.qss",
                         "Office2007.qss"}) {
        SCOPED_TRACE(piel.toStdString());
        // The empty name stands for no style sheet at all. Qt style sheets cascade to child
        // widgets, so the lookup, made a child of `programa`, is drawn under each skin.
        QWidget programa;  // the main window wears the skin; the lookup is its child
        if (!piel.isEmpty()) {
            QFile archivo(fuentes + "/recursos/Styles/" + piel);
            ASSERT_TRUE(archivo.open(QIODevice::ReadOnly)) << archivo.fileName().toStdString();
            programa.setStyleSheet(QString::fromUtf8(archivo.readAll()));
        }
        modelo.sql = kSentencia;
        modelo.Form_Load();
        FrmCons3 frm(modelo, &programa);
        QTimer::singleShot(0, [&] {
            frm.activateWindow();
            ASSERT_TRUE(QTest::qWaitForWindowActive(&frm));
            frm.CmbSearch[1]->setFocus();
            ASSERT_TRUE(frm.CmbSearch[1]->hasFocus());
            // A point inside each box, clear of its text and border.
            auto fondo = [](QLineEdit* e) {
                QImage img = e->grab().toImage();
                return QColor(img.pixel(img.width() - 6, img.height() / 2));
            };
            EXPECT_EQ(fondo(frm.CmbSearch[1]), QColor(0, 255, 255));
            EXPECT_EQ(fondo(frm.CmbSearch[0]), QColor(255, 255, 255));
            frm.reject();
        });
        frm.MostrarModal();
    }
}

TEST_F(FrmCons3Prueba, LasCajasSiguenAlDesplazamientoHorizontal) {
    Mostrar(kSentencia, [&](FrmCons3& f) {
        // Narrowing the window to 200 pixels gives the horizontal scroll bar more than 40 pixels
        // of range. Scrolling by 40 must move box 1 left by exactly 40, keeping its left edge on
        // the start of header section 1.
        f.resize(200, f.height());
        QApplication::processEvents();
        QScrollBar* barra = f.ListView1->horizontalScrollBar();
        ASSERT_GT(barra->maximum(), 40);
        const int antes = f.CmbSearch[1]->x();
        barra->setValue(40);
        EXPECT_EQ(f.CmbSearch[1]->x(), antes - 40);
        const QHeaderView* h = f.ListView1->horizontalHeader();
        EXPECT_EQ(f.CmbSearch[1]->mapTo(&f, QPoint(0, 0)).x(),
                  f.ListView1->viewport()->mapTo(&f, QPoint(h->sectionViewportPosition(1), 0)).x());
    });
}

TEST_F(FrmCons3Prueba, MarcasYCierreDeLaVentana) {
    modelo.CheckBoxes = true;
    Mostrar(kSentencia, [&](FrmCons3& f) {
        QModelIndex i = f.Modelo->index(2, 0);
        EXPECT_EQ(f.Modelo->data(i, Qt::CheckStateRole).toInt(), Qt::Unchecked);
        // Setting the check role on row 2 marks it in the core. After cmdMarcar, row 2 reads
        // unchecked and row 0 checked.
        f.Modelo->setData(i, Qt::Checked, Qt::CheckStateRole);
        EXPECT_TRUE(modelo.Marcada(2));
        QTest::mouseClick(f.cmdMarcar, Qt::LeftButton);
        EXPECT_EQ(f.Modelo->data(i, Qt::CheckStateRole).toInt(), Qt::Unchecked);
        EXPECT_EQ(f.Modelo->data(f.Modelo->index(0, 0), Qt::CheckStateRole).toInt(), Qt::Checked);
        // Leaving through the close box marks the model hidden, returns no values, and leaves the
        // returned value an empty string.
        f.close();
    });
    EXPECT_TRUE(modelo.Oculto);
    EXPECT_FALSE(modelo.Valores.has_value());
    EXPECT_EQ(modelo.ValorDevuelto, Valor(std::string()));
}

TEST_F(FrmCons3Prueba, ColorDeStockEnElTexto) {
    s.DB().gCnn().Execute("CREATE TABLE STK_ARTICULOS_G (IDARTICULO VARCHAR(10), PUNTOPEDIDO NUMERIC(18,4), "
                          "Stock NUMERIC(18,4)); INSERT INTO STK_ARTICULOS_G VALUES ('A', 0, 5)");
    modelo.MuestraStock = "SI";
    // 0x0000FF in 0x00BBGGRR order has only the red byte set, so the PUNTOPEDIDO cell's text is
    // expected in RGB red.
    modelo.StkNivel1 = int64_t{0x0000FF};  // red in 0x00BBGGRR
    Mostrar("SELECT IDARTICULO, PUNTOPEDIDO, Stock FROM STK_ARTICULOS_G", [&](FrmCons3& f) {
        EXPECT_EQ(f.Modelo->data(f.Modelo->index(0, 1), Qt::ForegroundRole).value<QColor>(), QColor(255, 0, 0));
    });
}

TEST(FrmCons3Teclas, CodigosDeTecla) {
    // F keys and Insert map to Tecla constants, letters and digits to their character codes, and
    // Escape to 0.
    EXPECT_EQ(FrmCons3::CodigoTecla(Qt::Key_F5), Tecla::F5);
    EXPECT_EQ(FrmCons3::CodigoTecla(Qt::Key_F12), Tecla::F12);
    EXPECT_EQ(FrmCons3::CodigoTecla(Qt::Key_A), 'A');
    EXPECT_EQ(FrmCons3::CodigoTecla(Qt::Key_7), '7');
    EXPECT_EQ(FrmCons3::CodigoTecla(Qt::Key_Insert), Tecla::Insertar);
    EXPECT_EQ(FrmCons3::CodigoTecla(Qt::Key_Escape), 0);
}

// ---- any screen, any theme ----

// Within the screen's available area, however small the screen or large the
// scale; narrowed by the operator, the buttons never overlap.
TEST_F(FrmCons3Prueba, DentroDeLaPantallaYSinBotonesMontados) {
    Mostrar(kSentencia, [&](FrmCons3& f) {
        const QRect area = QApplication::primaryScreen()->availableGeometry();
        EXPECT_TRUE(area.contains(f.frameGeometry())) << f.frameGeometry().width() << "x" << f.frameGeometry().height();
        // At 236 by 120 pixels the buttons are crowded. Every pair of visible buttons is compared
        // in window coordinates and must not intersect.
        f.resize(236, 120);
        QApplication::processEvents();
        const QPushButton* botones[] = {f.cmdAceptar, f.cmdCancelar, f.cmdNuevaBusqueda, f.cmdNuevo, f.cmdMarcar};
        for (const QPushButton* a : botones)
            for (const QPushButton* b : botones) {
                if (a == b || !a->isVisible() || !b->isVisible()) continue;
                const QRect ra(a->mapTo(&f, QPoint(0, 0)), a->size()), rb(b->mapTo(&f, QPoint(0, 0)), b->size());
                EXPECT_FALSE(ra.intersects(rb)) << a->objectName().toStdString() << " over " << b->objectName().toStdString();
            }
    });
}

// A whole-number column is wide enough for the longest value of its kind.
TEST_F(FrmCons3Prueba, ColumnaEnteraCabeSuValor) {
    Mostrar("SELECT IDARTICULO, STOCK FROM V_MA_ARTICULOS", [&](FrmCons3& f) {
        const QFontMetrics m(f.ListView1->font());
        // "-2147483648" is the longest text a 32-bit integer can take, 11 characters, so the STOCK
        // section must be at least that wide in the list's font.
        EXPECT_GE(f.ListView1->horizontalHeader()->sectionSize(1), m.horizontalAdvance("-2147483648"));
    });
}

// Under a dark desktop theme the search boxes the program colours keep dark
// text on their light colour.
TEST_F(FrmCons3Prueba, TemaOscuroLegible) {
    // The application palette is saved here and restored after the test, because the palette is
    // global and shared by later tests.
    const QPalette antes = QApplication::palette();
    QPalette oscura = antes;
    for (auto rol : {QPalette::Window, QPalette::Base, QPalette::Button}) oscura.setColor(rol, QColor(0x20, 0x20, 0x20));
    for (auto rol : {QPalette::WindowText, QPalette::Text, QPalette::ButtonText}) oscura.setColor(rol, QColor(0xee, 0xee, 0xee));
    QApplication::setPalette(oscura);
    Mostrar(kSentencia, [&](FrmCons3& f) {
        for (int caja : {0, 1}) {
            f.CmbSearch[static_cast<size_t>(caja)]->setFocus();
            // Both boxes get the same wide text each pass, so the focused box (pass 0: box 0, pass
            // 1: box 1) and the other one are both grabbed with text in them.
            f.CmbSearch[0]->setText("WWWWWW");
            f.CmbSearch[1]->setText("WWWWWW");
            QApplication::processEvents();
            const QImage img = f.CmbSearch[static_cast<size_t>(caja)]->grab().toImage();
            int oscuros = 0, claros = 0;
            for (int y = 0; y < img.height(); ++y)
                for (int x = 0; x < img.width(); ++x) {
                    const int l = qGray(img.pixel(x, y));
                    if (l < 60) ++oscuros;
                    if (l > 150) ++claros;  // cyan is about 179
                }
            // Dark text on a light box: plenty of both.
            EXPECT_GT(claros, img.width() * img.height() / 2) << caja;
            EXPECT_GT(oscuros, 20) << caja;
        }
    });
    QApplication::setPalette(antes);
}

}  // namespace
