#pragma once
// The tree lookup form without its window: hierarchical codes (families,
// positions, cost centres, accounts) shown under one root node, a search box
// that finds a node as the operator types, F5 narrowing, ticks that pass down
// to the descendants, and the buttons that return the chosen code or a column
// of the chosen record. A view (the Qt dialog, or a test) shows these fields
// and forwards the operator's actions to these methods; the model tells the
// view what changed through the callbacks of Vista.
//
// Nodes live in plain vectors, numbered in the order they were added (the
// root is node 0). A node keeps no text of its own: it points to its row of
// the statement's result, which the form keeps, and its key ("A" + code) and
// display text (code " - " description) are made when asked for, so only the
// nodes on screen ever have one. The children of each node are one stretch
// of a flat vector rebuilt after each build, so the view reaches a node's
// n-th child without walking its siblings. The parent of a new node is found
// by keyed look-ups of the upper-cased code's prefixes, longest first, never
// by a scan of the nodes.

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "comun/ErrorRegistro.h"
#include "comun/Valor.h"
#include "db/ado/ResultadoConsulta.h"

namespace holdara {

class ModGlobal;
class Recordset;

class Lib_FrmCons3Tree {
public:
    using Nodo = uint32_t;
    static constexpr Nodo Raiz = 0;
    static constexpr Nodo Ninguno = UINT32_MAX;
    // Ticks pass down this many levels below the ticked node.
    static constexpr int NivelesMarca = 6;
    // Error numbers of the tree's node collection.
    static constexpr int32_t ErrorClaveRepetida = 35602;  // "Key is not unique in collection"
    static constexpr int32_t ErrorNodoInexistente = 35601;  // "Element not found"

    explicit Lib_FrmCons3Tree(ModGlobal& global);
    ~Lib_FrmCons3Tree();
    Lib_FrmCons3Tree(const Lib_FrmCons3Tree&) = delete;
    Lib_FrmCons3Tree& operator=(const Lib_FrmCons3Tree&) = delete;

    // --- public properties, set by the engine before the form is shown ---
    std::string sql;
    std::string CampoDevuelto;  // "IDFAMILIA", "IDPOSICION", "CODIGO"; any other returns nothing
    std::optional<std::vector<std::string>> CmpsDevueltos;
    bool CheckBoxes = false;
    std::string gConnString;  // carried, not used
    Valor ValorDevuelto;
    std::string FiltroInicial;  // carried, not used
    std::string CampoBusqueda;  // carried, not used
    bool OrdenarPorLwv = false;  // carried, not used
    std::optional<std::vector<Valor>> Valores;
    std::optional<std::vector<Valor>> Cantidades;  // carried, not used
    bool UsaCantidades = false;  // carried, not used

    // --- the window ---
    std::string Caption = "Consulta...";
    static constexpr const char* TextoRaiz = "Consulta...";
    static constexpr const char* AyudaBusqueda = "F5 realiza nueva busqueda";
    // True once "&Aceptar" or "&Cancelar" hid the form (the engine resumes).
    bool Oculto = false;
    // The tree shows ticks.
    bool ArbolConMarcas = false;
    // Search box 0: its text and its column (F5 sets it to "Descripcion").
    std::string TextoCaja;
    std::string CampoCaja;
    int IndiceBusqueda = -1;

    // --- nodes ---
    size_t NumNodos() const { return padre_.size(); }
    // Key "A" + code; the root's is "A".
    std::string Clave(Nodo n) const;
    // Code " - " description; the root's is "Consulta...".
    std::string Texto(Nodo n) const;
    // The node's code and description where its row keeps them (the root's
    // are empty).
    std::string_view Codigo(Nodo n) const;
    std::string_view Descripcion(Nodo n) const;
    Nodo Padre(Nodo n) const { return padre_[n]; }
    size_t NumHijos(Nodo n) const { return hijosInicio_.empty() ? 0 : hijosInicio_[n + 1] - hijosInicio_[n]; }
    Nodo Hijo(Nodo n, size_t i) const { return hijos_[hijosInicio_[n] + i]; }
    // The node's place among its parent's children.
    size_t FilaEnPadre(Nodo n) const;
    bool Marcado(Nodo n) const { return n < marcas_.size() && marcas_[n] != 0; }
    // The node with this key (case ignored), or Ninguno.
    Nodo Buscar(std::string_view clave) const;

    // The selected node, Ninguno when none.
    Nodo Seleccion() const { return seleccion_; }
    void Seleccionar(Nodo n);

    // --- what the view is told ---
    struct Avisos {
        std::function<void()> NodosCambiados;    // the tree was rebuilt (or emptied)
        std::function<void()> SeleccionCambiada;  // the selected node moved (scroll it into view)
        // The ticks of a run of siblings changed: children `desde` to `hasta`
        // (both included) of `padre`; the root alone is child 0 of Ninguno.
        std::function<void(Nodo padre, size_t desde, size_t hasta)> MarcasCambiadas;
        std::function<void()> CajaCambiada;       // the model changed the box's text
        std::function<void()> EnfocarArbol;       // the tree takes the focus
        std::function<void()> Ocultar;            // the form hides itself
    } Vista;

    // --- the form's procedures ---
    // Load (also run again by F5); label "FORM_LOAD".
    void Form_Load();
    // Removes every node; an error shows its description (critical icon, "Aviso al Operador").
    void Form_Unload();
    // The family tree from its own fixed statement; label "ArmarTreeVAutomatico".
    void ArmarTreeVFamilias();
    // The fixed statement of the family tree.
    static const std::string& SentenciaFamilias();

    // The box's text changed (typing or a pick): the find.
    void CambioCaja(const std::string& texto);
    // The program writes the box's text, which runs its change event.
    void FijarTextoCaja(const std::string& texto);
    void FocoCaja() { IndiceBusqueda = 0; }
    // Keys in the box; true when the form used the key (navigation, F5).
    bool TeclaCaja(int tecla, int shift = 0);
    // The operator ticks or unticks a node: its descendants follow, six levels down.
    void Marcar(Nodo n, bool marcado);

    void cmdAceptar_Click();  // also a double click on a node; label "HScroll1_Change"
    void cmdCancelar_Click();
    void cmdNuevaBusqueda_Click();
    // The window's close box: as "&Cancelar" for the caller.
    void CerrarVentana() { cmdCancelar_Click(); }

    // --- private state, readable for the view and the tests ---
    const std::string& SqlBase() const { return sqlBase_; }
    const std::string& SqlOrden() const { return sqlOrden_; }

private:
    struct TramoTexto {
        uint32_t Inicio = 0, Largo = 0;
    };
    static constexpr uint32_t SinFila = UINT32_MAX;
    void ArmarTreeVAutomatico();
    // The builders' common start and row loop; `familias` takes the parent
    // from the third column.
    void Armar(bool familias);
    void Construir();  // the builder the load chooses
    void QuitarNodos();
    // Adds the node of row `fila` (SinFila: the root) under `padre`, its code
    // in capitals being `mayuscula`; throws the collection's errors (repeated
    // key, missing parent).
    Nodo Agregar(Nodo padre, uint32_t fila, std::string_view mayuscula);
    // The node whose code is the longest one that begins this upper-cased code.
    Nodo PadrePorPrefijo(std::string_view codigoMayuscula) const;
    void Indexar();  // children stretches after a build
    void EstrecharF5();
    // The value of column CampoDevuelto of the row where `campo` is `codigo`,
    // as text; nothing when no row has it.
    std::optional<std::string> ValorDeTabla(const std::string& tabla, const std::string& codigo,
                                            const std::string& campo);
    int TratarError(const ErrorRegistro& error, const char* rotulo);

    ModGlobal& g_;
    // The rows the nodes point into; the key and description columns hold
    // text (a number or date the statement returned is written there as the
    // form shows it).
    ResultadoConsulta filas_;
    size_t columnas_ = 0;
    // The node's row, SinFila for the root. Empty while node n is row n - 1,
    // as it is unless the error dialog skipped a row.
    std::vector<uint32_t> fila_;
    uint32_t FilaDe(Nodo n) const { return !fila_.empty() ? fila_[n] : n == Raiz ? SinFila : n - 1; }
    std::vector<Nodo> padre_;
    std::vector<uint8_t> marcas_;  // empty until the first tick
    // Each node's children, in node order (so a node's place among them is
    // found by a binary search).
    std::vector<uint32_t> hijosInicio_;  // NumNodos() + 1 entries once indexed
    std::vector<Nodo> hijos_;
    // The keyed look-up of parents and of repeated keys: an open-addressed
    // table of node numbers by the hash of the code in capitals. A plain ASCII
    // code is put in capitals as it is compared; any other keeps its capitals
    // here (node, place in mayusculas_), in node order.
    // A power of two long. A slot holds node + 1 in its low bitsNodo_ bits
    // (0: empty; the table is longer than the nodes are many)
    // and, in the bits above, bits of the code's hash that the slot's place
    // does not already tell, which spare reading other nodes' codes.
    std::vector<uint32_t> tabla_;
    uint32_t mascaraNodo_ = 0;
    uint32_t Marca(uint64_t hash) const { return static_cast<uint32_t>(hash >> 32) & ~mascaraNodo_; }
    Nodo NodoDeCasilla(uint32_t v) const { return (v & mascaraNodo_) - 1; }
    Nodo BuscarConHash(std::string_view codigoMayuscula, uint64_t hash) const;
    // Asks the processor for the slots that row `fila`'s look-ups will read.
    void Anticipar(size_t fila) const;
    std::string mayusculas_;
    std::vector<std::pair<Nodo, TramoTexto>> noAscii_;
    // Which lengths of code in capitals some node has (in bytes): a parent's
    // code is looked for only at those lengths.
    std::vector<uint8_t> largosMayuscula_;
    Nodo BuscarMayuscula(std::string_view codigoMayuscula) const;
    bool IgualMayuscula(Nodo n, std::string_view codigoMayuscula) const;
    void Tabular(Nodo n);
    void ReservarTabla(size_t nodos);
    std::string mayuscula_;  // scratch for one code in capitals
    mutable std::vector<uint64_t> hashes_;  // scratch: the hash of each of its prefixes
    Nodo seleccion_ = Ninguno;
    std::string sqlBase_, sqlOrden_;
};

}  // namespace holdara
