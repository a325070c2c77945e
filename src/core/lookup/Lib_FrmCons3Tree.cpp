#include "lookup/Lib_FrmCons3Tree.h"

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

// A cell's text as the form writes it ("A" & value): null gives empty text;
// a text is taken from where the recordset keeps it.
void AgregarCelda(std::string& destino, const ResultadoConsulta& r, size_t fila, size_t col) {
    switch (r.ClaseEn(fila, col)) {
        case ResultadoConsulta::Clase::Texto: destino += r.TextoEn(fila, col); break;
        case ResultadoConsulta::Clase::Nulo: break;
        default: destino += U::NuloATexto(r.En(fila, col));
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

void Lib_FrmCons3Tree::QuitarNodos() {
    claves_.clear();
    textos_.clear();
    tramosClave_.clear();
    tramosTexto_.clear();
    padre_.clear();
    marcas_.clear();
    filaEnPadre_.clear();
    hijosInicio_.clear();
    hijos_.clear();
    mayusculas_.clear();
    tramosMayuscula_.clear();
    tabla_.clear();
    largosMayuscula_.clear();
    seleccion_ = Ninguno;
}

Lib_FrmCons3Tree::Nodo Lib_FrmCons3Tree::BuscarMayuscula(std::string_view claveMayuscula) const {
    if (tabla_.empty()) return Ninguno;
    const size_t mascara = tabla_.size() - 1;
    for (size_t i = std::hash<std::string_view>{}(claveMayuscula) & mascara;; i = (i + 1) & mascara) {
        const uint32_t v = tabla_[i];
        if (v == 0) return Ninguno;
        if (Tramo(mayusculas_, tramosMayuscula_[v - 1]) == claveMayuscula) return v - 1;
    }
}

void Lib_FrmCons3Tree::Tabular(Nodo n) {
    const size_t mascara = tabla_.size() - 1;
    size_t i = std::hash<std::string_view>{}(Tramo(mayusculas_, tramosMayuscula_[n])) & mascara;
    while (tabla_[i] != 0) i = (i + 1) & mascara;
    tabla_[i] = n + 1;
}

void Lib_FrmCons3Tree::ReservarTabla(size_t nodos) {
    // At most half full.
    size_t largo = 16;
    while (largo < nodos * 2) largo *= 2;
    if (largo <= tabla_.size()) return;
    tabla_.assign(largo, 0);
    for (Nodo n = 0; n < tramosMayuscula_.size(); ++n) Tabular(n);
}

Lib_FrmCons3Tree::Nodo Lib_FrmCons3Tree::Buscar(std::string_view clave) const {
    std::string m;
    AMayusculas(clave, m);
    return BuscarMayuscula(m);
}

Lib_FrmCons3Tree::Nodo Lib_FrmCons3Tree::PadrePorPrefijo(std::string_view claveMayuscula) const {
    for (size_t largo = std::min(claveMayuscula.size(), largosMayuscula_.size()); largo-- > 1;) {
        if (!largosMayuscula_[largo]) continue;
        Nodo n = BuscarMayuscula(claveMayuscula.substr(0, largo));
        if (n != Ninguno) return n;
    }
    return Raiz;
}

Lib_FrmCons3Tree::Nodo Lib_FrmCons3Tree::Agregar(Nodo padre, std::string_view clave, std::string_view texto) {
    if (padre != Ninguno && padre >= padre_.size())
        throw ErrorEjecucion(ErrorRegistro{ErrorNodoInexistente, "Element not found", "Nodes"});
    AMayusculas(clave, mayuscula_);
    ReservarTabla(tramosMayuscula_.size() + 1);
    // One walk of the table finds a repeated key or the free slot for this one.
    const size_t mascara = tabla_.size() - 1;
    size_t hueco = std::hash<std::string_view>{}(mayuscula_) & mascara;
    for (; tabla_[hueco] != 0; hueco = (hueco + 1) & mascara)
        if (Tramo(mayusculas_, tramosMayuscula_[tabla_[hueco] - 1]) == mayuscula_)
            throw ErrorEjecucion(ErrorRegistro{ErrorClaveRepetida, "Key is not unique in collection", "Nodes"});
    const Nodo nuevo = static_cast<Nodo>(padre_.size());
    tramosMayuscula_.push_back({static_cast<uint32_t>(mayusculas_.size()), static_cast<uint32_t>(mayuscula_.size())});
    mayusculas_ += mayuscula_;
    if (largosMayuscula_.size() <= mayuscula_.size()) largosMayuscula_.resize(mayuscula_.size() + 1, 0);
    largosMayuscula_[mayuscula_.size()] = 1;
    tabla_[hueco] = nuevo + 1;
    tramosClave_.push_back({static_cast<uint32_t>(claves_.size()), static_cast<uint32_t>(clave.size())});
    claves_ += clave;
    tramosTexto_.push_back({static_cast<uint32_t>(textos_.size()), static_cast<uint32_t>(texto.size())});
    textos_ += texto;
    padre_.push_back(padre);
    marcas_.push_back(0);
    return nuevo;
}

void Lib_FrmCons3Tree::Indexar() {
    const size_t n = padre_.size();
    hijosInicio_.assign(n + 1, 0);
    filaEnPadre_.assign(n, 0);
    for (size_t i = 0; i < n; ++i)
        if (padre_[i] != Ninguno) ++hijosInicio_[padre_[i] + 1];
    for (size_t i = 0; i < n; ++i) hijosInicio_[i + 1] += hijosInicio_[i];
    hijos_.assign(hijosInicio_[n], 0);
    std::vector<uint32_t> llenos(n, 0);
    for (size_t i = 0; i < n; ++i) {
        Nodo p = padre_[i];
        if (p == Ninguno) continue;
        filaEnPadre_[i] = llenos[p];
        hijos_[hijosInicio_[p] + llenos[p]++] = static_cast<Nodo>(i);
    }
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
        .Paso([&] { Agregar(Ninguno, "A", TextoRaiz); })
        .Paso([&] {
            std::string sentencia = sql;
            DB_Dll& db = g_.DB();
            db.AbrirRecordset(sentencia, rs, &db.gCnn(), adOpenForwardOnly, adLockReadOnly, -1, true);
        })
        .Paso([&] {
            if (rs.BOF() && rs.Eof()) Procedimiento::Fin();
        })
        .Paso([&] {
            const ResultadoConsulta& datos = rs.Filas();
            const size_t n = datos.NumFilas();
            const size_t columnas = datos.Columnas.size();
            tramosClave_.reserve(n + 1);
            tramosTexto_.reserve(n + 1);
            padre_.reserve(n + 1);
            marcas_.reserve(n + 1);
            tramosMayuscula_.reserve(n + 1);
            ReservarTabla(n + 1);
            // The keys' and texts' bytes, known before the first node: each
            // buffer takes its size once instead of being copied as it grows.
            size_t bytesClave = 0, bytesTexto = 0;
            for (size_t f = 0; f < n; ++f) {
                const size_t k = datos.ClaseEn(f, 0) == ResultadoConsulta::Clase::Texto ? datos.TextoEn(f, 0).size() : 24;
                bytesClave += k + 1;
                bytesTexto += k + 3;
                if (columnas > 1)
                    bytesTexto += datos.ClaseEn(f, 1) == ResultadoConsulta::Clase::Texto ? datos.TextoEn(f, 1).size() : 24;
            }
            claves_.reserve(claves_.size() + bytesClave);
            mayusculas_.reserve(mayusculas_.size() + bytesClave);
            textos_.reserve(textos_.size() + bytesTexto);
            std::string clave, texto, relativo;
            // One row under the dialog: 4 repeats it, 5 skips it, anything
            // else ends the build with the rows added so far.
            for (size_t f = 0; f < n; ++f) {
                for (;;) {
                    try {
                        clave.assign("A");
                        AgregarCelda(clave, datos, f, 0);
                        texto.assign(clave, 1);
                        texto += " - ";
                        if (columnas > 1) AgregarCelda(texto, datos, f, 1);
                        Nodo padre = Raiz;
                        if (familias) {
                            if (!datos.EsNuloEn(f, 2)) {
                                relativo.assign("A");
                                AgregarCelda(relativo, datos, f, 2);
                                padre = Buscar(relativo);
                                if (padre == Ninguno)
                                    throw ErrorEjecucion(ErrorRegistro{ErrorNodoInexistente, "Element not found", "Nodes"});
                            }
                        } else {
                            AMayusculas(clave, mayuscula_);
                            padre = PadrePorPrefijo(mayuscula_);
                        }
                        Agregar(padre, clave, texto);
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
        for (Nodo n = 0; n < padre_.size(); ++n) {
            std::string_view t = Texto(n);
            size_t guion = t.find('-');
            std::string_view codigo = SinBlancos(t.substr(0, guion));
            std::string_view descripcion = guion == std::string_view::npos ? codigo : SinBlancos(t.substr(guion + 1));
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
    auto codigoDe = [this](Nodo n) { return std::string(Clave(n).substr(1)); };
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
            if (!marcas_[n]) continue;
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
