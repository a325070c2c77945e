/*
 * The list lookup form's logic, kept apart from its drawing: the Vista callbacks tell the UI what
 * changed. Form_Load opens the statement, Encolumnar builds one column and one search box per
 * field, Leer takes over the rows, Ordenar sorts, and LeerAnchos and CalcularAncho lay the window
 * out. The rows live in filas_, with marcas_ (ticks) and colores_ kept parallel, one entry per
 * row. orden_ maps each shown position to a row index, and seleccion_ holds a row index, not a
 * position. Typing in a box selects the first row starting with that text, and F5 narrows the
 * statement and reloads. The buttons fill Valores and ValorDevuelto and then hide the form;
 * unloading saves the column widths per table.
 */
#include "lookup/Lib_FrmCons3.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <numeric>
#include <stdexcept>
#include <utility>

#include "comun/Procedimiento.h"
#include "comun/TratamientoErrores.h"
#include "db/DB_Dll.h"
#include "db/ado/Ado.h"
#include "db/ado/Recordset.h"
#include "db/sql/SegmentosSql.h"
#include "db/sql/ValorSQL.h"
#include "lookup/ArchivoAnchos.h"
#include "lookup/ClavesOrdenTexto.h"
#include "lookup/MenuExes.h"
#include "startup/AlmacenConfiguracion.h"
#include "startup/Aplicacion.h"
#include "startup/ModGlobal.h"
#include "util/Archivos.h"
#include "util/Utilidades.h"

namespace holdara {

namespace {

using U = Utilidades;

// Error numbers and texts that these failures carry into the error dialog.
constexpr int32_t kUsoInvalidoDeNulo = 94;
constexpr int32_t kObjetoNoEstablecido = 91;
constexpr int32_t kIndiceFueraDeRango = 35600;
constexpr int32_t kTiposNoCoinciden = 13;

// A case-insensitive substring test.
bool Contiene(std::string_view texto, std::string_view buscado) {
    return U::BuscarSinMayusculas(texto, buscado) != std::string::npos;
}

// VB's InStr(1, a, b, vbTextCompare) > 0: an empty b is found in any non-empty a.
bool InStrSinMayusculas(std::string_view a, std::string_view b) {
    // Unlike a plain search, an empty a never matches, not even an empty b.
    if (a.empty()) return false;
    if (b.empty()) return true;
    return Contiene(a, b);
}

// The trimmed text begins with the prefix, which is already trimmed and in
// capitals. Capitals never change a text's length in bytes, so the prefix's
// length bounds the comparison; plain ASCII is compared without a copy.
bool ComienzaCon(std::string_view texto, std::string_view prefijo) {
    // Leading blanks are skipped. Trailing ones never matter, because only the prefix's length is
    // compared. An all-blank text matches only an empty prefix.
    size_t ini = texto.find_first_not_of(' ');
    if (ini == std::string_view::npos) return prefijo.empty();
    texto.remove_prefix(ini);
    if (texto.size() < prefijo.size()) return false;
    // Eight bytes at a time while both are plain ASCII: a million rows are
    // walked in one keystroke.
    size_t k = 0;
    // kUnos puts 1 in every byte, and kAltos sets only the high bit of every byte.
    constexpr uint64_t kUnos = 0x0101010101010101ULL, kAltos = 0x8080808080808080ULL;
    for (; k + 8 <= prefijo.size(); k += 8) {
        uint64_t a, b;
        std::memcpy(&a, texto.data() + k, 8);
        std::memcpy(&b, prefijo.data() + k, 8);
        // A byte of 0x80 or more in either eight ends the fast path, and the byte loop below then
        // takes the non-ASCII route.
        if ((a | b) & kAltos) break;
        // Each byte from 'a' to 'z' loses 0x20 (no byte carries into the next).
        const uint64_t minuscula = (a + (0x80 - 'a') * kUnos) & ~(a + (0x80 - 'z' - 1) * kUnos) & kAltos;
        // Adding 0x1F (0x80-'a') sets a byte's high bit from 'a' upward, and adding 0x05
        // (0x80-'z'-1) sets it from '{' upward. The AND with the negation keeps 0x80 only for 'a'
        // to 'z', and shifting by 2 turns it into 0x20. For example, 'b' (0x62) gives 0x81 and
        // 0x67, so its mask byte is 0x80 and it becomes 'B'. All eight bytes are then compared
        // with the capital prefix at once.
        if ((a - (minuscula >> 2)) != b) return false;
    }
    for (; k < prefijo.size(); ++k) {
        auto a = static_cast<unsigned char>(texto[k]);
        if (a >= 0x80 || static_cast<unsigned char>(prefijo[k]) >= 0x80)
            return U::Mayusculas(texto.substr(0, prefijo.size())) == prefijo;
        if (a >= 'a' && a <= 'z') a = static_cast<unsigned char>(a - 0x20);
        if (a != static_cast<unsigned char>(prefijo[k])) return false;
    }
    return true;
}

// The value's text as ValorATexto gives it, appended without a temporary
// where the kind allows (the list reads hundreds of thousands of cells).
void AgregarTexto(std::string& destino, const Valor& v) {
    // 40 bytes hold the longest int64 (20 characters) and any money or date text built here.
    char buf[40];
    if (const auto* s = std::get_if<std::string>(&v)) {
        destino += *s;
    } else if (const auto* n = std::get_if<int64_t>(&v)) {
        auto [fin, ec] = std::to_chars(buf, buf + sizeof buf, *n);
        destino.append(buf, fin);
    } else if (const auto* m = std::get_if<Moneda>(&v)) {
        // Whole part, then up to four decimals without trailing zeros.
        const int64_t d = m->Diezmilesimos();
        // The magnitude is taken in unsigned arithmetic, so negating the smallest int64 does not
        // overflow.
        const uint64_t a = d < 0 ? 0 - static_cast<uint64_t>(d) : static_cast<uint64_t>(d);
        char* p = buf;
        if (d < 0) *p++ = '-';
        p = std::to_chars(p, buf + sizeof buf, a / 10000).ptr;
        // Decimals are written from the thousandths place down and stop when the remainder is 0.
        // For example, 12345 ten-thousandths give "1.2345", 15000 give "1.5", 10500 give "1.05",
        // and -5000 give "-0.5".
        if (uint64_t frac = a % 10000) {
            *p++ = '.';
            for (uint64_t div = 1000; frac; div /= 10) {
                *p++ = static_cast<char>('0' + frac / div);
                frac %= div;
            }
        }
        destino.append(buf, p);
    } else if (const auto* f = std::get_if<FechaHora>(&v); f && f->Anio >= 0 && f->Anio <= 9999 && f->Dia >= 0 &&
                                                             f->Dia <= 99 && f->Mes >= 0 && f->Mes <= 99) {
        // The date is written as dd/mm/ plus a four-digit year, for example day 5 and month 3 give
        // "05/03/" followed by the year. This branch is taken only when every part fits its
        // digits; otherwise ValorATexto handles the value.
        auto dos = [](char* p, int x) {
            p[0] = static_cast<char>('0' + x / 10);
            p[1] = static_cast<char>('0' + x % 10);
        };
        dos(buf, f->Dia);
        buf[2] = '/';
        dos(buf + 3, f->Mes);
        buf[5] = '/';
        dos(buf + 6, f->Anio / 100);
        dos(buf + 8, f->Anio % 100);
        size_t largo = 10;
        // The time is appended as " hh:mm:ss" only when it is not midnight, so a date-only value
        // stays 10 characters.
        if ((f->Hora != 0 || f->Minuto != 0 || f->Segundo != 0) && f->Hora >= 0 && f->Hora <= 99 &&
            f->Minuto >= 0 && f->Minuto <= 99 && f->Segundo >= 0 && f->Segundo <= 99) {
            buf[10] = ' ';
            dos(buf + 11, f->Hora);
            buf[13] = ':';
            dos(buf + 14, f->Minuto);
            buf[16] = ':';
            dos(buf + 17, f->Segundo);
            largo = 19;
        } else if (f->Hora != 0 || f->Minuto != 0 || f->Segundo != 0) {
            destino += ValorATexto(v);
            return;
        }
        destino.append(buf, largo);
    } else {
        destino += ValorATexto(v);
    }
}

ErrorRegistro ErrorNulo() { return {kUsoInvalidoDeNulo, "Invalid use of Null", "holdara"}; }

// A value read into a cell: null fails as VB's assignment does.
const Valor& ExigirNoNulo(const Valor& v) {
    if (EsNulo(v)) throw ErrorEjecucion(ErrorNulo());
    return v;
}

std::string AhoraCorto() {
    std::time_t t = std::time(nullptr);
    std::tm tm{};
    // localtime_r is the POSIX thread-safe form; the text is day/month/year hours:minutes:seconds
    // in local time.
    localtime_r(&t, &tm);
    char buf[32];
    std::strftime(buf, sizeof buf, "%d/%m/%Y %H:%M:%S", &tm);
    return buf;
}

}  // namespace

// Box 0 exists from construction, so Cajas[0] is valid before any load, as Encolumnar and the
// pickers need.
Lib_FrmCons3::Lib_FrmCons3(ModGlobal& global) : g_(global) {
    CajaBusqueda caja0;
    caja0.TabIndex = 0;
    Cajas.push_back(caja0);
    // The design's size until the load computes the list's.
    Form_Resize(Geo.AnchoVentana, Geo.AltoVentana);
}

Lib_FrmCons3::~Lib_FrmCons3() = default;

// Without UsarUDBC the shared database object is used.
DB_Dll& Lib_FrmCons3::BaseConsulta() {
    if (!UsarUDBC) return g_.DB();
    // A separate instance of the database object, never given a connection here.
    if (!dbAparte_) dbAparte_ = std::make_unique<DB_Dll>(g_);
    return *dbAparte_;
}

// The dialog's answer is returned, and callers compare it with Respuesta::Reintentar and
// Respuesta::Ignorar.
int Lib_FrmCons3::TratarError(const ErrorRegistro& error) {
    return GTratamientoErrores(g_.App(), error, std::nullopt, std::string("FORM_LOAD"));
}

std::string Lib_FrmCons3::ArchivoAnchos() const {
    // Read and replaced under the name it already has, whatever its letter case.
    return Archivos::ResolverSinMayusculas(U::NormalizarRuta(g_.App().CarpetaPrograma()) + ArchivoAnchos::Nombre);
}

// Converts the selected row into its shown position by walking orden_. Gives -1 when nothing is
// selected.
long Lib_FrmCons3::Seleccion() const {
    if (seleccion_ < 0) return -1;
    for (size_t p = 0; p < orden_.size(); ++p)
        if (orden_[p] == static_cast<uint32_t>(seleccion_)) return static_cast<long>(p);
    return -1;
}

// An out-of-range position clears the selection.
void Lib_FrmCons3::Seleccionar(long posicion) {
    if (posicion < 0 || static_cast<size_t>(posicion) >= orden_.size()) seleccion_ = -1;
    else seleccion_ = static_cast<long>(orden_[static_cast<size_t>(posicion)]);
}

// Every per-row vector is emptied together, so they stay the same length.
void Lib_FrmCons3::QuitarFilas() {
    filas_ = ResultadoConsulta{};
    marcas_.clear();
    colores_.clear();
    orden_.clear();
    seleccion_ = -1;
}

// ---------------------------------------------------------------- load

void Lib_FrmCons3::Form_Load() {
    // Cleared so the UI shows the form again; accepting or cancelling sets it.
    Oculto = false;
    // Each step below runs under the error dialog and can be retried or ignored one by one.
    Procedimiento(Politica::ReintentarIgnorar, [this](const ErrorRegistro& e) { return TratarError(e); })
        .Paso([&] { esArticulos_ = Contiene(sql, "articulos"); })
        .Paso([&] {
            Valores.emplace();
            Cantidades.emplace();
            QuitarFilas();
        })
        .Paso([&] {
            // With a blank statement there is nothing to open. The view is told the rows changed
            // (now none), and Fin is called before the table is taken from the statement.
            if (!U::Recortar(sql).empty()) return;
            if (Vista.FilasCambiadas) Vista.FilasCambiadas();
            Procedimiento::Fin();
        })
        .Paso([&] {
            // The trailing blank gives a table name at the very end a blank to stop at. Each load
            // adds one.
            sql += " ";
            // The table is the word after the first "from" (in any case), up to the next blank.
            // For example, "select * from VT_CLIENTES where x" gives "VT_CLIENTES"; with no "from"
            // the table is empty.
            size_t desde = U::BuscarSinMayusculas(sql, "from");
            if (desde == std::string::npos) {
                tablaConsulta_.clear();
                return;
            }
            size_t inicio = desde + 4;
            size_t blanco = sql.find(' ', inicio + 1);
            if (blanco == std::string::npos) blanco = sql.size();
            tablaConsulta_ = U::Recortar(std::string_view(sql).substr(inicio, blanco - inicio));
        })
        .Paso([&] {
            // sqlInicial_ keeps the first load's statement for "&Nueva Busqueda", while sqlBase_
            // follows every load, including narrowed ones.
            if (sqlInicial_.empty()) sqlInicial_ = sql;
            sqlBase_ = sql;
        })
        .Paso([&] {
            // The recordset is forward-only and read-only; Leer takes its rows over once.
            rs_ = std::make_unique<Recordset>();
            BaseConsulta().AbrirRecordset(sql, *rs_, nullptr, adOpenForwardOnly, adLockReadOnly, -1, true);
        })
        .Paso([&] { ListaConMarcas = CheckBoxes; })
        .Paso([&] { Encolumnar(); })
        .Paso([&] { Leer(); })
        .Paso([&] {
            // OrdenarPorLwv forces a sort; otherwise only a column click leaves Ordenada set.
            if (OrdenarPorLwv) Ordenada = true;
            if (Ordenada) Ordenar();
        })
        .Paso([&] {
            if (Vista.FilasCambiadas) Vista.FilasCambiadas();
            // A non-blank initial filter is typed into box 0, which selects the first row starting
            // with it.
            if (!U::Recortar(FiltroInicial).empty()) FijarTextoCaja(0, FiltroInicial);
        })
        .Paso([&] {
            if (rs_) BaseConsulta().CierraRecordset(*rs_);
            rs_.reset();
        })
        .Paso([&] { LeerAnchos(); })
        .Paso([&] { CalcularAncho(); })
        .Ejecutar();
    // Dropped again after the steps, so the recordset is released even when a step failed or Fin
    // was called.
    rs_.reset();
}

void Lib_FrmCons3::Form_Unload() {
    try {
        UsarUDBC = false;
        // If saving the widths throws, QuitarFilas is skipped and the message box shows the cause.
        if (GrabarCfg) GrabarAnchos();
        QuitarFilas();
    } catch (const std::exception& e) {
        g_.App().Ui().MsgBox(RegistroDeExcepcion(e).Descripcion, Estilo::Critico, "Aviso al Operador");
    }
}

// ---------------------------------------------------------------- columns and rows

namespace {
// The widest text of each signed kind, sign included: "-128" is 4 characters, "-32768" is 6,
// "-2147483648" is 11, and "-9223372036854775808" is 20. Unsigned kinds get the same room.
int DigitosEntero(int tipo) {
    switch (tipo) {
        case adTinyInt:
        case adUnsignedTinyInt: return 4;
        case adSmallInt:
        case adUnsignedSmallInt: return 6;
        case adInteger:
        case adUnsignedInt: return 11;
        case adBigInt: return 20;
        default: return 0;
    }
}
}  // namespace

void Lib_FrmCons3::Encolumnar() {
    try {
        columnas_.clear();
        // No open recordset leaves no columns, but any earlier boxes are kept.
        if (!rs_ || rs_->State() == adStateClosed) return;
        // Tab indexes continue from box 0's, one more for each further field.
        int t = Cajas[0].TabIndex;
        const bool articulos = Contiene(sql, "V_MA_ARTICULOS") || Contiene(sql, "STK_MA_ARTICULOS");
        const bool mas10 = U::IgualesSinMayusculas(ValoresDefault, "@10");
        AlmacenConfiguracion almacen(g_);
        const auto& campos = rs_->Filas().Columnas;
        for (size_t g = 0; g < campos.size(); ++g) {
            const auto& campo = campos[g];
            int64_t x = campo.TamanoDefinido;
            // Money and numeric fields get 12 characters whatever their defined size.
            if (campo.Tipo == adCurrency || campo.Tipo == adNumeric) x = 12;
            // A whole number's defined size is its bytes, not its digits: the
            // column gets room for the longest value of its kind, sign included.
            if (int digitos = DigitosEntero(campo.Tipo); digitos > 0) x = std::max<int64_t>(x, digitos);
            if (g > 0) {
                // A box made by an earlier load keeps its place; the numbering goes on.
                if (Cajas.size() <= g) {
                    CajaBusqueda caja;
                    caja.TabIndex = t + 1;
                    Cajas.push_back(caja);
                }
                t = t + 1;
            }
            Cajas[g].Campo = campo.Nombre;
            Cajas[g].Visible = true;
            // No column is wider than 60 characters.
            if (x >= 60) x = 60;
            std::string titulo = campo.Nombre;
            // In article lists, PRECIO1 to PRECIO8 take their titles from NOM_PCLASE1 to 8.
            // IndiceColumna then finds those columns only by the configured titles.
            if (articulos) {
                for (int n = 1; n <= 8; ++n)
                    if (U::IgualesSinMayusculas(campo.Nombre, "PRECIO" + std::to_string(n)))
                        titulo = almacen.Cfg("NOM_PCLASE" + std::to_string(n));
            } else if (mas10) {
                // "@10" in ValoresDefault widens every column of a non-article list by 10
                // characters.
                x += 10;
            }
            // The width is characters times AnchoCaracter. For example, 20 characters at 120 units
            // each give 2400.
            columnas_.push_back({titulo, static_cast<double>(x) * AnchoCaracter});
            if (Vista.CajaCambiada) Vista.CajaCambiada(static_cast<int>(g));
        }
    } catch (const std::exception& e) {
        // A failure shows its message and keeps the columns made so far.
        g_.App().Ui().MsgBox(RegistroDeExcepcion(e).Descripcion, Estilo::SoloAceptar);
    }
}

// Numbers round to the nearest integer. Text counts only when all of it, trimmed, is a number: "
// 255 " gives 255, while "12abc" and empty text give no colour.
std::optional<int32_t> Lib_FrmCons3::ColorDe(const Valor& v) {
    if (const auto* n = std::get_if<int64_t>(&v)) return static_cast<int32_t>(*n);
    if (const auto* d = std::get_if<double>(&v)) return static_cast<int32_t>(std::llround(*d));
    if (const auto* m = std::get_if<Moneda>(&v)) return static_cast<int32_t>(m->RedondearEntero());
    if (const auto* s = std::get_if<std::string>(&v)) {
        std::string t = U::Recortar(*s);
        if (t.empty()) return std::nullopt;
        char* fin = nullptr;
        double d = std::strtod(t.c_str(), &fin);
        if (fin == t.c_str() || *fin != '\0') return std::nullopt;
        return static_cast<int32_t>(std::llround(d));
    }
    return std::nullopt;
}

// Text and null cells are read in place. Any other kind is formatted once and stored back as text,
// so later calls read it in place.
std::string_view Lib_FrmCons3::Celda(size_t fila, size_t columna) const {
    const auto clase = filas_.ClaseEn(fila, columna);
    if (clase == ResultadoConsulta::Clase::Texto || clase == ResultadoConsulta::Clase::Nulo)
        return filas_.TextoEn(fila, columna);
    // formato_ is reused between calls, so a cell costs no allocation once the buffer has grown.
    formato_.clear();
    AgregarTexto(formato_, filas_.En(fila, columna));
    filas_.FijarTexto(fila, columna, formato_);
    return filas_.TextoEn(fila, columna);
}

// Every cell of the column is turned into text first, so that no cell is written while Ordenar
// holds views of them.
void Lib_FrmCons3::TextosDeColumna(size_t columna) const {
    if (columna >= filas_.Columnas.size()) return;
    for (size_t f = 0; f < filas_.NumFilas(); ++f) Celda(f, columna);
}

// cantidadLeida_ counts the rows attempted, including ones later dropped.
void Lib_FrmCons3::Leer(long, long) {
    cantidadLeida_ = 0;
    // A closed recordset, or one with no rows (BOF), leaves the list as QuitarFilas left it.
    if (!rs_ || rs_->State() == adStateClosed || rs_->BOF()) return;
    if (rs_->Filas().Columnas.empty()) return;
    // The recordset's rows become the list's: taken over, not copied (which
    // closes the recordset), each cell then turned into its text in place.
    filas_ = rs_->SoltarFilas();
    const ResultadoConsulta& datos = filas_;
    const size_t m = datos.Columnas.size();
    const size_t n = datos.NumFilas();

    auto indice = [&](std::string_view nombre) -> long {
        for (size_t i = 0; i < m; ++i)
            if (U::IgualesSinMayusculas(datos.Columnas[i].Nombre, nombre)) return static_cast<long>(i);
        return -1;
    };
    // This column gives each row its tick. It is -1 when CampoDevuelto is empty or names no
    // column, and then no row is ticked.
    const long colDevuelto = CampoDevuelto.empty() ? -1 : indice(CampoDevuelto);
    // Both columns are needed for a colour; if either is missing, rows get none.
    const long colPunto = indice("PUNTOPEDIDO");
    const long colStock = indice("Stock");
    const bool colorear = U::IgualesSinMayusculas(MuestraStock, "SI");
    // The four configured levels as colours; a level that is not a number gives no colour.
    const std::optional<int32_t> niveles[4] = {ColorDe(StkNivel1), ColorDe(StkNivel2), ColorDe(StkNivel3),
                                               ColorDe(StkNivel4)};

    // One entry per row in each vector, so they stay parallel to filas_.
    marcas_.reserve(n);
    colores_.reserve(n);
    orden_.reserve(n);

    // One step under the dialog: 4 repeats it, 5 goes on, anything else ends
    // the reading with the rows read so far.
    bool terminar = false;
    auto paso = [&](auto&& f) {
        for (;;) {
            try {
                f();
                return;
            } catch (const std::exception& e) {
                ErrorRegistro err = RegistroDeExcepcion(e);
                int r = TratarError(err);
                // Retry repeats the same step until it succeeds or the operator answers otherwise.
                if (r == Respuesta::Reintentar) continue;
                if (r != Respuesta::Ignorar) terminar = true;
                return;
            }
        }
    };

    std::string formato;
    size_t leidas = 0;       // rows kept in the list
    size_t celdasHechas = 0;  // cells of the last kept row turned into text
    for (size_t f = 0; f < n && !terminar; ++f) {
        ++cantidadLeida_;
        std::optional<int32_t> color;
        if (esArticulos_) {
            // A missing field leaves the row without colour (3265 passes quietly).
            if (colPunto >= 0 && colStock >= 0) {
                paso([&] {
                    // A null PUNTOPEDIDO or Stock throws; with Ignorar the row stays without
                    // colour.
                    const Valor vp = ExigirNoNulo(datos.En(f, static_cast<size_t>(colPunto)));
                    const Valor vs = ExigirNoNulo(datos.En(f, static_cast<size_t>(colStock)));
                    Moneda p = U::TextoANumero(ValorATexto(vp));
                    Moneda s = U::TextoANumero(ValorATexto(vs));
                    const Moneda cero;
                    // For example, punto 0 and stock 5 give level 0; punto 10 and stock 15 give
                    // level 1; punto 10 and stock 5 give level 2. Punto 10 with stock 10, or punto
                    // 0 with stock 0, falls to level 3.
                    int nivel = 3;
                    if (p == cero && s > cero) nivel = 0;
                    else if (p > cero && s > p) nivel = 1;
                    else if (p > cero && s < p) nivel = 2;
                    color = niveles[nivel];
                });
                if (terminar) break;
            }
        }
        // The tick comes from the value as read, before its cell turns into text.
        bool marcada = false;
        if (CheckBoxes && colDevuelto >= 0) {
            const Valor v = datos.En(f, static_cast<size_t>(colDevuelto));
            // This is a substring test on the trimmed value. For example, ValoresDefault "A1|B2"
            // ticks the row whose value is "B2", and also one whose value is "A1".
            marcada = !EsNulo(v) && InStrSinMayusculas(ValoresDefault, U::Recortar(ValorATexto(v)));
        }
        // The tick starts at 0 and is set only after the first cell is read successfully. orden_
        // starts as the reading order.
        marcas_.push_back(0);
        colores_.push_back(-1);
        orden_.push_back(static_cast<uint32_t>(marcas_.size() - 1));
        leidas = f + 1;
        celdasHechas = 0;

        // A text stays where it lies (the first one narrowed to its trimmed
        // part); the first cell's other values are formatted into the rows'
        // own arena, the other cells' when first shown (Celda).
        auto escribir = [&](size_t i, bool recortar) {
            // Every cell is checked for null. Only the first cell (recortar) is formatted and
            // trimmed now; the others wait for Celda.
            const auto clase = datos.ClaseEn(f, i);
            if (clase == ResultadoConsulta::Clase::Nulo) throw ErrorEjecucion(ErrorNulo());
            if (!recortar) return;
            std::string_view t;
            if (clase == ResultadoConsulta::Clase::Texto) {
                t = datos.TextoEn(f, i);
            } else {
                formato.clear();
                AgregarTexto(formato, datos.En(f, i));
                t = formato;
            }
            if (recortar) {
                while (!t.empty() && t.front() == ' ') t.remove_prefix(1);
                while (!t.empty() && t.back() == ' ') t.remove_suffix(1);
            }
            // A text cell that was already trimmed is left untouched. For example, " ABC " is
            // rewritten as "ABC", and a number is rewritten as its text.
            if (clase != ResultadoConsulta::Clase::Texto || t.size() != datos.TextoEn(f, i).size())
                FijarCelda(f, i, t);
        };
        // A cell left null (Ignorar) reads as empty text.
        paso([&] { escribir(0, true); });
        if (terminar) break;
        celdasHechas = 1;
        // A row whose first cell was ignored (null) can still be ticked, since only terminar ends
        // the row.
        if (marcada) marcas_.back() = 1;
        for (size_t i = 1; i < m && !terminar; ++i) {
            paso([&] { escribir(i, false); });
            if (!terminar) celdasHechas = i + 1;
        }
        // Colours apply only when MuestraStock is "SI" in article lists with more than one column.
        if (colorear && esArticulos_ && color && m > 1) colores_.back() = *color;
    }
    // Rows not reached are dropped; the cells of a row left half-way are empty.
    filas_.Truncar(leidas);
    // For example, with 5 columns and a stop at cell 2, cells 2 to 4 of the last row are emptied.
    // A stop at the first cell empties the whole row and keeps it.
    if (terminar && leidas > 0)
        for (size_t i = celdasHechas; i < m; ++i) FijarCelda(leidas - 1, i, {});
}

// The result is 1-based and 0 when not found. Titles are compared trimmed and in any case, so
// configured price titles are what it finds.
long Lib_FrmCons3::IndiceColumna(const std::string& Columna) const {
    const std::string buscado = U::Recortar(Columna);
    for (size_t i = 0; i < columnas_.size(); ++i)
        if (U::IgualesSinMayusculas(U::Recortar(columnas_[i].Titulo), buscado)) return static_cast<long>(i + 1);
    return 0;
}

// Clave is 0-based here, unlike IndiceColumna. The result is the 1-based shown position of the
// first row whose cell starts with the trimmed, capitalised text, or 0. An empty text matches the
// first row.
long Lib_FrmCons3::Busqueda(long Clave, const std::string& QueValor) const {
    if (Clave < 0 || static_cast<size_t>(Clave) >= columnas_.size()) return 0;
    const std::string prefijo = U::Mayusculas(U::Recortar(QueValor));
    const size_t c = static_cast<size_t>(Clave);
    for (size_t p = 0; p < orden_.size(); ++p)
        if (ComienzaCon(Celda(orden_[p], c), prefijo)) return static_cast<long>(p + 1);
    return 0;
}

// For example, columns of 1200 and 2400 put boxes at 0 and 1200, widths 1150 and 2350. The total
// is 3600, so the list is 3960 and the bar maximum (3960+480)*0.6 gives 2664.
void Lib_FrmCons3::CalcularAncho() {
    double total = 0;
    for (size_t i = 0; i < columnas_.size(); ++i) {
        if (i < Cajas.size()) {
            Cajas[i].Izquierda = total;
            Cajas[i].Ancho = columnas_[i].Ancho - 50;
        }
        total += columnas_[i].Ancho;
    }
    // Form_Resize below recomputes the list, panel and bar widths from the window. What survives
    // from here is the bar maximum and the window width taken from this list width.
    Geo.Lista.Ancho = total + 360;
    Geo.Panel.Ancho = std::nearbyint(total) + 360;
    Geo.Barra.Ancho = total;
    Geo.MaximoBarra =
        Geo.Panel.Ancho > 32700 ? 32700 : static_cast<int>(std::nearbyint((Geo.Panel.Ancho + 480) * 0.6));
    // Continuing the example: 3960+360 is below a wide screen, so the window is 3960+280 = 4240. A
    // list too wide for the screen gets the screen width minus 480.
    double ancho = Geo.Lista.Ancho + 360 >= AnchoPantalla ? AnchoPantalla - 480 : Geo.Lista.Ancho + 280;
    Form_Resize(ancho, Geo.AltoVentana);
}

// Only the boxes follow the new width; the window keeps its size.
void Lib_FrmCons3::ColumnaRedimensionada(size_t columna, double ancho) {
    if (columna >= columnas_.size()) return;
    columnas_[columna].Ancho = ancho;
    double total = 0;
    for (size_t i = 0; i < columnas_.size(); ++i) {
        if (i < Cajas.size()) {
            Cajas[i].Izquierda = total;
            Cajas[i].Ancho = columnas_[i].Ancho - 50;
        }
        total += columnas_[i].Ancho;
    }
    if (Vista.DisposicionCambiada) Vista.DisposicionCambiada();
}

// For a window of 6000 by 6000, the panel height is 6000-615-480 = 4905 and the list height
// 4905-615-600 = 3690. "&Cancelar" sits at (6000-1695)/2 = 2152.5 and "&Nueva Busqueda" at
// 6000-1845 = 4155.
void Lib_FrmCons3::Form_Resize(double anchoVentana, double altoVentana) {
    // The design's sizes of the parts the layout does not compute.
    constexpr double kAltoMarco = 615, kAltoBarra = 255, kAltoBoton = 375;
    Disposicion& d = Geo;
    d.AnchoVentana = anchoVentana;
    d.AltoVentana = altoVentana;
    d.Marco.Alto = kAltoMarco;
    d.Barra.Alto = kAltoBarra;
    for (Rect* b : {&d.Aceptar, &d.Cancelar, &d.NuevaBusqueda, &d.Nuevo, &d.Marcar, &d.Etiqueta}) {
        b->Alto = kAltoBoton;
        b->Arriba = 120;
    }
    // The three frame buttons share one width: the layout places "&Nueva
    // Busqueda" by the width of "&Cancelar".
    if (d.Aceptar.Ancho == 0) d.Aceptar.Ancho = 1695;
    if (d.Cancelar.Ancho == 0) d.Cancelar.Ancho = 1695;
    if (d.NuevaBusqueda.Ancho == 0) d.NuevaBusqueda.Ancho = 1695;
    if (d.Nuevo.Ancho == 0) d.Nuevo.Ancho = 1095;
    if (d.Marcar.Ancho == 0) d.Marcar.Ancho = 1095;
    d.Lista.Arriba = 360;

    d.Panel.Alto = altoVentana - d.Marco.Alto - 480;
    d.Lista.Alto = d.Panel.Alto - d.Marco.Alto - 600;
    d.Panel.Ancho = anchoVentana - 120;
    d.Lista.Ancho = d.Panel.Ancho - 20;
    d.Marco.Arriba = altoVentana - d.Marco.Alto - 520;
    d.Barra.Arriba = d.Panel.Alto - d.Barra.Alto - 120;
    d.Barra.Ancho = anchoVentana - 120;
    d.Marco.Izquierda = 0;
    d.Marco.Ancho = anchoVentana;
    d.Aceptar.Izquierda = d.Marco.Izquierda + 100;
    d.Cancelar.Izquierda = (d.Marco.Ancho - d.Cancelar.Ancho) / 2;
    d.NuevaBusqueda.Izquierda = d.Marco.Ancho - (d.Cancelar.Ancho + 150);
    // Without "&Nueva Busqueda", a window narrower than 1695+1695+400 = 3790 halves "&Aceptar" and
    // makes "&Cancelar" the same width at the right. A wider window moves "&Cancelar" into the
    // hidden button's place.
    if (!NuevaBusquedaVisible) {
        if (d.Aceptar.Ancho + d.Cancelar.Ancho + 400 > d.Marco.Ancho) {
            d.Aceptar.Ancho = d.Aceptar.Ancho / 2;
            d.Cancelar.Ancho = d.Aceptar.Ancho;
            d.Aceptar.Izquierda = d.Marco.Izquierda + 100;
            d.Cancelar.Izquierda = d.Marco.Ancho - (d.Cancelar.Ancho + 150);
            d.NuevaBusqueda.Izquierda = d.Cancelar.Izquierda;
        } else {
            d.Cancelar.Izquierda = d.NuevaBusqueda.Izquierda;
        }
    }
    // The label "CONSULTA" and "N&uevo" share the row below the list; "&Marcar"
    // sits at the label's right end.
    d.Etiqueta.Izquierda = 0;
    d.Etiqueta.Arriba = d.Lista.Arriba + d.Lista.Alto + 60;
    // The label takes the list's width less "N&uevo", which starts where the label ends.
    d.Etiqueta.Ancho = d.Lista.Ancho - d.Nuevo.Ancho;
    d.Nuevo.Izquierda = d.Etiqueta.Ancho;
    d.Nuevo.Arriba = d.Etiqueta.Arriba;
    d.Marcar.Izquierda = d.Etiqueta.Ancho - d.Marcar.Ancho - 60;
    d.Marcar.Arriba = d.Etiqueta.Arriba;
    if (Vista.DisposicionCambiada) Vista.DisposicionCambiada();
}

// ---------------------------------------------------------------- sorting

void Lib_FrmCons3::Ordenar() {
    // Only orden_ is rearranged; the rows, ticks, colours and selection stay at their indexes.
    const size_t m = columnas_.size();
    if (m == 0 || orden_.empty()) return;
    // A column past the last one sorts by the last.
    const size_t c = std::min(ColumnaOrden, m - 1);
    const size_t n = marcas_.size();
    TextosDeColumna(c);  // the keys below are views of the cells
    // The order the program handed in (the operator's collation) gives every
    // row's key at once.
    ClavesDeTextos dadas;
    const bool conOrdenDado = static_cast<bool>(OrdenTexto);
    if (conOrdenDado) {
        // The given order receives the row count and a getter for each row's cell, and must return
        // one key per row.
        dadas = OrdenTexto(n, [&](size_t f) { return Celda(f, c); });
        if (dadas.Cuantas() != n) throw std::logic_error("the order of texts did not give one key per row");
    }
    // Otherwise the default order's keys (ClavesOrdenTexto). A plain ASCII
    // cell (nearly every cell) is its key as it stands, each byte read through
    // the weight table as it is compared, without a copy; any other text has
    // its key made once, aside.
    std::string aparte;
    std::vector<std::pair<uint32_t, uint32_t>> tramoAparte;  // per row; empty when no row needs it
    for (size_t f = 0; f < n && !conOrdenDado; ++f) {
        std::string_view t = Celda(f, c);
        // An ASCII cell keeps no key of its own. The per-row spans are made only when the first
        // non-ASCII cell appears.
        if (ClavesOrdenTexto::EsAscii(t)) continue;
        // UINT32_MAX marks rows whose cell is ASCII and so has no prepared key.
        if (tramoAparte.empty()) tramoAparte.assign(n, {UINT32_MAX, 0});
        const std::string k = ClavesOrdenTexto::De(t);
        tramoAparte[f] = {static_cast<uint32_t>(aparte.size()), static_cast<uint32_t>(k.size())};
        aparte += k;
    }
    struct Clave {
        std::string_view bytes;
        bool ascii;  // an ASCII cell: its key is each byte's weight, then a 0
        size_t Largo() const { return ascii ? bytes.size() + 1 : bytes.size(); }
        unsigned char En(size_t j) const {
            if (!ascii) return static_cast<unsigned char>(bytes[j]);
            return j < bytes.size() ? ClavesOrdenTexto::PesoAscii(static_cast<unsigned char>(bytes[j])) : 0;
        }
    };
    // Chooses each row's key: the given order's key, the prepared non-ASCII key, or the cell
    // itself read through the ASCII weights.
    auto clave = [&](uint32_t f) {
        if (conOrdenDado) return Clave{dadas.Clave(f), false};
        if (!tramoAparte.empty() && tramoAparte[f].first != UINT32_MAX)
            return Clave{std::string_view(aparte.data() + tramoAparte[f].first, tramoAparte[f].second), false};
        return Clave{Celda(f, c), true};
    };
    // The bytes every key shares in front decide nothing; the eight after them,
    // read as one number, settle most comparisons at once.
    size_t comun = clave(0).Largo();
    {
        // The shared prefix is measured against the first key. For example, "ART-001" and
        // "ART-002" share 6 bytes, so only bytes from position 6 onward are compared. Since the
        // prefix is the shortest shared part, every key is at least that long.
        const Clave primera = clave(0);
        for (size_t f = 1; f < n && comun > 0; ++f) {
            const Clave k = clave(static_cast<uint32_t>(f));
            const size_t hasta = std::min(comun, k.Largo());
            size_t j = 0;
            while (j < hasta && primera.En(j) == k.En(j)) ++j;
            comun = j;
        }
    }
    auto comparar = [&](const Clave& a, const Clave& b) {
        const size_t la = a.Largo(), lb = b.Largo(), hasta = std::min(la, lb);
        // Two prepared keys are compared as raw bytes. hasta is never below comun, so the length
        // never underflows.
        if (!a.ascii && !b.ascii) {
            if (int r = std::memcmp(a.bytes.data() + comun, b.bytes.data() + comun, hasta - comun); r != 0) return r;
        } else {
            for (size_t j = comun; j < hasta; ++j) {
                const unsigned char x = a.En(j), y = b.En(j);
                if (x != y) return x < y ? -1 : 1;
            }
        }
        // When one key is the start of the other, the shorter key sorts first.
        return la == lb ? 0 : la < lb ? -1 : 1;
    };
    struct Entrada {
        uint64_t prefijo;
        uint32_t posicion;  // in the present order, which settles the remaining ties (a stable sort)
    };
    std::vector<Entrada> entradas(orden_.size());
    for (size_t p = 0; p < orden_.size(); ++p) {
        const Clave k = clave(orden_[p]);
        const size_t largo = k.Largo();
        uint64_t prefijo = 0;
        // The eight bytes after the shared prefix are packed high byte first, with missing bytes
        // as 0. Comparing the packed numbers therefore orders the rows as those bytes do.
        for (size_t j = comun; j < comun + 8; ++j) prefijo = (prefijo << 8) | (j < largo ? k.En(j) : 0u);
        entradas[p] = {prefijo, static_cast<uint32_t>(p)};
    }
    const bool descendente = Descendente;
    // Descending reverses the prefix and key comparisons, but ties still go by present position,
    // so equal rows keep their order in both directions.
    std::sort(entradas.begin(), entradas.end(), [&](const Entrada& a, const Entrada& b) {
        if (a.prefijo != b.prefijo) return descendente ? a.prefijo > b.prefijo : a.prefijo < b.prefijo;
        if (int r = comparar(clave(orden_[a.posicion]), clave(orden_[b.posicion])); r != 0)
            return descendente ? r > 0 : r < 0;
        return a.posicion < b.posicion;
    });
    std::vector<uint32_t> nuevo(orden_.size());
    // Maps the sorted entries back to row indexes.
    for (size_t p = 0; p < entradas.size(); ++p) nuevo[p] = orden_[entradas[p].posicion];
    orden_.swap(nuevo);
}

void Lib_FrmCons3::ColumnClick(size_t columna) {
    EjecutarPaso(Politica::Silenciosa, {}, [&] {
        Ordenada = true;
        ColumnaOrden = columna;
        // Every click flips the direction, whichever column was clicked.
        Descendente = !Descendente;
        Ordenar();
    });
    if (Vista.FilasCambiadas) Vista.FilasCambiadas();
    if (Vista.SeleccionCambiada) Vista.SeleccionCambiada();
}

// ---------------------------------------------------------------- search boxes

void Lib_FrmCons3::CambioCaja(int caja, const std::string& texto) {
    if (caja < 0 || static_cast<size_t>(caja) >= Cajas.size()) return;
    Cajas[static_cast<size_t>(caja)].Texto = texto;
    EjecutarPaso(Politica::Silenciosa, {}, [&] {
        // The box's number is also its column's number.
        long columna = static_cast<long>(U::TextoAEntero(std::to_string(caja)));
        long posicion = Busqueda(columna, U::Recortar(texto));
        // A text that matches no row leaves the previous selection.
        if (posicion != 0) {
            Seleccionar(posicion - 1);
            if (Vista.SeleccionCambiada) Vista.SeleccionCambiada();
        }
    });
}

// Sets a box's text and tells the view, so it searches as if the operator had typed it.
void Lib_FrmCons3::FijarTextoCaja(int caja, const std::string& texto) {
    if (caja < 0 || static_cast<size_t>(caja) >= Cajas.size()) return;
    CambioCaja(caja, texto);
    if (Vista.CajaCambiada) Vista.CajaCambiada(caja);
}

// Returns true when the key was used, so the UI does not handle it again.
bool Lib_FrmCons3::TeclaCaja(int caja, int tecla, int) {
    switch (tecla) {
        case Tecla::Abajo:
        case Tecla::Arriba:
        case Tecla::AvPag:
        case Tecla::RePag:
            if (Vista.EnfocarLista) Vista.EnfocarLista();
            return true;
        case Tecla::F5:
            EstrecharF5(caja);
            return true;
        default: return false;
    }
}

// Narrows the list by the box's text. The new statement is the base, then " where " or " and ",
// then the column with its LIKE pattern, then the cut-off group and order part, and the form
// reloads with it.
void Lib_FrmCons3::EstrecharF5(int caja) {
    if (caja < 0 || static_cast<size_t>(caja) >= Cajas.size()) return;
    const size_t k = static_cast<size_t>(caja);
    std::string prefijo, union_, columna, texto;
    Procedimiento(Politica::Silenciosa)
        .Paso([&] { sqlOrden_.clear(); })
        .Paso([&] {
            // The statement is cut, and the condition joined, by its code: an
            // "order by" or "where" in a literal or comment is not the query's.
            if (!textosql::ContieneEnCodigo(sql, "order")) return;
            size_t p = textosql::BuscarEnCodigo(sql, "order by");
            // With "order" in the code but no "order by", this step fails and is passed over. The
            // base then stays as the last load left it.
            if (p == std::string::npos) throw std::out_of_range("order by");
            sqlOrden_ = sql.substr(p);
            sqlBase_ = sql.substr(0, p);
        })
        .Paso([&] {
            // A "group by" moves the cut further forward. For example, "select a from T group by a
            // order by a" keeps "select a from T " as the base and appends "group by a order by a"
            // after the condition.
            size_t p = textosql::BuscarEnCodigo(sql, "group by");
            if (p == std::string::npos) return;
            std::string resto = sql.substr(p);
            if (!U::Recortar(resto).empty()) {
                sqlOrden_ = resto;
                sqlBase_ = sql.substr(0, p);
            }
        })
        .Paso([&] {
            if (Contiene(sqlBase_, "stk_ma_articulos.")) prefijo = "stk_ma_articulos.";
            // When the base names both tables, v_ma_articulos is the one used.
            if (Contiene(sqlBase_, "v_ma_articulos.")) prefijo = "v_ma_articulos.";
        })
        .Paso([&] {
            // The choice looks at the whole statement, including the part cut off above.
            union_ = textosql::ContieneEnCodigo(sql, "where") ? " and " : " where ";
            columna = Cajas[k].Campo;
            texto = Cajas[k].Texto;
        })
        .Paso([&] {
            // The typed text enters the statement only as a quoted literal.
            if (CfgUsaConsultaLIKE) {
                // Blanks become wildcards and quotes are doubled. For example, "tor 10" gives "
                // like '%tor%10%' ".
                std::string patron = U::Reemplazar(U::Reemplazar(texto, " ", "%"), "'", "''");
                sql = sqlBase_ + union_ + prefijo + columna + " like '%" + patron + "%' " + sqlOrden_;
            } else {
                // '*' becomes '%' and is shown back in the box. For example, "AB*C" matches texts
                // starting with "AB" that contain a "C" later.
                texto = U::Reemplazar(texto, "*", "%");
                FijarTextoCaja(caja, texto);
                sql = sqlBase_ + union_ + prefijo + columna + " like '" + U::Reemplazar(texto, "'", "''") + "%' " +
                      sqlOrden_;
            }
        })
        .Paso([&] {
            // The box is emptied before the reload, and the narrowed statement becomes the new
            // base, so a further F5 narrows it again.
            FijarTextoCaja(caja, "");
            sqlBase_ = sql;
            Form_Load();
            // The emptied box selects the first row of the narrowed list, so
            // that "&Aceptar" returns it as it stands.
            CambioCaja(caja, Cajas[k].Texto);
        })
        .Ejecutar();
}

// ---------------------------------------------------------------- keys

double Lib_FrmCons3::LeerCantidad(const std::string& celda) {
    // Reads the number at the start of the cell: leading blanks, an optional sign, digits and at
    // most one point. For example, " 3.5 u" gives 3.5, and "abc" gives 0.
    size_t i = 0;
    while (i < celda.size() && celda[i] == ' ') ++i;
    size_t j = i;
    if (j < celda.size() && (celda[j] == '-' || celda[j] == '+')) ++j;
    bool punto = false;
    while (j < celda.size() && ((celda[j] >= '0' && celda[j] <= '9') || (celda[j] == '.' && !punto))) {
        if (celda[j] == '.') punto = true;
        ++j;
    }
    // A cell with no digits reads as 0.
    if (j == i) return 0;
    return std::strtod(celda.substr(i, j - i).c_str(), nullptr);
}

// Fixed decimals, with the point replaced by separador.
std::string Lib_FrmCons3::EscribirCantidad(double valor, int decimales, char separador) {
    char buf[64];
    std::snprintf(buf, sizeof buf, "%.*f", decimales, valor);
    std::string r = buf;
    for (char& c : r)
        if (c == '.') c = separador;
    // A result that prints as zero loses its minus sign. For example, -0.04 with one decimal
    // prints "-0.0" and is returned as "0.0".
    if (r.size() > 1 && r.front() == '-' && std::strtod(buf, nullptr) == 0) r.erase(0, 1);
    return r;
}

void Lib_FrmCons3::Cantidad(int tecla, bool shift) {
    // The quantity keys need a selected row.
    if (seleccion_ < 0) throw ErrorEjecucion(kObjetoNoEstablecido, "Object variable or With block variable not set");
    long k = IndiceColumna("Cantidad");
    // A missing "Cantidad" column gives 0, and the first column gives 1; both fail.
    if (k <= 1) throw ErrorEjecucion(kIndiceFueraDeRango, "Index out of bounds");
    const size_t fila = static_cast<size_t>(seleccion_);
    const size_t columna = static_cast<size_t>(k - 1);
    std::string celda(Celda(fila, columna));
    // Insert adds 1 and ticks the row. For example, "2.0" becomes "3.0", with the point replaced
    // by SeparadorDecimal.
    if (tecla == Tecla::Insertar && !shift) {
        celda = EscribirCantidad(LeerCantidad(celda) + 1, 1, SeparadorDecimal);
        marcas_[fila] = 1;
    } else if (tecla == Tecla::Insertar) {
        // The box starts with the cell's present text.
        std::string r = g_.App().Ui().InputBox("Ingrese la Cantidad del Articulo...", "Carga de Datos", celda);
        double q = 0;
        // When the answer's leading number reads as 0, the cell becomes 0 with two decimals.
        if (LeerCantidad(r) != 0) {
            // The answer as the system's regional rules read a number.
            std::string t = U::Recortar(r);
            // Thousands marks are dropped and the decimal separator becomes a point. For example,
            // with ',' as the separator, "1.234,5" reads 1234.5 and is written "1234,50".
            const char miles = SeparadorDecimal == ',' ? '.' : ',';
            std::string limpio;
            for (char c : t) {
                if (c == miles) continue;
                limpio += c == SeparadorDecimal ? '.' : c;
            }
            char* fin = nullptr;
            q = std::strtod(limpio.c_str(), &fin);
            // An answer with any other character left over fails as a type mismatch.
            if (limpio.empty() || *fin != '\0') throw ErrorEjecucion(kTiposNoCoinciden, "Type mismatch");
        }
        celda = EscribirCantidad(q, 2, SeparadorDecimal);
        marcas_[fila] = 1;
    } else if (tecla == Tecla::Suprimir && !shift) {
        // Delete takes 1 off. At or below 0 the row is unticked and the cell reset.
        celda = EscribirCantidad(LeerCantidad(celda) - 1, 1, SeparadorDecimal);
        if (LeerCantidad(celda) <= 0) {
            marcas_[fila] = 0;
            celda = "0.00";
        }
    }
    // Keys that do nothing above write the cell back unchanged.
    FijarCelda(fila, columna, celda);
}

bool Lib_FrmCons3::TeclaLista(int tecla, int shift) {
    const bool conShift = (shift & MascaraShift) != 0;
    bool usada = false;
    Procedimiento(Politica::ReintentarIgnorar, DialogoG(g_.App(), "ListView1_KeyDown"))
        .Paso([&] {
            if (tecla == Tecla::Espacio && ListaConMarcas) return;  // the list ticks the row itself
            if (tecla == Tecla::Enter) {
                usada = true;
                cmdAceptar_Click();
                return;
            }
            if (UsaCantidades && (tecla == Tecla::Insertar || (tecla == Tecla::Suprimir && !conShift))) {
                usada = true;
                Cantidad(tecla, conShift);
                if (Vista.FilasCambiadas) Vista.FilasCambiadas();
                return;
            }
            // A negative IndiceBusqueda types into box 0.
            const size_t k = static_cast<size_t>(std::max(0, IndiceBusqueda));
            if (k >= Cajas.size()) return;
            std::string texto = Cajas[k].Texto;
            // The key code itself is appended as a character, and the box then searches as if
            // typed.
            if ((tecla >= 47 && tecla <= 93) || tecla == Tecla::Espacio) {
                texto += static_cast<char>(tecla);
            } else if (tecla == Tecla::Retroceso) {
                // Backspace takes the last character back (a whole UTF-8 character).
                while (!texto.empty() && (static_cast<unsigned char>(texto.back()) & 0xC0) == 0x80) texto.pop_back();
                if (!texto.empty()) texto.pop_back();
            } else {
                return;
            }
            usada = true;
            FijarTextoCaja(static_cast<int>(k), texto);
            if (Vista.EnfocarCaja) Vista.EnfocarCaja(static_cast<int>(k));
        })
        .Ejecutar();
    return usada;
}

// F12 reports a missing item only in article lists; other keys go back to the UI.
bool Lib_FrmCons3::TeclaFormulario(int tecla, int) {
    if (tecla != Tecla::F12 || !esArticulos_) return false;
    ReportarFaltante();
    return true;
}

void Lib_FrmCons3::ReportarFaltante() {
    if (seleccion_ < 0) return;
    const size_t fila = static_cast<size_t>(seleccion_);
    // A column not found gives empty text.
    const std::string articulo = ValorColumna(fila, IndiceColumna("idarticulo"));
    const std::string descripcion = ValorColumna(fila, IndiceColumna("Descripcion"));
    InterfazUsuario& ui = g_.App().Ui();
    std::string pregunta = "Desea informar el articulo " + U::Recortar(articulo) + " " + U::Recortar(descripcion) +
                           "\r\n" + "como un faltante de stock?";
    // Nothing is written unless the operator answers Yes.
    if (ui.MsgBox(pregunta, Estilo::SiNo | Estilo::Pregunta, "Atención!") != Respuesta::Si) return;
    DB_Dll& db = g_.DB();
    // Every value goes in as a quoted literal, quotes doubled.
    std::string sentencia = "INSERT INTO V_MV_FALTANTES (FechaHora,IdArticulo,Descripcion,Usuario) values(" +
                            SQLValue(AhoraCorto(), "'") + "," +
                            SQLValue(U::FormatearValor(articulo, 25), "'") + "," +
                            SQLValue(U::Recortar(descripcion), "'") + "," + SQLValue(db.gUsuario, "'") + ")";
    // The number of rows written is not checked.
    int64_t afectadas = 0;
    db.EjecutaConsultaSQL(sentencia, afectadas);
}

// columna is 1-based, as IndiceColumna gives it; 0 or a value past the last column gives empty
// text.
std::string Lib_FrmCons3::ValorColumna(size_t fila, long columna) const {
    if (columna <= 0 || static_cast<size_t>(columna) > columnas_.size()) return {};
    return std::string(Celda(fila, static_cast<size_t>(columna - 1)));
}

// ---------------------------------------------------------------- buttons

void Lib_FrmCons3::cmdAceptar_Click() {
    Procedimiento(Politica::ReintentarIgnorar, DialogoG(g_.App(), "HScroll1_Change"))
        .Paso([&] {
            // A cancelled earlier lookup may have released the list, so it is made again before
            // values are added.
            if (!Valores) Valores.emplace();
            if (CheckBoxes) {
                // With ticks and no named column, the first column is returned.
                if (CampoDevuelto.empty() && !columnas_.empty()) CampoDevuelto = columnas_[0].Titulo;
                const long k = IndiceColumna(CampoDevuelto);
                std::string valor;
                for (size_t p = 0; p < orden_.size(); ++p) {
                    if (!marcas_[orden_[p]]) continue;
                    // Ticked rows are taken in shown order. If the column is not found, each
                    // pushes empty text.
                    if (k > 0) valor = ValorColumna(orden_[p], k);
                    Valores->push_back(valor);
                }
                return;
            }
            // With no selection, nothing is returned, but the form still hides.
            if (seleccion_ < 0) return;
            const size_t fila = static_cast<size_t>(seleccion_);
            std::string ultimo;
            if (CmpsDevueltos) {
                for (const auto& titulo : *CmpsDevueltos) {
                    const long k = IndiceColumna(titulo);
                    // A title not found repeats the previous found value. For example, titles "A",
                    // "X", "B" with X missing give a, a, b.
                    if (k > 0) ultimo = ValorColumna(fila, k);
                    Valores->push_back(ultimo);
                }
            }
            // ValorDevuelto is the named column's value when that column is found. Otherwise it is
            // the last value taken for CmpsDevueltos, or empty when there were none.
            const long k = U::Recortar(CampoDevuelto).empty() ? 0 : IndiceColumna(CampoDevuelto);
            ValorDevuelto = k > 0 ? ValorColumna(fila, k) : ultimo;
        })
        .Ejecutar();
    // Hidden after the steps even when one failed, so the engine's show returns.
    Oculto = true;
    if (Vista.Ocultar) Vista.Ocultar();
}

void Lib_FrmCons3::cmdCancelar_Click() {
    ValorDevuelto = std::string();
    // Released lists tell the engine the lookup was cancelled; Cantidades is left as it was.
    CmpsDevueltos.reset();
    Valores.reset();
    Oculto = true;
    if (Vista.Ocultar) Vista.Ocultar();
}

void Lib_FrmCons3::cmdNuevaBusqueda_Click() {
    Procedimiento(Politica::Silenciosa)
        .Paso([&] { sql = sqlInicial_; })
        .Paso([&] { Form_Load(); })
        .Paso([&] {
            if (Vista.EnfocarCaja) Vista.EnfocarCaja(0);
        })
        .Ejecutar();
}

// Inverts every row's tick, including rows not matching any search text.
void Lib_FrmCons3::cmdMarcar_Click() {
    for (auto& m : marcas_) m = !m;
    if (Vista.FilasCambiadas) Vista.FilasCambiadas();
}

void Lib_FrmCons3::cmdNuevo_Click() {
    EjecutarPaso(Politica::Silenciosa, {}, [&] {
        const std::string tabla = U::Recortar(tablaConsulta_);
        auto es = [&](const char* nombre) { return U::IgualesSinMayusculas(tabla, nombre); };
        // A table not listed below opens SHELL:EDTAB with the untrimmed table name. V_TA_RUBROS
        // and V_TA_UNIDAD do the same. Table names are compared trimmed and in any letter case.
        std::string programa = "SHELL:EDTAB";
        std::string parametro = tablaConsulta_;
        if (es("V_TA_RUBROS") || es("V_TA_UNIDAD")) {
            programa = "SHELL:EDTAB";
        } else if (es("VT_CLIENTES")) {
            programa = "SHELL:EDCLI";
            parametro = "1";
        } else if (es("VT_PROVEEDORES")) {
            programa = "SHELL:EDCLI";
            parametro = "0";
        } else if (es("V_TA_Tecnicos")) {
            programa = "SHELL:EDTEC";
            parametro.clear();
        } else if (es("V_TA_VENDEDORES")) {
            programa = "SHELL:EDVEN";
            parametro.clear();
        } else if (es("V_MA_ARTICULOS") || es("VT_MA_ARTICULOS")) {
            programa = "SHELL:EDART";
            parametro.clear();
        }
        int32_t resultado = 0;
        // The program's result is not checked.
        MenuExes(g_, programa, parametro, resultado);
    });
}

// ---------------------------------------------------------------- pickers

void Lib_FrmCons3::QuitarColumnas() {
    columnas_.clear();
    QuitarFilas();
    if (Vista.FilasCambiadas) Vista.FilasCambiadas();
}

// Rebuilds the cell store with the given number of columns for the present rows, counted from
// marcas_. Kept cells are read through Celda, so they arrive as text; the other cells are empty.
void Lib_FrmCons3::RehacerCeldas(size_t columnas, bool conservar) {
    ResultadoConsulta nuevas;
    nuevas.Columnas.resize(columnas);
    const size_t anteriores = filas_.Columnas.size();
    for (size_t f = 0; f < marcas_.size(); ++f)
        for (size_t c = 0; c < columnas; ++c)
            nuevas.AgregarTexto(conservar && c < anteriores ? Celda(f, c) : std::string_view());
    filas_ = std::move(nuevas);
}

void Lib_FrmCons3::AgregarColumna(const std::string& titulo, double ancho) {
    // Existing rows get an empty cell in the new column (rows added before any
    // column lose their text, as the list's own rows did).
    const size_t m = columnas_.size();
    // Only rows added after a column existed keep their text.
    if (m > 0 && !marcas_.empty()) RehacerCeldas(m + 1, true);
    else RehacerCeldas(m + 1, false);
    columnas_.push_back({titulo, ancho});
    if (Vista.FilasCambiadas) Vista.FilasCambiadas();
}

void Lib_FrmCons3::AgregarFila(const std::string& texto, bool marcada) {
    // A row always has at least one cell, even before any column exists.
    const size_t m = std::max<size_t>(columnas_.size(), 1);
    if (filas_.Columnas.size() != m) RehacerCeldas(m, true);
    filas_.AgregarTexto(texto);
    for (size_t c = 1; c < m; ++c) filas_.AgregarTexto({});
    // Added at the end of the shown order, with no colour; the list is not re-sorted.
    marcas_.push_back(marcada);
    colores_.push_back(-1);
    orden_.push_back(static_cast<uint32_t>(marcas_.size() - 1));
}

void Lib_FrmCons3::QuitarMarcas() {
    std::fill(marcas_.begin(), marcas_.end(), 0);
}

// ---------------------------------------------------------------- widths file

void Lib_FrmCons3::LeerAnchos() {
    // Without the file, the widths from Encolumnar stay.
    const std::string ruta = ArchivoAnchos();
    if (!ExisteArchivo(ruta)) return;
    // The table is renamed itself, so GrabarAnchos also saves under "VT_MA_ARTICULOS".
    if (U::IgualesSinMayusculas(tablaConsulta_, "Stk_ma_articulos")) tablaConsulta_ = "VT_MA_ARTICULOS";
    for (const auto& linea : ArchivoAnchos::Leer(ruta)) {
        // Every line for the table is applied in turn, so a later line overrides an earlier one.
        if (!U::IgualesSinMayusculas(linea.Tabla, tablaConsulta_)) continue;
        std::string_view anchos = linea.Anchos;
        double izquierda = 0;
        for (size_t i = 0; i < columnas_.size(); ++i) {
            size_t barra = anchos.find('|');
            if (barra == std::string_view::npos) return;  // fewer widths than columns: the reading ends
            double w = 0;
            try {
                // A width that is not a number ends the reading; the columns before it keep their
                // new widths. Box widths set here are reset 50 narrower by CalcularAncho, which
                // Form_Load runs next.
                w = static_cast<double>(U::TextoANumero(anchos.substr(0, barra)).Diezmilesimos()) / 10000.0;
            } catch (const ErrorEjecucion&) {
                return;
            }
            // For example, "1200|2400|" gives two columns of 1200 and 2400, with boxes at 0 and
            // 1200.
            columnas_[i].Ancho = w;
            if (i < Cajas.size()) {
                Cajas[i].Izquierda = izquierda;
                Cajas[i].Ancho = w;
            }
            izquierda += w;
            anchos.remove_prefix(barra + 1);
        }
    }
}

void Lib_FrmCons3::GrabarAnchos() {
    std::vector<LineaAnchos> lineas;
    const std::string ruta = ArchivoAnchos();
    // Every other table's line is kept: a file that cannot be read stops the save.
    for (auto& l : ArchivoAnchos::LeerParaGrabar(ruta))
        if (!U::IgualesSinMayusculas(l.Tabla, tablaConsulta_)) lineas.push_back(std::move(l));
    std::string anchos;
    // Each width is written with SeparadorDecimal and followed by "|", the same form LeerAnchos
    // reads.
    for (const auto& c : columnas_) anchos += ArchivoAnchos::TextoAncho(c.Ancho, SeparadorDecimal) + "|";
    lineas.push_back({tablaConsulta_, anchos});
    // The whole file is written again with this table's line last.
    ArchivoAnchos::Grabar(U::NormalizarRuta(g_.App().CarpetaPrograma()), lineas);
}

}  // namespace holdara
