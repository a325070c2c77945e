#include "comparar/ComparadorTablas.h"

#include <algorithm>
#include <charconv>
#include <chrono>
#include <cstdio>
#include <numeric>
#include <optional>

#include <time.h>

#include "comun/DecimalExacto.h"
#include "db/ado/Ado.h"
#include "db/ado/Connection.h"
#include "db/ado/ConversionValor.h"
#include "db/ado/Recordset.h"
#include "db/sqlite/ColacionHoldara.h"
#include "startup/ComandoSql.h"
#include "util/Utilidades.h"

namespace holdara {

namespace {

using U = Utilidades;
using Clase = ResultadoConsulta::Clase;

bool EsNumero(const Valor& v) {
    return std::holds_alternative<bool>(v) || std::holds_alternative<int64_t>(v) ||
           std::holds_alternative<double>(v) || std::holds_alternative<Moneda>(v);
}

std::optional<DecimalExacto> Decimal(const Valor& v) {
    if (auto b = std::get_if<bool>(&v)) return DecimalExacto::DesdeEntero(*b ? 1 : 0);
    if (auto n = std::get_if<int64_t>(&v)) return DecimalExacto::DesdeEntero(*n);
    if (auto m = std::get_if<Moneda>(&v)) return DecimalExacto::DesdeMoneda(*m);
    if (auto d = std::get_if<double>(&v)) return DecimalExacto::DesdeDoble(*d);
    if (auto s = std::get_if<std::string>(&v)) return DecimalExacto::DesdeTexto(*s);
    return std::nullopt;
}

int Signo(int c) { return c < 0 ? -1 : c > 0 ? 1 : 0; }

int CompararFechas(const FechaHora& a, const FechaHora& b) {
    const int x[] = {a.Anio, a.Mes, a.Dia, a.Hora, a.Minuto, a.Segundo};
    const int y[] = {b.Anio, b.Mes, b.Dia, b.Hora, b.Minuto, b.Segundo};
    for (int i = 0; i < 6; ++i)
        if (x[i] != y[i]) return x[i] < y[i] ? -1 : 1;
    return 0;
}

// Which family a value belongs to when the two sides gave different kinds.
int Familia(const Valor& v) {
    if (EsNulo(v) || EsVacio(v)) return 0;
    if (EsNumero(v)) return 1;
    if (std::holds_alternative<FechaHora>(v)) return 2;
    return 3;
}

// One side's table as the catalogue of its connection gives it.
struct Catalogo {
    bool Existe = false;
    std::string Nombre;  // as the catalogue spells it
    std::vector<std::string> Columnas;
    std::vector<std::string> Clave;  // the primary key
    // Unique indexes none of whose columns takes NULL, in the order a key is
    // chosen among them: fewest columns first, then by name.
    struct Unico {
        std::string Nombre;
        std::vector<std::string> Columnas;
    };
    std::vector<Unico> Unicos;
};

Catalogo LeerCatalogo(Connection& cnn, const std::string& tabla) {
    Catalogo c;
    Recordset rs = cnn.OpenSchema(adSchemaTables, {Nulo{}, Nulo{}, tabla});
    for (; rs.State() != adStateClosed && !rs.Eof(); rs.MoveNext()) {
        const std::string tipo = U::NuloATexto(rs.Fields("TABLE_TYPE").Value());
        if (tipo != "TABLE") continue;
        c.Existe = true;
        c.Nombre = U::NuloATexto(rs.Fields("TABLE_NAME").Value());
        break;
    }
    if (!c.Existe) return c;
    struct Columna {
        int64_t Posicion;
        std::string Nombre;
        bool Nulos;
    };
    std::vector<Columna> columnas;
    rs = cnn.OpenSchema(adSchemaColumns, {Nulo{}, Nulo{}, c.Nombre});
    for (; rs.State() != adStateClosed && !rs.Eof(); rs.MoveNext()) {
        const Valor pos = rs.Fields("ORDINAL_POSITION").Value();
        int64_t p = 0;
        if (auto n = std::get_if<int64_t>(&pos)) p = *n;
        const Valor nulos = rs.Fields("IS_NULLABLE").Value();
        auto b = std::get_if<bool>(&nulos);
        columnas.push_back({p, U::NuloATexto(rs.Fields("COLUMN_NAME").Value()), !b || *b});
    }
    std::stable_sort(columnas.begin(), columnas.end(), [](const auto& a, const auto& b) { return a.Posicion < b.Posicion; });
    for (const auto& col : columnas) c.Columnas.push_back(col.Nombre);
    rs = cnn.OpenSchema(adSchemaPrimaryKeys, {Nulo{}, Nulo{}, c.Nombre});
    for (; rs.State() != adStateClosed && !rs.Eof(); rs.MoveNext())
        c.Clave.push_back(U::NuloATexto(rs.Fields("COLUMN_NAME").Value()));
    if (!c.Clave.empty()) return c;
    // Without a primary key, a unique index can pair the rows if none of its
    // columns takes NULL (SQL Server's unique index lets one NULL in, which
    // would pair with the other side's NULL as no value does).
    auto sinNulos = [&](const std::string& nombre) {
        for (const auto& col : columnas)
            if (U::IgualesSinMayusculas(col.Nombre, nombre)) return !col.Nulos;
        return false;
    };
    rs = cnn.OpenSchema(adSchemaIndexes, {Nulo{}, Nulo{}, Nulo{}, Nulo{}, c.Nombre});
    std::vector<std::pair<Catalogo::Unico, bool>> indices;  // index, usable
    for (; rs.State() != adStateClosed && !rs.Eof(); rs.MoveNext()) {
        const Valor unico = rs.Fields("UNIQUE").Value();
        if (unico != Valor{true}) continue;
        const std::string nombre = U::NuloATexto(rs.Fields("INDEX_NAME").Value());
        const std::string columna = U::NuloATexto(rs.Fields("COLUMN_NAME").Value());
        if (indices.empty() || indices.back().first.Nombre != nombre) indices.push_back({{nombre, {}}, true});
        indices.back().first.Columnas.push_back(columna);
        indices.back().second = indices.back().second && sinNulos(columna);
    }
    for (auto& [indice, usable] : indices)
        if (usable) c.Unicos.push_back(std::move(indice));
    std::stable_sort(c.Unicos.begin(), c.Unicos.end(), [](const Catalogo::Unico& a, const Catalogo::Unico& b) {
        if (a.Columnas.size() != b.Columnas.size()) return a.Columnas.size() < b.Columnas.size();
        return U::Mayusculas(a.Nombre) < U::Mayusculas(b.Nombre);
    });
    return c;
}

// The same columns, in any order, letter case ignored.
bool MismasColumnas(const std::vector<std::string>& a, const std::vector<std::string>& b) {
    if (a.size() != b.size()) return false;
    for (const auto& x : a)
        if (std::none_of(b.begin(), b.end(), [&](const std::string& y) { return U::IgualesSinMayusculas(x, y); }))
            return false;
    return true;
}

int Posicion(const std::vector<std::string>& nombres, const std::string& buscado) {
    for (size_t i = 0; i < nombres.size(); ++i)
        if (U::IgualesSinMayusculas(nombres[i], buscado)) return static_cast<int>(i);
    return -1;
}

// Cells of a result compared without copying texts.
// Texts with the same bytes are equal under any collation: most keys and
// values of two companies are, and they skip the collation's walk.
int OrdenCeldas(const ResultadoConsulta& ra, size_t fa, size_t ca, const ResultadoConsulta& rb, size_t fb, size_t cb) {
    const Clase x = ra.ClaseEn(fa, ca), y = rb.ClaseEn(fb, cb);
    if (x == Clase::Texto && y == Clase::Texto) {
        const std::string_view a = ra.TextoEn(fa, ca), b = rb.TextoEn(fb, cb);
        return a == b ? 0 : Signo(ColacionHoldara::CompararLinguistico(a, b));
    }
    if (x == Clase::Entero && y == Clase::Entero) {
        const int64_t a = std::get<int64_t>(ra.En(fa, ca)), b = std::get<int64_t>(rb.En(fb, cb));
        return a < b ? -1 : a > b ? 1 : 0;
    }
    return ComparadorTablas::CompararOrden(ra.En(fa, ca), rb.En(fb, cb));
}

bool CeldasIguales(const ResultadoConsulta& ra, size_t fa, size_t ca, const ResultadoConsulta& rb, size_t fb,
                   size_t cb, bool exacto) {
    const Clase x = ra.ClaseEn(fa, ca), y = rb.ClaseEn(fb, cb);
    if (x == Clase::Texto && y == Clase::Texto) {
        const std::string_view a = ra.TextoEn(fa, ca), b = rb.TextoEn(fb, cb);
        return a == b || (!exacto && ColacionHoldara::Comparar(a, b) == 0);
    }
    const bool nx = x == Clase::Nulo || x == Clase::Vacio, ny = y == Clase::Nulo || y == Clase::Vacio;
    if (nx || ny) return nx == ny;
    // The same kind of number, date or bit: equal values are equal bits.
    if (x == y && x != Clase::Texto && x != Clase::Doble) return ra.En(fa, ca) == rb.En(fb, cb);
    return ComparadorTablas::Iguales(ra.En(fa, ca), rb.En(fb, cb), exacto);
}

// This thread's processor time.
std::chrono::nanoseconds TiempoDelHilo() {
    timespec t{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
    return std::chrono::seconds(t.tv_sec) + std::chrono::nanoseconds(t.tv_nsec);
}

// One side read in key order: one statement read in blocks where the engine
// keeps its place (the embedded one, PostgreSQL), else a page at a time.
class LectorPorClave {
public:
    LectorPorClave(Connection& cnn, std::string seleccion, std::string orden, std::vector<std::string> clave,
                   std::vector<size_t> indicesClave, int64_t porPagina, const char* lado, bool porBloques,
                   std::chrono::milliseconds lecturaMaxima)
        : cnn_(cnn),
          porBloques_(porBloques),
          lecturaMaxima_(lecturaMaxima),
          seleccion_(std::move(seleccion)),
          orden_(std::move(orden)),
          clave_(std::move(clave)),
          indices_(std::move(indicesClave)),
          maximo_(std::max<int64_t>(porPagina, 1)),
          pagina_(std::min<int64_t>(maximo_, 512)),
          lado_(lado) {}

    void Empezar(bool vacio) {
        fin_ = vacio;
        if (!vacio) Cargar();
    }
    bool Hay() const { return !fin_; }
    const ResultadoConsulta& R() const { return *r_; }
    size_t F() const { return fila_; }
    const std::vector<ColumnaResultado>& Columnas() const { return r_->Columnas; }
    int64_t Leidas() const { return leidas_; }
    std::vector<Valor> Fila() const { return r_->Fila(fila_); }
    std::vector<Valor> ValoresClave() const {
        std::vector<Valor> v;
        for (size_t i : indices_) v.push_back(r_->En(fila_, i));
        return v;
    }

    void Avanzar() {
        ++leidas_;
        if (fila_ + 1 < r_->NumFilas()) {
            ++fila_;
            VerOrden(fila_ - 1);
            return;
        }
        ultima_ = ValoresClave();
        if (ultimaPagina_) {
            fin_ = true;
            return;
        }
        Cargar();
    }

private:
    // An embedded file's reading holds its read lock while it is open, which
    // keeps a writer of another session waiting: it is opened again from
    // the last row read after a while. A server's cursor keeps no one waiting.
    bool Vencida() const {
        return cnn_.DialectoSql() == Dialecto::Sqlite && std::chrono::steady_clock::now() - abierta_ >= lecturaMaxima_;
    }

    void Cargar() {
        // After the first statement: the rows from the last one read on (>=),
        // one more than a block. That row comes back first and is skipped; a
        // second row equal to it under the collation is a key the database
        // tells apart and SQL Server would not, which a plain ">" would skip
        // unseen.
        const bool siguiente = !ultima_.empty();
        const bool sigue = lectura_ && !Vencida();
        const int64_t pedidas = pagina_ + (siguiente && !sigue ? 1 : 0);
        std::chrono::nanoseconds tardanza{0};
        if (sigue) {
            lectura_->Siguiente(static_cast<size_t>(pedidas));
            r_ = &lectura_->Filas();
        } else {
            lectura_.reset();
            std::string donde;
            if (siguiente) {
                // (k1, ..., kn) >= (v1, ..., vn) in key order, written
                // k1 >= v1 AND (k1 > v1 OR (k2 >= v2 AND (k2 > v2 OR ... kn >= vn)))
                // so that the first column bounds a walk of the key's index
                // where the page begins (an OR of the cases leaves the database
                // a scan of every row before it).
                for (size_t i = clave_.size(); i-- > 0;) {
                    const std::string k = ComparadorTablas::Corchetes(clave_[i]);
                    const std::string v = ComparadorTablas::Literal(ultima_[i]);
                    donde = donde.empty() ? k + " >= " + v
                                          : "(" + k + " >= " + v + " AND (" + k + " > " + v + " OR " + donde + "))";
                }
                donde = " WHERE " + donde;
            }
            if (porBloques_) {
                lectura_ = cnn_.AbrirLectura("SELECT " + seleccion_ + donde + " ORDER BY " + orden_);
                // An engine that reads results whole: pages from here on.
                if (!lectura_) porBloques_ = false;
            }
            if (lectura_) {
                abierta_ = std::chrono::steady_clock::now();
                lectura_->Siguiente(static_cast<size_t>(pedidas));
                r_ = &lectura_->Filas();
            } else {
                const std::string sql =
                    "SELECT TOP " + std::to_string(pedidas) + " " + seleccion_ + donde + " ORDER BY " + orden_;
                // An SQLite file is read on this thread: its page is slow by
                // the thread's own time, which a busy machine taking the
                // processor away does not lengthen (a page grown for that would
                // leave the heap). A server's is slow by the clock, waiting
                // being its cost.
                const bool enProceso = cnn_.DialectoSql() == Dialecto::Sqlite;
                const auto inicio = enProceso ? TiempoDelHilo() : std::chrono::steady_clock::now().time_since_epoch();
                rs_ = cnn_.Execute(sql);
                tardanza = (enProceso ? TiempoDelHilo() : std::chrono::steady_clock::now().time_since_epoch()) - inicio;
                r_ = &rs_.Filas();
            }
        }
        fila_ = 0;
        const int64_t filas = static_cast<int64_t>(r_->NumFilas());
        ultimaPagina_ = filas < pedidas;
        if (lectura_) {
            // A block's memory is reused by the next. A server's block is
            // bigger than the heap's share, for fewer round trips; an SQLite
            // file's stays on the heap, whose memory a reading opened again
            // finds (a fresh mapping's page faults cost more than its calls).
            if (!medida_ && filas > 0)
                Medir(filas, cnn_.DialectoSql() == Dialecto::Sqlite ? ResultadoConsulta::kBytesEnMonton * 3 / 4
                                                                    : size_t{1} << 20);
        } else {
            AjustarPagina(filas, tardanza);
        }
        if (siguiente && !sigue && filas > 0 && IgualAUltima(0)) {
            fila_ = 1;
            if (filas > 1 && IgualAUltima(1)) Desorden();
        }
        if (static_cast<int64_t>(fila_) >= filas) {
            fin_ = true;
            return;
        }
        if (siguiente) {
            // The first new row follows the last of the block before.
            for (size_t k = 0; k < indices_.size(); ++k) {
                const int c = ComparadorTablas::CompararOrden(ultima_[k], r_->En(fila_, indices_[k]));
                if (c < 0) break;
                if (c > 0 || k + 1 == indices_.size()) Desorden();
            }
        }
    }
    // The rows of a page from the first's bytes per row: `bytes` a page.
    void Medir(int64_t filas, size_t bytes) {
        medida_ = true;
        size_t bytesTexto = 0;
        const size_t columnas = r_->Columnas.size();
        for (size_t f = 0; f < r_->NumFilas(); ++f)
            for (size_t c = 0; c < columnas; ++c) bytesTexto += r_->TextoEn(f, c).size();
        const size_t porFila =
            std::max<size_t>({1, columnas * sizeof(uint64_t), bytesTexto / static_cast<size_t>(filas)});
        pagina_ = std::min(maximo_, std::max<int64_t>(static_cast<int64_t>(bytes / porFila), 16));
    }
    // The page's size. A page whose result stays within the heap's share of
    // a result (ResultadoConsulta::kBytesEnMonton) reuses the memory the page
    // before gave back; a bigger one is mapped afresh, and writing its pages
    // costs more than the statements a bigger page saves. The size comes from
    // the first page's bytes per row. A page that still takes long (the
    // database sorts all the rows left for every page, as it must when no
    // index gives the key's order; a server far away) doubles the next one,
    // up to FilasPorPagina.
    void AjustarPagina(int64_t filas, std::chrono::nanoseconds tardanza) {
        if (!medida_ && filas > 0) Medir(filas, ResultadoConsulta::kBytesEnMonton * 3 / 4);
        // A page that takes seconds is the database sorting: the fewer pages the better.
        if (tardanza > std::chrono::seconds(1))
            pagina_ = maximo_;
        else if (tardanza > std::chrono::milliseconds(20))
            pagina_ = std::min(maximo_, pagina_ * 2);
    }
    bool IgualAUltima(size_t fila) const {
        for (size_t k = 0; k < indices_.size(); ++k)
            if (ComparadorTablas::CompararOrden(ultima_[k], r_->En(fila, indices_[k])) != 0) return false;
        return true;
    }
    void VerOrden(size_t anterior) {
        for (size_t k = 0; k < indices_.size(); ++k) {
            const int c = OrdenCeldas(*r_, anterior, indices_[k], *r_, fila_, indices_[k]);
            if (c < 0) return;
            if (c > 0) Desorden();
        }
        Desorden();  // two rows with the same key
    }
    [[noreturn]] void Desorden() {
        throw ErrorEjecucion(CodigoError::FalloNoEspecificado,
                             std::string("la base ") + lado_ +
                                 " no devuelve las filas en el orden de la clave tal como la compara la colación "
                                 "(mayúsculas y blancos finales ignorados)");
    }

    Connection& cnn_;
    bool porBloques_;
    std::chrono::milliseconds lecturaMaxima_;
    std::string seleccion_, orden_;
    std::vector<std::string> clave_;
    std::vector<size_t> indices_;
    int64_t maximo_, pagina_;
    bool medida_ = false;
    const char* lado_;
    std::unique_ptr<LecturaPorBloques> lectura_;
    std::chrono::steady_clock::time_point abierta_{};
    Recordset rs_;
    const ResultadoConsulta* r_ = nullptr;
    size_t fila_ = 0;
    bool fin_ = true, ultimaPagina_ = false;
    std::vector<Valor> ultima_;
    int64_t leidas_ = 0;
};

std::string TextoFila(const std::vector<Valor>& valores) {
    std::string r;
    for (size_t i = 0; i < valores.size(); ++i) r += (i ? ", " : "") + ComparadorTablas::TextoEjemplo(valores[i]);
    if (r.size() > 200) r = r.substr(0, 197) + "...";
    return r;
}

void Ejemplo(std::vector<EjemploFila>& lista, std::string clave, std::vector<std::string> columnas = {}) {
    if (lista.size() < ComparacionTabla::MaximoEjemplos) lista.push_back({std::move(clave), std::move(columnas)});
}

void Nota(ComparacionTabla& t, const std::string& nota) { t.Motivo += (t.Motivo.empty() ? "" : "; ") + nota; }

}  // namespace

const char* ComparacionTabla::TextoEstado() const {
    switch (Resultado) {
        case Estado::Igual: return "igual";
        case Estado::Distinta: return "distinta";
        default: return "no se pudo comparar";
    }
}

bool ComparacionEmpresas::TodoIgual() const {
    if (Cancelada) return false;
    return std::all_of(Tablas.begin(), Tablas.end(),
                       [](const ComparacionTabla& t) { return t.Resultado == ComparacionTabla::Estado::Igual; });
}

bool ComparadorTablas::NombreValido(const std::string& tabla) {
    if (tabla.empty() || tabla.size() > 128) return false;
    if (tabla.front() >= '0' && tabla.front() <= '9') return false;
    return std::all_of(tabla.begin(), tabla.end(), [](char c) {
        return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '_' || c == '@' ||
               c == '#' || c == '$';
    });
}

std::string ComparadorTablas::Corchetes(const std::string& nombre) {
    std::string r = "[";
    for (char c : nombre) {
        r += c;
        if (c == ']') r += ']';
    }
    return r + "]";
}

std::string ComparadorTablas::Literal(const Valor& v, int tipoAdo) {
    struct Visitante {
        int tipo;
        std::string operator()(Vacio) const { return "NULL"; }
        std::string operator()(Nulo) const { return "NULL"; }
        std::string operator()(bool b) const { return b ? "1" : "0"; }
        std::string operator()(int64_t n) const { return std::to_string(n); }
        // The shortest digits that read back as the same double.
        std::string operator()(double d) const { return ComandoSql::TextoValor(d); }
        std::string operator()(Moneda m) const { return ComandoSql::TextoValor(m); }
        std::string operator()(const FechaHora& f) const {
            char buf[40];
            std::snprintf(buf, sizeof buf, "'%04d%02d%02d %02d:%02d:%02d'", f.Anio, f.Mes, f.Dia, f.Hora, f.Minuto,
                          f.Segundo);
            return buf;
        }
        std::string operator()(const std::string& s) const {
            if ((tipo == adNumeric || tipo == adDecimal || tipo == adCurrency) && ConversionValor::EsTextoDecimal(s))
                return std::string(U::Recortar(s));
            std::string r = "N'";
            for (char c : s) {
                r += c;
                if (c == '\'') r += '\'';
            }
            return r + "'";
        }
    };
    return std::visit(Visitante{tipoAdo}, v);
}

std::string ComparadorTablas::TextoEjemplo(const Valor& v) { return ComandoSql::TextoValor(v); }

int ComparadorTablas::CompararOrden(const Valor& a, const Valor& b) {
    const bool na = EsNulo(a) || EsVacio(a), nb = EsNulo(b) || EsVacio(b);
    if (na || nb) return na == nb ? 0 : na ? -1 : 1;
    if (auto x = std::get_if<int64_t>(&a))
        if (auto y = std::get_if<int64_t>(&b)) return *x < *y ? -1 : *x > *y ? 1 : 0;
    auto sa = std::get_if<std::string>(&a);
    auto sb = std::get_if<std::string>(&b);
    if (sa && sb) return Signo(ColacionHoldara::CompararLinguistico(*sa, *sb));
    auto fa = std::get_if<FechaHora>(&a);
    auto fb = std::get_if<FechaHora>(&b);
    if (fa && fb) return CompararFechas(*fa, *fb);
    if ((fa && sb) || (sa && fb)) {
        // A date one engine gave as text.
        auto otra = ConversionValor::FechaDesdeTexto(fa ? *sb : *sa);
        if (otra) return fa ? CompararFechas(*fa, *otra) : CompararFechas(*otra, *fb);
    }
    if ((EsNumero(a) || sa) && (EsNumero(b) || sb)) {
        auto x = Decimal(a), y = Decimal(b);
        if (x && y) {
            const auto c = *x <=> *y;
            return c < 0 ? -1 : c > 0 ? 1 : 0;
        }
    }
    const int x = Familia(a), y = Familia(b);
    if (x != y) return x < y ? -1 : 1;
    // Same family, no common reading (a text that is no number against a number).
    return Signo(ColacionHoldara::CompararLinguistico(ComandoSql::TextoValor(a), ComandoSql::TextoValor(b)));
}

bool ComparadorTablas::Iguales(const Valor& a, const Valor& b, bool exacto) {
    auto sa = std::get_if<std::string>(&a);
    auto sb = std::get_if<std::string>(&b);
    if (sa && sb) return exacto ? *sa == *sb : ColacionHoldara::Comparar(*sa, *sb) == 0;
    return CompararOrden(a, b) == 0;
}

ComparacionTabla ComparadorTablas::Comparar(const std::string& tabla, size_t indice, size_t total) {
    ComparacionTabla t;
    t.Nombre = tabla;
    AvanceComparacion avance;
    avance.Tabla = tabla;
    avance.IndiceTabla = indice;
    avance.TotalTablas = total;
    auto informar = [&](int64_t filas) {
        avance.Filas = filas;
        if ((Cancelar && Cancelar->load()) || (Avance && !Avance(avance))) throw Cancelacion{};
    };
    auto sinLeer = [&](const std::string& motivo) {
        t.Resultado = ComparacionTabla::Estado::SinLeer;
        t.Motivo = U::OcultarClaves(motivo);
        t.SoloOrigen = t.SoloDestino = t.Distintas = t.Iguales = 0;
        t.EjemplosSoloOrigen.clear();
        t.EjemplosSoloDestino.clear();
        t.EjemplosDistintas.clear();
        return t;
    };
    if (!NombreValido(tabla)) return sinLeer("nombre de tabla no válido");
    if (Confidencial && Confidencial(tabla)) return sinLeer("tabla confidencial: solo la compara un administrador");

    Catalogo co, cd;
    try {
        co = LeerCatalogo(origen_, tabla);
    } catch (const std::exception& e) {
        return sinLeer("la empresa: " + RegistroDeExcepcion(e).Descripcion);
    }
    try {
        cd = LeerCatalogo(destino_, tabla);
    } catch (const std::exception& e) {
        return sinLeer("el destino: " + RegistroDeExcepcion(e).Descripcion);
    }
    if (!co.Existe && !cd.Existe) return sinLeer("no existe en ninguna de las dos empresas");
    t.FaltaEnOrigen = !co.Existe;
    t.FaltaEnDestino = !cd.Existe;
    if (t.FaltaEnOrigen) Nota(t, "no existe en la empresa");
    if (t.FaltaEnDestino) Nota(t, "no existe en el destino");

    // The columns both have, in the company's order; a missing side has those of the other.
    if (!co.Existe) co.Columnas = cd.Columnas, co.Clave = cd.Clave, co.Unicos = cd.Unicos;
    if (!cd.Existe) cd.Columnas = co.Columnas, cd.Clave = co.Clave, cd.Unicos = co.Unicos;
    std::vector<std::string> comunes;
    for (const auto& c : co.Columnas) {
        if (Posicion(cd.Columnas, c) >= 0)
            comunes.push_back(c);
        else
            t.SoloColumnasOrigen.push_back(c);
    }
    for (const auto& c : cd.Columnas)
        if (Posicion(co.Columnas, c) < 0) t.SoloColumnasDestino.push_back(c);
    if (!t.SoloColumnasOrigen.empty() || !t.SoloColumnasDestino.empty()) Nota(t, "las columnas difieren");
    if (comunes.empty()) return sinLeer("no tiene columnas en común con el destino");

    bool mismaClave = !co.Clave.empty() && co.Clave.size() == cd.Clave.size();
    for (size_t i = 0; mismaClave && i < co.Clave.size(); ++i)
        mismaClave = U::IgualesSinMayusculas(co.Clave[i], cd.Clave[i]) && Posicion(comunes, co.Clave[i]) >= 0;
    // Where a side has no primary key, a unique index both sides have pairs
    // the rows: the company's first (its primary key, else its unique index
    // of fewest columns, then by name) that the target has too, as its
    // primary key or a unique index of the same columns.
    std::vector<std::string> clave;
    std::string indiceClave;
    if (mismaClave) {
        clave = co.Clave;
    } else if (co.Clave.empty() || cd.Clave.empty()) {
        std::vector<Catalogo::Unico> candidatas;
        if (!co.Clave.empty()) candidatas.push_back({"", co.Clave});
        candidatas.insert(candidatas.end(), co.Unicos.begin(), co.Unicos.end());
        for (const auto& k : candidatas) {
            if (!std::all_of(k.Columnas.begin(), k.Columnas.end(),
                             [&](const std::string& x) { return Posicion(comunes, x) >= 0; }))
                continue;
            std::string enDestino;
            bool esta = !cd.Clave.empty() && MismasColumnas(k.Columnas, cd.Clave);
            for (size_t i = 0; !esta && i < cd.Unicos.size(); ++i)
                if (MismasColumnas(k.Columnas, cd.Unicos[i].Columnas)) esta = true, enDestino = cd.Unicos[i].Nombre;
            if (!esta) continue;
            clave = k.Columnas;
            indiceClave = k.Nombre.empty() ? enDestino : k.Nombre;
            break;
        }
    }
    const bool porClave = !clave.empty() && t.SoloColumnasOrigen.empty() && t.SoloColumnasDestino.empty();
    if (co.Clave.empty() && cd.Clave.empty())
        Nota(t, "sin clave primaria");
    else if (co.Clave.empty())
        Nota(t, "sin clave primaria en la empresa");
    else if (cd.Clave.empty())
        Nota(t, "sin clave primaria en el destino");
    else if (!mismaClave)
        Nota(t, "las claves difieren");
    if (porClave) {
        t.Clave = clave;
        t.IndiceClave = indiceClave;
        if (!indiceClave.empty()) Nota(t, "filas emparejadas por el índice único " + indiceClave);
    }
    const bool estructuraDistinta = t.FaltaEnOrigen || t.FaltaEnDestino || !t.SoloColumnasOrigen.empty() ||
                                    !t.SoloColumnasDestino.empty() || co.Clave.size() != cd.Clave.size() ||
                                    (!co.Clave.empty() && !mismaClave);

    std::string lista;
    for (size_t i = 0; i < comunes.size(); ++i) lista += (i ? ", " : "") + Corchetes(comunes[i]);
    auto seleccion = [&](const Catalogo& c) { return lista + " FROM " + Corchetes(c.Nombre) + " with(nolock)"; };

    if (Script) Script->Tabla(tabla, t);
    // Nothing can be written into a table the target lacks, nor taken from one the company lacks.
    EscritorScript* script = (t.FaltaEnOrigen || t.FaltaEnDestino) ? nullptr : Script;
    auto columnasScript = [&](const std::vector<ColumnaResultado>& cols, const std::vector<size_t>& indices) {
        std::vector<EscritorScript::Columna> r;
        for (size_t i : indices) r.push_back({comunes[i], cols[i].Tipo});
        return r;
    };
    std::vector<size_t> todas(comunes.size());
    std::iota(todas.begin(), todas.end(), 0);

    try {
        avance.TotalFilas = -1;
        // The total only serves a progress bar; counting costs a pass over the key's index.
        if (co.Existe && Avance) {
            Recordset rs = origen_.Execute("SELECT COUNT(*) FROM " + Corchetes(co.Nombre) + " with(nolock)");
            const Valor n = rs.Fields(0L).Value();
            if (auto x = std::get_if<int64_t>(&n)) avance.TotalFilas = *x;
        }
        informar(0);
        if (porClave) {
            std::vector<size_t> indices;
            std::string orden;
            for (size_t k = 0; k < t.Clave.size(); ++k) {
                indices.push_back(static_cast<size_t>(Posicion(comunes, t.Clave[k])));
                orden += (k ? ", " : "") + Corchetes(t.Clave[k]);
            }
            // A connection has one reading in blocks open at a time: both sides
            // on one connection go by pages.
            const bool porBloques = &origen_ != &destino_;
            LectorPorClave a(origen_, seleccion(co), orden, t.Clave, indices, FilasPorPagina, "de la empresa",
                             porBloques, LecturaMaxima);
            LectorPorClave b(destino_, seleccion(cd), orden, t.Clave, indices, FilasPorPagina, "de destino",
                             porBloques, LecturaMaxima);
            a.Empezar(!co.Existe);
            b.Empezar(!cd.Existe);
            int64_t informadas = 0;
            auto claveTexto = [&](const LectorPorClave& l) { return TextoFila(l.ValoresClave()); };
            while (a.Hay() || b.Hay()) {
                int c = 0;
                if (!a.Hay())
                    c = 1;
                else if (!b.Hay())
                    c = -1;
                else
                    for (size_t k = 0; k < indices.size() && c == 0; ++k)
                        c = OrdenCeldas(a.R(), a.F(), indices[k], b.R(), b.F(), indices[k]);
                if (c < 0) {
                    ++t.SoloOrigen;
                    Ejemplo(t.EjemplosSoloOrigen, claveTexto(a));
                    if (script) script->Insertar(t.Nombre, columnasScript(a.Columnas(), todas), a.Fila());
                    a.Avanzar();
                } else if (c > 0) {
                    ++t.SoloDestino;
                    Ejemplo(t.EjemplosSoloDestino, claveTexto(b));
                    if (script)
                        script->Borrar(t.Nombre, columnasScript(a.Hay() ? a.Columnas() : b.Columnas(), indices),
                                       b.ValoresClave(), -1);
                    b.Avanzar();
                } else {
                    std::vector<size_t> distintas;
                    for (size_t i = 0; i < comunes.size(); ++i)
                        if (!CeldasIguales(a.R(), a.F(), i, b.R(), b.F(), i, Exacto)) distintas.push_back(i);
                    if (distintas.empty()) {
                        ++t.Iguales;
                    } else {
                        ++t.Distintas;
                        if (t.EjemplosDistintas.size() < ComparacionTabla::MaximoEjemplos) {
                            std::vector<std::string> nombres;
                            for (size_t i : distintas) nombres.push_back(comunes[i]);
                            Ejemplo(t.EjemplosDistintas, claveTexto(a), nombres);
                        }
                        if (script) {
                            std::vector<Valor> valores;
                            for (size_t i : distintas) valores.push_back(a.R().En(a.F(), i));
                            script->Actualizar(t.Nombre, columnasScript(a.Columnas(), distintas), valores,
                                               columnasScript(a.Columnas(), indices), b.ValoresClave());
                        }
                    }
                    a.Avanzar();
                    b.Avanzar();
                }
                if (a.Leidas() - informadas >= FilasPorPagina || (!a.Hay() && !b.Hay())) {
                    informadas = a.Leidas();
                    informar(informadas);
                }
            }
        } else {
            // Multisets: each side whole, sorted here by every column.
            auto leer = [&](Connection& cnn, const Catalogo& c, bool existe) {
                if (!existe) return ResultadoConsulta{};
                Recordset rs = cnn.Execute("SELECT " + seleccion(c));
                return rs.State() == adStateClosed ? ResultadoConsulta{} : rs.SoltarFilas();
            };
            const ResultadoConsulta ra = leer(origen_, co, co.Existe);
            const ResultadoConsulta rb = leer(destino_, cd, cd.Existe);
            auto ordenFilas = [&](const ResultadoConsulta& r, size_t x, const ResultadoConsulta& s, size_t y) {
                for (size_t i = 0; i < comunes.size(); ++i) {
                    int c = OrdenCeldas(r, x, i, s, y, i);
                    if (c == 0 && Exacto && !CeldasIguales(r, x, i, s, y, i, true))
                        c = r.TextoEn(x, i) < s.TextoEn(y, i) ? -1 : 1;
                    if (c) return c;
                }
                return 0;
            };
            auto ordenar = [&](const ResultadoConsulta& r) {
                std::vector<size_t> p(r.NumFilas());
                std::iota(p.begin(), p.end(), 0);
                std::stable_sort(p.begin(), p.end(), [&](size_t x, size_t y) { return ordenFilas(r, x, r, y) < 0; });
                return p;
            };
            const std::vector<size_t> pa = ordenar(ra), pb = ordenar(rb);
            informar(static_cast<int64_t>(pa.size()));
            // Group by group of equal rows: what one side has more of.
            size_t i = 0, j = 0;
            while (i < pa.size() || j < pb.size()) {
                const int c = i == pa.size() ? 1 : j == pb.size() ? -1 : ordenFilas(ra, pa[i], rb, pb[j]);
                size_t fi = i, fj = j;
                if (c <= 0)
                    while (fi < pa.size() && ordenFilas(ra, pa[i], ra, pa[fi]) == 0) ++fi;
                if (c >= 0)
                    while (fj < pb.size() && ordenFilas(rb, pb[j], rb, pb[fj]) == 0) ++fj;
                const int64_t enA = static_cast<int64_t>(fi - i), enB = static_cast<int64_t>(fj - j);
                const int64_t iguales = std::min(enA, enB);
                t.Iguales += iguales;
                if (enA > enB) {
                    t.SoloOrigen += enA - enB;
                    const auto fila = ra.Fila(pa[i]);
                    for (int64_t k = iguales; k < enA; ++k) {
                        Ejemplo(t.EjemplosSoloOrigen, TextoFila(fila));
                        if (script) script->Insertar(t.Nombre, columnasScript(ra.Columnas, todas), fila);
                    }
                } else if (enB > enA) {
                    t.SoloDestino += enB - enA;
                    const auto fila = rb.Fila(pb[j]);
                    for (int64_t k = iguales; k < enB; ++k) Ejemplo(t.EjemplosSoloDestino, TextoFila(fila));
                    if (script) script->Borrar(t.Nombre, columnasScript(rb.Columnas, todas), fila, enA);
                }
                i = fi, j = fj;
            }
        }
    } catch (const Cancelacion&) {
        throw;
    } catch (const std::exception& e) {
        return sinLeer(RegistroDeExcepcion(e).Descripcion);
    }
    const bool filasDistintas = t.SoloOrigen || t.SoloDestino || t.Distintas;
    t.Resultado = (filasDistintas || estructuraDistinta) ? ComparacionTabla::Estado::Distinta
                                                         : ComparacionTabla::Estado::Igual;
    return t;
}

ComparacionEmpresas ComparadorTablas::CompararTodas(const std::vector<std::string>& tablas) {
    ComparacionEmpresas r;
    r.Exacto = Exacto;
    for (size_t i = 0; i < tablas.size(); ++i) {
        try {
            r.Tablas.push_back(Comparar(tablas[i], i, tablas.size()));
        } catch (const Cancelacion&) {
            r.Cancelada = true;
            break;
        }
    }
    return r;
}

}  // namespace holdara
