#pragma once
// The list lookup form without its window: its properties, the rows it read,
// its columns and search boxes, and every event procedure (load, typing in a
// search box, F5, the list's keys, F12, the buttons, header clicks, unload).
// A view (the Qt dialog, or a test) shows these fields and forwards the
// operator's actions to these methods; the model tells the view what changed
// through the callbacks of Vista.
//
// Rows live in plain vectors: the cells as text, row after row (the
// recordset's own rows, taken over at the load without a copy, each cell
// turned into its text in place), one tick and one colour per row, and the
// display order as a permutation, so that sorting and finding never move the
// rows themselves. Positions given to and returned
// by the methods are display positions from 0 unless a method says otherwise.
//
// Measures are twips, as the suite's forms were drawn; the view supplies the
// width of one capital "X" of the list's font and the screen's width.

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "comun/ErrorRegistro.h"
#include "comun/Valor.h"
#include "db/ado/ResultadoConsulta.h"
#include "lookup/OrdenDeTextos.h"

namespace holdara {

class DB_Dll;
class ModGlobal;
class Recordset;

// Key codes the form reacts to (the platform's virtual key numbers).
namespace Tecla {
constexpr int Retroceso = 8;
constexpr int Enter = 13;
constexpr int Espacio = 32;
constexpr int RePag = 33;
constexpr int AvPag = 34;
constexpr int Arriba = 38;
constexpr int Abajo = 40;
constexpr int Insertar = 45;
constexpr int Suprimir = 46;
constexpr int F5 = 116;
constexpr int F12 = 123;
}  // namespace Tecla
// Shift state bit of the key events.
constexpr int MascaraShift = 1;

class Lib_FrmCons3 {
public:
    explicit Lib_FrmCons3(ModGlobal& global);
    ~Lib_FrmCons3();
    Lib_FrmCons3(const Lib_FrmCons3&) = delete;
    Lib_FrmCons3& operator=(const Lib_FrmCons3&) = delete;

    // --- public properties, set by the engine before the form is shown ---
    Valor StkNivel1 = int64_t{0}, StkNivel2 = int64_t{0}, StkNivel3 = int64_t{0}, StkNivel4 = int64_t{0};
    std::string MuestraStock;
    std::string sql;
    std::string CampoDevuelto;
    std::optional<std::vector<std::string>> CmpsDevueltos;  // no list: released
    bool CheckBoxes = false;
    std::string gConnString;  // carried, not used
    Valor ValorDevuelto;
    std::string FiltroInicial;
    std::string CampoBusqueda;  // carried, not used
    bool OrdenarPorLwv = false;
    std::optional<std::vector<Valor>> Valores;
    std::optional<std::vector<Valor>> Cantidades;
    bool UsaCantidades = false;
    std::string ValoresDefault;
    bool CfgUsaConsultaLIKE = false;
    bool GrabarCfg = false;
    bool UsarUDBC = false;

    // --- the window ---
    std::string Caption = "Consulta...";
    bool NuevaBusquedaVisible = true;
    double AnchoCaracter = 120;     // twips of one capital "X" in the list's font
    double AnchoPantalla = 28800;   // twips
    char SeparadorDecimal = '.';    // the system's, for quantities and saved widths
    // How texts sort: the operator's language; empty, the default order.
    OrdenDeTextos OrdenTexto;
    // True once "&Aceptar" or "&Cancelar" hid the form (the engine resumes).
    bool Oculto = false;

    struct Columna {
        std::string Titulo;
        double Ancho = 0;  // twips
    };
    struct CajaBusqueda {
        std::string Campo;  // the name of its column's field
        std::string Texto;
        bool Visible = true;
        double Izquierda = 0, Ancho = 0;  // twips, inside the panel
        int TabIndex = 0;
    };
    struct Rect {
        double Izquierda = 0, Arriba = 0, Ancho = 0, Alto = 0;
    };
    // Sizes of the window's parts in twips (CalcularAncho and the resize).
    struct Disposicion {
        double AnchoVentana = 9600, AltoVentana = 6450;  // the whole window, frame included
        Rect Panel, Lista, Marco, Barra, Aceptar, Cancelar, NuevaBusqueda, Nuevo, Marcar, Etiqueta;
        int MaximoBarra = 0;
    };

    const std::vector<Columna>& Columnas() const { return columnas_; }
    std::vector<CajaBusqueda> Cajas;  // box 0 exists from the start
    int IndiceBusqueda = 0;
    Disposicion Geo;
    // The list shows ticks.
    bool ListaConMarcas = false;

    // --- rows, by display position ---
    size_t NumFilas() const { return marcas_.size(); }
    size_t NumColumnas() const { return columnas_.size(); }
    // Column c from 0: 0 is the row's own text, c > 0 its (c)th cell.
    // The view is valid until the next change of the rows.
    std::string_view Texto(size_t posicion, size_t columna) const {
        return Celda(orden_[posicion], columna);
    }
    bool Marcada(size_t posicion) const { return marcas_[orden_[posicion]] != 0; }
    // The operator ticks or unticks a row (space, a click on its box).
    void Marcar(size_t posicion, bool marcada) { marcas_[orden_[posicion]] = marcada; }
    // Colour of a stock-coloured row (0x00BBGGRR, shown bold), -1 when none.
    int32_t ColorFila(size_t posicion) const { return colores_[orden_[posicion]]; }
    // The selected row's display position, -1 when none.
    long Seleccion() const;
    void Seleccionar(long posicion);

    // Sorting state of the list.
    bool Ordenada = false;
    size_t ColumnaOrden = 0;
    bool Descendente = false;

    // --- what the view is told ---
    struct Avisos {
        std::function<void()> FilasCambiadas;        // rows, columns or order rebuilt
        std::function<void()> SeleccionCambiada;     // selected row moved (scroll it into view)
        std::function<void(int)> CajaCambiada;       // the model changed a box's text or field
        std::function<void(int)> EnfocarCaja;        // a box takes the focus
        std::function<void()> EnfocarLista;          // the list takes the focus
        std::function<void()> DisposicionCambiada;   // Geo changed
        std::function<void()> Ocultar;               // the form hides itself
    } Vista;

    // --- the form's procedures ---
    // Load (also re-run by F5 and "&Nueva Busqueda"); label "FORM_LOAD".
    void Form_Load();
    // Clears UsarUDBC, saves the widths when GrabarCfg, removes the rows; an
    // error shows its description (critical icon, "Aviso al Operador").
    void Form_Unload();

    // Columns and search boxes from the open row set.
    void Encolumnar();
    // Every row of the open row set into the list (the arguments do not limit it).
    void Leer(long Cdesde = 0, long Cuantas = 0);
    // Position from 1 of the first row, in the present order, whose text in
    // column Clave (from 0), trimmed, begins with QueValor trimmed, ignoring
    // case; 0 when none does.
    long Busqueda(long Clave, const std::string& QueValor) const;
    // Position from 1 of the first column whose trimmed title equals the
    // trimmed name, ignoring case; 0 when none does.
    long IndiceColumna(const std::string& Columna) const;
    // Places the boxes over the columns and sizes list, panel, bar and window.
    void CalcularAncho();
    // Lays the window out again for its new size (twips, frame included).
    void Form_Resize(double anchoVentana, double altoVentana);
    // The operator dragged a column's edge: its width, the boxes and the panel follow.
    void ColumnaRedimensionada(size_t columna, double ancho);

    // A box's text changed (typing or the program): the find.
    void CambioCaja(int caja, const std::string& texto);
    // The program writes a box's text, which runs its change event.
    void FijarTextoCaja(int caja, const std::string& texto);
    void FocoCaja(int caja) { IndiceBusqueda = caja; }
    // Keys in a box; true when the form used the key (navigation, F5).
    bool TeclaCaja(int caja, int tecla, int shift);
    // Keys in the list; true when the form used the key. Label "ListView1_KeyDown".
    bool TeclaLista(int tecla, int shift);
    // Keys anywhere on the form before any control sees them (F12); true when consumed.
    bool TeclaFormulario(int tecla, int shift);
    // A header click: sorting on, that column, the order flipped.
    void ColumnClick(size_t columna);

    void cmdAceptar_Click();  // also a double click on a row and Enter; label "HScroll1_Change"
    void cmdCancelar_Click();
    void cmdNuevaBusqueda_Click();
    void cmdMarcar_Click();
    void cmdNuevo_Click();
    // The window's close box: as "&Cancelar" for the caller.
    void CerrarVentana() { cmdCancelar_Click(); }

    // --- used by the option pickers ---
    void QuitarColumnas();
    void AgregarColumna(const std::string& titulo, double ancho);
    // A row holding only its own text.
    void AgregarFila(const std::string& texto, bool marcada = false);
    void QuitarMarcas();

    // --- private state, readable for the view and the tests ---
    bool EsArticulos() const { return esArticulos_; }
    const std::string& SqlInicial() const { return sqlInicial_; }
    const std::string& SqlBase() const { return sqlBase_; }
    const std::string& SqlOrden() const { return sqlOrden_; }
    const std::string& TablaConsulta() const { return tablaConsulta_; }
    long CantidadLeida() const { return cantidadLeida_; }
    // The width file's path (program folder + "CONSULTASLEN.QLR").
    std::string ArchivoAnchos() const;

    // The quantity rules of the "Cantidad" column.
    static double LeerCantidad(const std::string& celda);
    static std::string EscribirCantidad(double valor, int decimales, char separador);
    // A stock colour (number or numeric text) as 0x00BBGGRR; nothing when it is not numeric.
    static std::optional<int32_t> ColorDe(const Valor& v);

private:
    void EstrecharF5(int caja);
    void Ordenar();
    void LeerAnchos();
    void GrabarAnchos();
    void ReportarFaltante();
    void Cantidad(int tecla, bool shift);
    std::string ValorColumna(size_t fila, long columna) const;  // fila: storage index
    int TratarError(const ErrorRegistro& error);
    DB_Dll& BaseConsulta();
    void QuitarFilas();

    ModGlobal& g_;
    std::unique_ptr<Recordset> rs_;
    std::unique_ptr<DB_Dll> dbAparte_;  // UsarUDBC's separate instance
    std::vector<Columna> columnas_;
    // The cells, by stored row, as text (a null cell left empty reads as
    // empty text). A value that is not text gets its text the first time it
    // is asked for (most rows of a long list are never shown), written over
    // the value in filas_; the view is valid until another cell gets its text,
    // so whatever keeps views of many cells calls TextosDeColumna first. A
    // changed cell gets new text.
    std::string_view Celda(size_t fila, size_t columna) const;
    void TextosDeColumna(size_t columna) const;
    void FijarCelda(size_t fila, size_t columna, std::string_view texto) { filas_.FijarTexto(fila, columna, texto); }
    // The pickers' columns and rows: filas_ gets `columnas` cells a row, the
    // present cells kept when `conservar`, the others empty.
    void RehacerCeldas(size_t columnas, bool conservar);
    mutable ResultadoConsulta filas_;
    mutable std::string formato_;  // scratch for one cell's text
    std::vector<uint8_t> marcas_;
    std::vector<int32_t> colores_;
    std::vector<uint32_t> orden_;      // display position -> stored row
    long seleccion_ = -1;              // stored row
    bool esArticulos_ = false;
    std::string sqlInicial_, sqlBase_, sqlOrden_, tablaConsulta_;
    long cantidadLeida_ = 0;
};

}  // namespace holdara
