#include "lookup/Lib_FrmCons3Tree.h"

#include <algorithm>

#include <sys/mman.h>
#include <unistd.h>

#include "comun/Procedimiento.h"
#include "comun/TratamientoErrores.h"
#include "db/DB_Dll.h"
#include "db/ado/Ado.h"
#include "db/sql/SegmentosSql.h"
#include "db/ado/Recordset.h"
#include "db/sql/ValorSQL.h"
#include "lookup/Lib_FrmCons3.h"
#include "startup/Aplicacion.h"
#include "startup/ModGlobal.h"
#include "ui/InterfazUsuario.h"
#include "util/Utilidades.h"

namespace holdara {

namespace {

using U = Utilidades;

bool Contiene(std::string_view texto, std::string_view buscado) {
    return U::BuscarSinMayusculas(texto, buscado) != std::string::npos;
}

// The text in capitals into `destino`; plain ASCII without the general rule.
void AMayusculas(std::string_view texto, std::string& destino) {
    destino.assign(texto);
    for (char& c : destino) {
        auto u = static_cast<unsigned char>(c);
        if (u >= 0x80) {
            destino = U::Mayusculas(texto);
            return;
        }
        if (u >= 'a' && u <= 'z') c = static_cast<char>(u - 0x20);
    }
}

// The text begins with the prefix, which is already in capitals.
bool ComienzaCon(std::string_view texto, std::string_view prefijo) {
    if (texto.size() < prefijo.size()) return false;
    for (size_t k = 0; k < prefijo.size(); ++k) {
        auto a = static_cast<unsigned char>(texto[k]);
        if (a >= 0x80 || static_cast<unsigned char>(prefijo[k]) >= 0x80)
            return U::Mayusculas(texto.substr(0, prefijo.size())) == prefijo;
        if (a >= 'a' && a <= 'z') a = static_cast<unsigned char>(a - 0x20);
        if (a != static_cast<unsigned char>(prefijo[k])) return false;
    }
    return true;
}

std::string_view SinBlancos(std::string_view s) {
    size_t i = s.find_first_not_of(' ');
    if (i == std::string_view::npos) return {};
    size_t f = s.find_last_not_of(' ');
    return s.substr(i, f - i + 1);
}

bool EsAscii(std::string_view s) {
    for (char c : s)
        if (static_cast<unsigned char>(c) >= 0x80) return false;
    return true;
}

char MayusculaAscii(char c) { return c >= 'a' && c <= 'z' ? static_cast<char>(c - 0x20) : c; }

// The hash of a code in capitals: FNV-1a over its bytes, whose state after
// each byte is the hash of that prefix, mixed so that the low bits that pick
// a slot depend on every byte.
constexpr uint64_t kHashInicio = 14695981039346656037ull;
uint64_t HashPaso(uint64_t h, char c) { return (h ^ static_cast<unsigned char>(c)) * 1099511628211ull; }
uint64_t Mezclar(uint64_t h) {
    h ^= h >> 33;
    h *= 0xff51afd7ed558ccdull;
    h ^= h >> 33;
    h *= 0xc4ceb9fe1a85ec53ull;
    return h ^ (h >> 33);
}
uint64_t HashDe(std::string_view s) {
    uint64_t h = kHashInicio;
    for (char c : s) h = HashPaso(h, c);
    return Mezclar(h);
}

// The whole pages of a block about to be written are asked for in one call:
// a fresh page faulted in one by one as it is first written costs far more,
// most of all on a virtual machine. Only a hint; a kernel without it faults
// them as usual.
template <class T>
void PoblarPaginas(const std::vector<T>& v) {
    const size_t pagina = static_cast<size_t>(sysconf(_SC_PAGESIZE));
    const auto inicio = reinterpret_cast<uintptr_t>(v.data());
    const uintptr_t desde = (inicio + pagina - 1) / pagina * pagina;
    const uintptr_t hasta = (inicio + v.capacity() * sizeof(T)) / pagina * pagina;
    if (hasta > desde + pagina) madvise(reinterpret_cast<void*>(desde), hasta - desde, MADV_POPULATE_WRITE);
}

// A cell's text as the form writes it ("A" & value): null gives empty text.
std::string TextoDeCelda(const ResultadoConsulta& r, size_t fila, size_t col) {
    switch (r.ClaseEn(fila, col)) {
        case ResultadoConsulta::Clase::Texto: return std::string(r.TextoEn(fila, col));
        case ResultadoConsulta::Clase::Nulo: return {};
        default: return U::NuloATexto(r.En(fila, col));
    }
}

}  // namespace

const std::string& Lib_FrmCons3Tree::SentenciaFamilias() {
    static const std::string s =
        "SELECT     TOP 100 PERCENT IdFamilia, Descripcion, "
        "(SELECT     TOP 1 idfamilia FROM @Admin_v_ta_familias a  "
        " Where a.IdFamilia < b.IdFamilia And (Len(LTrim(RTrim(a.IdFamilia))) < Len(LTrim(RTrim(b.IdFamilia)))) "
        " ORDER BY idfamilia DESC) AS [relative] FROM dbo.V_TA_FAMILIAS b Where IdFamilia<>'' ORDER BY IdFamilia";
    return s;
}

Lib_FrmCons3Tree::Lib_FrmCons3Tree(ModGlobal& global) : g_(global) {}

Lib_FrmCons3Tree::~Lib_FrmCons3Tree() = default;

int Lib_FrmCons3Tree::TratarError(const ErrorRegistro& error, const char* rotulo) {
    return GTratamientoErrores(g_.App(), error, std::nullopt, std::string(rotulo));
}

// ---------------------------------------------------------------- nodes

std::string_view Lib_FrmCons3Tree::Codigo(Nodo n) const {
    const uint32_t f = FilaDe(n);
    return f == SinFila ? std::string_view() : filas_.TextoEn(f, 0);
}

std::string_view Lib_FrmCons3Tree::Descripcion(Nodo n) const {
    const uint32_t f = FilaDe(n);
    return f == SinFila || columnas_ < 2 ? std::string_view() : filas_.TextoEn(f, 1);
}

std::string Lib_FrmCons3Tree::Clave(Nodo n) const {
    std::string r = "A";
    r += Codigo(n);
    return r;
}

std::string Lib_FrmCons3Tree::Texto(Nodo n) const {
    if (FilaDe(n) == SinFila) return TextoRaiz;
    const std::string_view codigo = Codigo(n), descripcion = Descripcion(n);
    std::string r;
    r.reserve(codigo.size() + 3 + descripcion.size());
    r.append(codigo).append(" - ").append(descripcion);
    return r;
}

void Lib_FrmCons3Tree::QuitarNodos() {
    filas_ = ResultadoConsulta();
    columnas_ = 0;
    fila_.clear();
    padre_.clear();
    marcas_.clear();
    hijosInicio_.clear();
    hijos_.clear();
    tabla_.clear();
    mascaraNodo_ = 0;
    mayusculas_.clear();
    noAscii_.clear();
    largosMayuscula_.clear();
    seleccion_ = Ninguno;
}

bool Lib_FrmCons3Tree::IgualMayuscula(Nodo n, std::string_view m) const {
    const std::string_view c = Codigo(n);
    for (size_t i = 0; i < c.size(); ++i) {
        if (static_cast<unsigned char>(c[i]) >= 0x80) {
            // The ASCII letters before it matched one for one; the rest only
            // its capitals, kept aside, can tell.
            auto it = std::lower_bound(noAscii_.begin(), noAscii_.end(), n,
                                       [](const auto& e, Nodo x) { return e.first < x; });
            return it != noAscii_.end() && it->first == n &&
                   std::string_view(mayusculas_).substr(it->second.Inicio, it->second.Largo) == m;
        }
        if (i >= m.size() || MayusculaAscii(c[i]) != m[i]) return false;
    }
    return c.size() == m.size();
}

Lib_FrmCons3Tree::Nodo Lib_FrmCons3Tree::BuscarMayuscula(std::string_view m) const {
    return tabla_.empty() ? Ninguno : BuscarConHash(m, HashDe(m));
}

Lib_FrmCons3Tree::Nodo Lib_FrmCons3Tree::BuscarConHash(std::string_view m, uint64_t h) const {
    const size_t mascara = tabla_.size() - 1;
    const uint32_t marca = Marca(h);
    for (size_t i = h & mascara;; i = (i + 1) & mascara) {
        const uint32_t v = tabla_[i];
        if (v == 0) return Ninguno;
        if ((v & ~mascaraNodo_) == marca && IgualMayuscula(NodoDeCasilla(v), m)) return NodoDeCasilla(v);
    }
}

void Lib_FrmCons3Tree::Tabular(Nodo n) {
    const std::string_view c = Codigo(n);
    uint64_t h;
    if (EsAscii(c)) {
        h = kHashInicio;
        for (char x : c) h = HashPaso(h, MayusculaAscii(x));
        h = Mezclar(h);
    } else {
        auto it = std::lower_bound(noAscii_.begin(), noAscii_.end(), n,
                                   [](const auto& e, Nodo x) { return e.first < x; });
        h = HashDe(std::string_view(mayusculas_).substr(it->second.Inicio, it->second.Largo));
    }
    const size_t mascara = tabla_.size() - 1;
    size_t i = h & mascara;
    while (tabla_[i] != 0) i = (i + 1) & mascara;
    tabla_[i] = Marca(h) | (n + 1);
}

void Lib_FrmCons3Tree::ReservarTabla(size_t nodos) {
    // At most four fifths full: a look-up walks adjacent slots, most often
    // within one cache line, and the hash bits in each slot spare reading the
    // codes of the nodes it passes; a smaller table means fewer fresh pages.
    size_t largo = 16;
    while (largo * 4 < nodos * 5) largo *= 2;
    if (largo <= tabla_.size()) return;
    std::vector<uint32_t>().swap(tabla_);
    tabla_.reserve(largo);
    PoblarPaginas(tabla_);
    tabla_.assign(largo, 0);
    mascaraNodo_ = static_cast<uint32_t>(std::min<size_t>(largo - 1, UINT32_MAX));
    for (Nodo n = 0; n < padre_.size(); ++n) Tabular(n);
}

Lib_FrmCons3Tree::Nodo Lib_FrmCons3Tree::Buscar(std::string_view clave) const {
    std::string m;
    AMayusculas(clave, m);
    // Every key is "A" + code.
    if (m.empty() || m[0] != 'A') return Ninguno;
    return BuscarMayuscula(std::string_view(m).substr(1));
}

Lib_FrmCons3Tree::Nodo Lib_FrmCons3Tree::PadrePorPrefijo(std::string_view m) const {
    if (tabla_.empty()) return Raiz;
    // The hash of every prefix in one pass (the hash's state after it).
    auto& hashes = hashes_;
    hashes.resize(m.size() + 1);
    uint64_t h = kHashInicio;
    hashes[0] = h;
    for (size_t k = 0; k < m.size(); ++k) hashes[k + 1] = h = HashPaso(h, m[k]);
    for (size_t largo = std::min(m.size(), largosMayuscula_.size()); largo-- > 0;) {
        if (!largosMayuscula_[largo]) continue;
        const Nodo n = BuscarConHash(m.substr(0, largo), Mezclar(hashes[largo]));
        if (n != Ninguno) return n;
    }
    return Raiz;
}

Lib_FrmCons3Tree::Nodo Lib_FrmCons3Tree::Agregar(Nodo padre, uint32_t fila, std::string_view m) {
    if (padre != Ninguno && padre >= padre_.size())
        throw ErrorEjecucion(ErrorRegistro{ErrorNodoInexistente, "Element not found", "Nodes"});
    ReservarTabla(padre_.size() + 1);
    // One walk of the table finds a repeated key or the free slot for this one.
    const size_t mascara = tabla_.size() - 1;
    const uint64_t h = HashDe(m);
    const uint32_t marca = Marca(h);
    size_t hueco = h & mascara;
    for (; tabla_[hueco] != 0; hueco = (hueco + 1) & mascara)
        if ((tabla_[hueco] & ~mascaraNodo_) == marca && IgualMayuscula(NodoDeCasilla(tabla_[hueco]), m))
            throw ErrorEjecucion(ErrorRegistro{ErrorClaveRepetida, "Key is not unique in collection", "Nodes"});
    const Nodo nuevo = static_cast<Nodo>(padre_.size());
    if (fila != SinFila && !EsAscii(filas_.TextoEn(fila, 0))) {
        noAscii_.push_back({nuevo, {static_cast<uint32_t>(mayusculas_.size()), static_cast<uint32_t>(m.size())}});
        mayusculas_ += m;
    }
    if (largosMayuscula_.size() <= m.size()) largosMayuscula_.resize(m.size() + 1, 0);
    largosMayuscula_[m.size()] = 1;
    tabla_[hueco] = marca | (nuevo + 1);
    const uint32_t seguida = nuevo == Raiz ? SinFila : nuevo - 1;
    if (fila_.empty() && fila != seguida) {
        // A row was skipped: from here on each node names its row.
        fila_.reserve(padre_.capacity());
        for (Nodo k = 0; k < nuevo; ++k) fila_.push_back(k == Raiz ? SinFila : k - 1);
    }
    if (!fila_.empty()) fila_.push_back(fila);
    padre_.push_back(padre);
    return nuevo;
}

void Lib_FrmCons3Tree::Indexar() {
    const size_t n = padre_.size();
    hijosInicio_.reserve(n + 1);
    PoblarPaginas(hijosInicio_);
    hijosInicio_.assign(n + 1, 0);
    for (size_t i = 0; i < n; ++i)
        if (padre_[i] != Ninguno) ++hijosInicio_[padre_[i] + 1];
    for (size_t i = 0; i < n; ++i) hijosInicio_[i + 1] += hijosInicio_[i];
    hijos_.reserve(hijosInicio_[n]);
    PoblarPaginas(hijos_);
    hijos_.resize(hijosInicio_[n]);
    // Each parent's start serves as its cursor, which leaves it at the next
    // parent's start; one shift puts the starts back.
    for (size_t i = 0; i < n; ++i)
        if (padre_[i] != Ninguno) hijos_[hijosInicio_[padre_[i]]++] = static_cast<Nodo>(i);
    for (size_t i = n; i > 0; --i) hijosInicio_[i] = hijosInicio_[i - 1];
    hijosInicio_[0] = 0;
}

size_t Lib_FrmCons3Tree::FilaEnPadre(Nodo n) const {
    const Nodo p = padre_[n];
    if (p == Ninguno || hijosInicio_.empty()) return 0;
    const auto inicio = hijos_.begin() + hijosInicio_[p], fin = hijos_.begin() + hijosInicio_[p + 1];
    return static_cast<size_t>(std::lower_bound(inicio, fin, n) - inicio);
}

void Lib_FrmCons3Tree::Anticipar(size_t fila) const {
    if (fila >= filas_.NumFilas() || filas_.ClaseEn(fila, 0) != ResultadoConsulta::Clase::Texto) return;
    const std::string_view c = filas_.TextoEn(fila, 0);
    const size_t mascara = tabla_.size() - 1;
    uint64_t h = kHashInicio;
    for (size_t k = 0; k < c.size(); ++k) {
        if (static_cast<unsigned char>(c[k]) >= 0x80) return;
        if (k > 0 && k < largosMayuscula_.size() && largosMayuscula_[k])
            __builtin_prefetch(&tabla_[Mezclar(h) & mascara]);
        h = HashPaso(h, MayusculaAscii(c[k]));
    }
    __builtin_prefetch(&tabla_[Mezclar(h) & mascara]);
}

void Lib_FrmCons3Tree::Seleccionar(Nodo n) {
    seleccion_ = n < padre_.size() ? n : Ninguno;
    if (Vista.SeleccionCambiada) Vista.SeleccionCambiada();
}

// ---------------------------------------------------------------- load and builders

void Lib_FrmCons3Tree::Form_Load() {
    Oculto = false;
    Procedimiento(Politica::ReintentarIgnorar, [this](const ErrorRegistro& e) { return TratarError(e, "FORM_LOAD"); })
        .Paso([&] { Valores.emplace(); })
        .Paso([&] {
            QuitarNodos();
            if (Vista.NodosCambiados) Vista.NodosCambiados();
        })
        .Paso([&] { ArbolConMarcas = CheckBoxes; })
        .Paso([&] { Construir(); })
        .Ejecutar();
}

void Lib_FrmCons3Tree::Construir() {
    if (Contiene(sql, "v_ta_familias")) ArmarTreeVFamilias();
    else ArmarTreeVAutomatico();
}

void Lib_FrmCons3Tree::ArmarTreeVFamilias() {
    sql = SentenciaFamilias();
    Armar(true);
}

void Lib_FrmCons3Tree::ArmarTreeVAutomatico() { Armar(false); }

void Lib_FrmCons3Tree::Armar(bool familias) {
    Recordset rs;
    Procedimiento(Politica::ReintentarIgnorar,
                  [this](const ErrorRegistro& e) { return TratarError(e, "ArmarTreeVAutomatico"); })
        .Paso([&] { QuitarNodos(); })
        .Paso([&] { Agregar(Ninguno, SinFila, std::string_view()); })
        .Paso([&] {
            std::string sentencia = sql;
            DB_Dll& db = g_.DB();
            db.AbrirRecordset(sentencia, rs, &db.gCnn(), adOpenForwardOnly, adLockReadOnly, -1, true);
        })
        .Paso([&] {
            if (rs.BOF() && rs.Eof()) Procedimiento::Fin();
        })
        .Paso([&] {
            // The nodes point into the rows, which the form keeps.
            filas_ = rs.SoltarFilas();
            columnas_ = filas_.Columnas.size();
        })
        .Paso([&] {
            ResultadoConsulta& datos = filas_;
            const size_t n = datos.NumFilas();
            padre_.reserve(n + 1);
            PoblarPaginas(padre_);
            ReservarTabla(n + 1);
            std::string relativo;
            // One row under the dialog: 4 repeats it, 5 skips it, anything
            // else ends the build with the rows added so far.
            // The table is larger than the CPU's caches: each row's slots are
            // asked for some rows ahead, so that they are at hand when read.
            constexpr size_t kAdelanto = 12;
            for (size_t f = 0; f < n; ++f) {
                if (!familias) Anticipar(f + kAdelanto);
                // The code and description are read as text: anything else
                // is written in their place as the form shows it, before any
                // of the row's texts is looked at (the arena may move).
                for (size_t c = 0; c < std::min<size_t>(columnas_, 2); ++c)
                    if (datos.ClaseEn(f, c) != ResultadoConsulta::Clase::Texto)
                        datos.FijarTexto(f, c, TextoDeCelda(datos, f, c));
                for (;;) {
                    try {
                        AMayusculas(datos.TextoEn(f, 0), mayuscula_);
                        Nodo padre = Raiz;
                        if (familias) {
                            if (!datos.EsNuloEn(f, 2)) {
                                AMayusculas(TextoDeCelda(datos, f, 2), relativo);
                                padre = BuscarMayuscula(relativo);
                                if (padre == Ninguno)
                                    throw ErrorEjecucion(ErrorRegistro{ErrorNodoInexistente, "Element not found", "Nodes"});
                            }
                        } else {
                            padre = PadrePorPrefijo(mayuscula_);
                        }
                        Agregar(padre, static_cast<uint32_t>(f), mayuscula_);
                        break;
                    } catch (const std::exception& e) {
                        int r = TratarError(RegistroDeExcepcion(e), "ArmarTreeVAutomatico");
                        if (r == Respuesta::Reintentar) continue;
                        if (r == Respuesta::Ignorar) break;
                        Procedimiento::Fin();
                    }
                }
            }
        })
        .Ejecutar();
    EjecutarPaso(Politica::Silenciosa, {}, [&] {
        if (rs.State() != adStateClosed) g_.DB().CierraRecordset(rs);
    });
    Indexar();
    seleccion_ = padre_.empty() ? Ninguno : Raiz;
    if (Vista.NodosCambiados) Vista.NodosCambiados();
}

void Lib_FrmCons3Tree::Form_Unload() {
    try {
        QuitarNodos();
        if (Vista.NodosCambiados) Vista.NodosCambiados();
    } catch (const std::exception& e) {
        g_.App().Ui().MsgBox(RegistroDeExcepcion(e).Descripcion, Estilo::Critico, "Aviso al Operador");
    }
}

// ---------------------------------------------------------------- search box

void Lib_FrmCons3Tree::CambioCaja(const std::string& texto) {
    EjecutarPaso(Politica::Silenciosa, {}, [&] {
        TextoCaja = texto;
        std::string prefijo;
        AMayusculas(texto, prefijo);
        std::string t;
        for (Nodo n = 0; n < padre_.size(); ++n) {
            // The node's text is code " - " description: split at its first
            // "-", which lies in the code only when the code holds one.
            std::string_view codigo, descripcion;
            const std::string_view c = Codigo(n);
            if (n != Raiz && c.find('-') == std::string_view::npos) {
                codigo = SinBlancos(c);
                descripcion = SinBlancos(Descripcion(n));
            } else {
                t = Texto(n);
                const std::string_view v = t;
                const size_t guion = v.find('-');
                codigo = SinBlancos(v.substr(0, guion));
                descripcion = guion == std::string_view::npos ? codigo : SinBlancos(v.substr(guion + 1));
            }
            if (ComienzaCon(codigo, prefijo) || ComienzaCon(descripcion, prefijo)) {
                Seleccionar(n);
                return;
            }
        }
    });
}

void Lib_FrmCons3Tree::FijarTextoCaja(const std::string& texto) {
    CambioCaja(texto);
    if (Vista.CajaCambiada) Vista.CajaCambiada();
}

bool Lib_FrmCons3Tree::TeclaCaja(int tecla, int) {
    switch (tecla) {
        case Tecla::Abajo:
        case Tecla::Arriba:
        case Tecla::AvPag:
        case Tecla::RePag:
            if (Vista.EnfocarArbol) Vista.EnfocarArbol();
            return true;
        case Tecla::F5: EstrecharF5(); return true;
        default: return false;
    }
}

void Lib_FrmCons3Tree::EstrecharF5() {
    Procedimiento(Politica::Silenciosa)
        .Paso([&] {
            sqlOrden_.clear();
            CampoCaja = "Descripcion";
            // Cut and joined by the statement's code, not by its literals or comments.
            size_t orden = textosql::BuscarEnCodigo(sql, "order by");
            if (orden != std::string::npos) {
                sqlOrden_ = sql.substr(orden);
                sqlBase_ = sql.substr(0, orden);
            } else {
                sqlBase_ = sql;
            }
        })
        .Paso([&] {
            // The typed text enters the statement only as a quoted literal.
            sql = sqlBase_ + (textosql::ContieneEnCodigo(sql, "where") ? " and " : " where ") + "Descripcion" +
                  " like " +
                  LiteralSQL("%" + TextoCaja + "%") + " " + sqlOrden_;
        })
        .Paso([&] { FijarTextoCaja(""); })
        .Paso([&] { sqlBase_ = sql; })
        .Paso([&] { Form_Load(); })
        .Ejecutar();
}

// ---------------------------------------------------------------- ticks

void Lib_FrmCons3Tree::Marcar(Nodo n, bool marcado) {
    if (n >= padre_.size()) return;
    const uint8_t m = marcado ? 1 : 0;
    // Ticks take their memory at the first one.
    if (marcas_.size() < padre_.size()) marcas_.resize(padre_.size(), 0);
    marcas_[n] = m;
    if (hijosInicio_.empty()) return;  // mid-build: the finished tree is shown whole
    const size_t fila = FilaEnPadre(n);
    if (Vista.MarcasCambiadas) Vista.MarcasCambiadas(Padre(n), fila, fila);
    // Level by level: each child takes its parent's state, six levels down.
    // The children of one node are one run of siblings: one notice each.
    std::vector<Nodo> nivel{n}, siguiente;
    for (int k = 0; k < NivelesMarca && !nivel.empty(); ++k) {
        siguiente.clear();
        for (Nodo p : nivel) {
            const size_t hijos = NumHijos(p);
            if (hijos == 0) continue;
            for (size_t i = 0; i < hijos; ++i) {
                Nodo h = Hijo(p, i);
                marcas_[h] = marcas_[p];
                siguiente.push_back(h);
            }
            if (Vista.MarcasCambiadas) Vista.MarcasCambiadas(p, 0, hijos - 1);
        }
        nivel.swap(siguiente);
    }
}

// ---------------------------------------------------------------- buttons

std::optional<std::string> Lib_FrmCons3Tree::ValorDeTabla(const std::string& tabla, const std::string& codigo,
                                                          const std::string& campo) {
    Recordset rs;
    if (!g_.DB().ExisteEnTabla(tabla, codigo, campo, &rs, Valor(int64_t{8}), std::string()))
        return std::nullopt;
    return U::NuloATexto(rs.Fields(CampoDevuelto).Value());
}

void Lib_FrmCons3Tree::cmdAceptar_Click() {
    Procedimiento p(Politica::ReintentarIgnorar,
                    [this](const ErrorRegistro& e) { return TratarError(e, "HScroll1_Change"); });
    const std::string campo = U::Mayusculas(CampoDevuelto);
    auto codigoDe = [this](Nodo n) { return std::string(Codigo(n)); };
    if (!ArbolConMarcas) {
        p.Paso([&, campo] {
            if (seleccion_ == Ninguno)
                throw ErrorEjecucion(ErrorRegistro{91, "Object variable or With block variable not set", "Lib_FrmCons3Tree"});
            const std::string codigo = codigoDe(seleccion_);
            if (campo == "IDFAMILIA") {
                ValorDevuelto = ValorDeTabla("@admin_V_TA_FAMILIAS", codigo, "IDFAMILIA").value_or(std::string());
            } else if (campo == "IDPOSICION") {
                ValorDevuelto = ValorDeTabla("MA_POSICIONES", codigo, "IDPOSICION").value_or(std::string());
            } else if (campo == "CODIGO") {
                auto v = ValorDeTabla("TA_CCOSTO", codigo, "CODIGO");
                if (!v) v = ValorDeTabla("MA_CUENTAS", codigo, "CODIGO");
                ValorDevuelto = v.value_or(std::string());
            }
        });
    } else {
        // One step per ticked node, so that Ignorar passes over that node only.
        for (Nodo n = 0; n < padre_.size(); ++n) {
            if (!Marcado(n)) continue;
            p.Paso([&, n, campo] {
                const std::string codigo = codigoDe(n);
                if (!Valores) Valores.emplace();
                if (campo == "IDFAMILIA" || campo == "CODIGO") {
                    Valores->push_back(U::Recortar(codigo));
                } else if (campo == "IDPOSICION") {
                    if (auto v = ValorDeTabla("MA_POSICIONES", codigo, "IDPOSICION")) Valores->push_back(*v);
                }
            });
        }
    }
    p.Paso([&] {
        Oculto = true;
        if (Vista.Ocultar) Vista.Ocultar();
    });
    p.Ejecutar();
}

void Lib_FrmCons3Tree::cmdCancelar_Click() {
    Procedimiento(Politica::Silenciosa)
        .Paso([&] { ValorDevuelto = std::string(); })
        .Paso([&] {
            CmpsDevueltos.reset();
            Valores.reset();
        })
        .Paso([&] {
            Oculto = true;
            if (Vista.Ocultar) Vista.Ocultar();
        })
        .Ejecutar();
}

void Lib_FrmCons3Tree::cmdNuevaBusqueda_Click() {
    EjecutarPaso(Politica::Silenciosa, {}, [&] { Construir(); });
}

}  // namespace holdara
