/*
 * Holds a recordset's rows, cursor position and edit buffer, and writes edits back with SQL it
 * builds itself. Leer returns the buffer while an edit is pending. Escribir and AddNew start an
 * edit, Update or a move sends it, and CancelUpdate drops it. The first edit runs PrepararBase
 * once to find the single base table, map columns to base columns and choose a key. UbicarFila
 * then builds a WHERE clause from the key or from every comparable value, counting matches when no
 * key is usable. After a statement succeeds, the local rows are changed to match, and failures are
 * also copied into the connection's Errors list.
 */
#include "db/ado/EstadoRecordset.h"

#include "db/ado/Ado.h"
#include "db/ado/ConversionValor.h"

namespace holdara {

namespace {

constexpr const char* kFuente = "holdara";

// Upper-cases ASCII only and leaves UTF-8 bytes unchanged. It serves to compare keywords and
// identifiers without regard to case.
std::string Mayusculas(std::string_view s) {
    std::string r(s);
    for (auto& c : r)
        if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 32);
    return r;
}

[[noreturn]] void NoActualizable(const char* por) {
    throw ErrorMotor(CodigoAdo::NoActualizable,
                     std::string("Current Recordset does not support updating. ") + por, kFuente);
}

[[noreturn]] void SinFila() {
    throw ErrorEjecucion(CodigoAdo::SinFilaActual,
                         "Either BOF or EOF is True, or the current record has been deleted. Requested operation "
                         "requires a current record.",
                         kFuente);
}

// Words of a SELECT source, enough to find "FROM <one table>".
std::vector<std::string> Palabras(std::string_view s) {
    std::vector<std::string> r;
    size_t i = 0;
    while (i < s.size()) {
        char c = s[i];
        if (c == ' ' || c == '\t' || c == '\r' || c == '\n') { ++i; continue; }
        // A quoted literal becomes a single "'" token. A doubled quote inside stays part of it,
        // and an unclosed literal runs to the end of the text.
        if (c == '\'') {
            size_t j = i + 1;
            while (j < s.size() && !(s[j] == '\'' && (j + 1 >= s.size() || s[j + 1] != '\''))) j += s[j] == '\'' ? 2 : 1;
            r.emplace_back("'");
            i = j + 1;
            continue;
        }
        // A [name] or "name" stays one token with its delimiters, and an unclosed one runs to the
        // end of the text.
        if (c == '[' || c == '"') {
            char cierre = c == '[' ? ']' : '"';
            size_t j = s.find(cierre, i + 1);
            if (j == std::string_view::npos) j = s.size();
            r.emplace_back(s.substr(i, j + 1 - i));
            i = j + 1;
            continue;
        }
        // Bytes of 0x80 and above count as name characters, so UTF-8 identifiers stay whole.
        auto esNombre = [](char x) {
            return (x >= 'A' && x <= 'Z') || (x >= 'a' && x <= 'z') || (x >= '0' && x <= '9') || x == '_' || x == '#' ||
                   x == '@' || x == '$' || static_cast<unsigned char>(x) >= 0x80;
        };
        if (esNombre(c)) {
            size_t j = i;
            while (j < s.size() && esNombre(s[j])) ++j;
            r.emplace_back(s.substr(i, j - i));
            i = j;
            continue;
        }
        // Any other character, such as '(', ')', ',', '.' or ';', becomes a one-character token.
        r.emplace_back(1, c);
        ++i;
    }
    return r;
}

std::string SinDelimitadores(const std::string& p) {
    if (p.size() >= 2 && ((p.front() == '[' && p.back() == ']') || (p.front() == '"' && p.back() == '"')))
        return p.substr(1, p.size() - 2);
    return p;
}

// The single table of "SELECT ... FROM t [alias] [WITH (...)] [WHERE ...]", or "".
std::string TablaDeSelect(std::string_view fuente) {
    // Only a FROM at parenthesis depth 0 counts. 'SELECT (SELECT 1 FROM a) x FROM b' gives b.
    auto w = Palabras(fuente);
    int prof = 0;
    size_t desde = w.size();
    for (size_t i = 0; i < w.size(); ++i) {
        if (w[i] == "(") ++prof;
        else if (w[i] == ")") --prof;
        else if (prof == 0 && Mayusculas(w[i]) == "FROM") { desde = i + 1; break; }
    }
    if (desde >= w.size()) return {};
    // owner.table or table
    std::string tabla = SinDelimitadores(w[desde]);
    size_t i = desde + 1;
    // Each '.' moves on to the next part, so dbo.t and db.dbo.t both give t.
    while (i + 1 < w.size() && w[i] == ".") {
        tabla = SinDelimitadores(w[i + 1]);
        i += 2;
    }
    // A derived table or a literal after FROM is not a base table.
    if (tabla.empty() || tabla == "(" || tabla == "'") return {};
    static const char* fin[] = {"WHERE", "ORDER", "GROUP", "HAVING", "WITH", "(", "LIMIT", ";", "OPTION", "FOR"};
    auto esFin = [&](const std::string& p) {
        std::string m = Mayusculas(p);
        for (auto f : fin)
            if (m == f) return true;
        return false;
    };
    // At most one alias may follow the table. 'FROM t x WHERE ...' gives t, while 'FROM t, u' or a
    // join gives '', because the comma or join word does not end the clause.
    if (i >= w.size() || esFin(w[i])) return tabla;
    // An alias, with or without AS.
    if (Mayusculas(w[i]) == "AS") ++i;
    if (i < w.size() && w[i] != "," && !esFin(w[i])) {
        std::string m = Mayusculas(w[i]);
        if (m == "JOIN" || m == "INNER" || m == "LEFT" || m == "RIGHT" || m == "FULL" || m == "CROSS" || m == "UNION")
            return {};
        ++i;
    }
    if (i >= w.size() || esFin(w[i])) return tabla;
    return {};
}

bool EsTexto(int tipo) {
    return tipo == adChar || tipo == adWChar || tipo == adVarChar || tipo == adVarWChar || tipo == adLongVarChar ||
           tipo == adLongVarWChar;
}

bool EsFecha(int tipo) {
    return tipo == adDate || tipo == adDBDate || tipo == adDBTime || tipo == adDBTimeStamp;
}

// Long types are left out of row comparisons on engines that cannot compare them.
bool EsLargo(int tipo) {
    return tipo == adLongVarChar || tipo == adLongVarWChar || tipo == adLongVarBinary;
}

}  // namespace

// Resets everything tied to earlier rows, including the cached base table, so the next edit runs
// PrepararBase again. Each field entry receives this and its column index, and pos 0 is the first
// row.
void EstadoRecordset::Abrir(std::shared_ptr<NucleoConexion> c, ResultadoConsulta r, std::string origen) {
    conexion = std::move(c);
    datos = std::move(r);
    fuente = std::move(origen);
    lista.clear();
    lista.reserve(datos.Columnas.size());
    for (size_t i = 0; i < datos.Columnas.size(); ++i) lista.emplace_back(this, i);
    abierto = true;
    pos = 0;
    editMode = adEditNone;
    buffer.clear();
    modificados.clear();
    baseLista_ = false;
    tabla_.clear();
    columnasBase_.clear();
    clave_.clear();
}

// Refused while an edit is pending, which leaves the rows and buffer intact. pos -1 means there is
// no current row.
void EstadoRecordset::Cerrar() {
    ExigirAbierto();
    if (editMode != adEditNone)
        throw ErrorEjecucion(CodigoError::OperacionNoPermitida, "Operation is not allowed in this context.", kFuente);
    abierto = false;
    datos = ResultadoConsulta{};
    siguientes.clear();
    lista.clear();
    conexion.reset();
    pos = -1;
}

ResultadoConsulta EstadoRecordset::SoltarFilas() {
    ExigirAbierto();
    if (editMode != adEditNone) Cerrar();  // refuses (3219) with the rows still in place
    // The rows are moved out before Cerrar, which would otherwise discard them.
    ResultadoConsulta filas = std::move(datos);
    Cerrar();
    return filas;
}

void EstadoRecordset::ExigirAbierto() const {
    if (!abierto)
        throw ErrorEjecucion(CodigoError::ObjetoCerrado, "Operation is not allowed when the object is closed.", kFuente);
}

// Only a forward-only cursor that is not on the client counts. A client cursor can move both ways
// whatever its type.
bool EstadoRecordset::SoloAdelante() const {
    int ubicacion = cursorLocation;
    return cursorType == adOpenForwardOnly && ubicacion != adUseClient;
}

// While editing, the buffer is returned even without a current row, so a row being added can be
// read back. col must be below the column count.
Valor EstadoRecordset::Leer(size_t col) const {
    ExigirAbierto();
    if (editMode != adEditNone) return buffer[col];
    if (Bof() || Eof()) SinFila();
    return datos.En(static_cast<size_t>(pos), col);
}

// Returns the row as read from the database, ignoring pending changes, or Nulo for a row being
// added.
Valor EstadoRecordset::LeerOriginal(size_t col) const {
    ExigirAbierto();
    if (editMode == adEditAdd) return Nulo{};
    if (Bof() || Eof()) SinFila();
    return datos.En(static_cast<size_t>(pos), col);
}

// The first write copies the current row into buffer and starts adEditInProgress, and later writes
// change only buffer. PrepararBase runs first, so a read-only or non-updatable source fails before
// anything changes.
void EstadoRecordset::Escribir(size_t col, const Valor& v) {
    ExigirAbierto();
    PrepararBase();
    if (editMode == adEditNone) {
        if (Bof() || Eof()) SinFila();
        buffer = datos.Fila(static_cast<size_t>(pos));
        modificados.assign(datos.Columnas.size(), false);
        editMode = adEditInProgress;
    }
    const ColumnaResultado& c = datos.Columnas[col];
    // Converts to the column's ADO type now, so a bad value throws at assignment rather than at
    // Update.
    buffer[col] = ConversionValor::ATipo(v, c.Tipo, c.Nombre);
    modificados[col] = true;
}

// AntesDeMover saves any pending edit first, and posAntesDeAgregar lets CancelUpdate return. The
// new row starts all Nulo with no column marked, so untouched columns stay out of the INSERT.
void EstadoRecordset::AddNew() {
    ExigirAbierto();
    PrepararBase();
    AntesDeMover();
    posAntesDeAgregar = pos;
    buffer.assign(datos.Columnas.size(), Nulo{});
    modificados.assign(datos.Columnas.size(), false);
    editMode = adEditAdd;
}

// Drops pending changes without touching the database. A cancelled AddNew also restores the
// earlier position.
void EstadoRecordset::CancelUpdate() {
    ExigirAbierto();
    if (editMode == adEditAdd) pos = posAntesDeAgregar;
    editMode = adEditNone;
    buffer.clear();
    modificados.clear();
}

// Pending changes are saved, not dropped, when the cursor moves. A failing Update throws and stops
// the move.
void EstadoRecordset::AntesDeMover() {
    if (editMode != adEditNone) Update();
}

void EstadoRecordset::PrepararBase() {
    if (lockType == adLockReadOnly) NoActualizable("The recordset is read-only.");
    if (baseLista_) return;
    // The engine names each column's table when it can; otherwise the source must
    // be a plain SELECT from one table.
    std::string tabla;
    // When every column names the same table, ignoring case, that table is used. A column with no
    // table, or from another table, falls back to parsing the source text.
    bool todas = !datos.Columnas.empty();
    for (const auto& c : datos.Columnas) {
        if (c.Tabla.empty() || (!tabla.empty() && Mayusculas(c.Tabla) != Mayusculas(tabla))) {
            todas = false;
            break;
        }
        tabla = c.Tabla;
    }
    if (!todas) tabla = TablaDeSelect(fuente);
    if (tabla.empty()) NoActualizable("Insufficient base table information for updating or refreshing.");
    // The catalog read needs an open connection, so a closed one is refused here.
    if (!conexion || !conexion->Abierta())
        throw ErrorEjecucion(CodigoError::ConexionInvalida,
                             "The connection cannot be used to perform this operation. It is either closed or invalid "
                             "in this context.",
                             kFuente);
    // Read once per session for each table (see NucleoConexion::Catalogo).
    std::vector<std::string> clave;
    std::vector<ColumnaCatalogo> catalogo;
    conexion->Llamar(
        [&] {
            const NucleoConexion::CatalogoTabla& t = conexion->Catalogo(tabla);
            clave = t.Clave;
            catalogo = t.Columnas;
            esVista_ = t.EsVista;
        },
        CodigoError::ConexionInvalida);
    tabla_ = tabla;
    columnasBase_.clear();
    esBase_.clear();
    auto enCatalogo = [&](const std::string& nombre) {
        for (const auto& c : catalogo)
            if (Mayusculas(c.Nombre) == Mayusculas(nombre)) return true;
        return false;
    };
    for (const auto& c : datos.Columnas) {
        // Uses the column's name in the table when the engine gives one, and its shown name
        // otherwise.
        columnasBase_.push_back(c.ColumnaBase.empty() ? c.Nombre : c.ColumnaBase);
        bool deOtra = !c.Tabla.empty() && Mayusculas(c.Tabla) != Mayusculas(tabla);
        // Only columns from this table that exist in its catalog are written or compared.
        esBase_.push_back(!deOtra && enCatalogo(columnasBase_.back()));
    }
    // True only when every catalog column appears among the base columns. An empty catalog makes
    // it false.
    cubreTabla_ = !catalogo.empty();
    for (const auto& c : catalogo) {
        bool vista = false;
        for (size_t i = 0; i < columnasBase_.size(); ++i)
            if (esBase_[i] && Mayusculas(columnasBase_[i]) == Mayusculas(c.Nombre)) vista = true;
        if (!vista) cubreTabla_ = false;
    }
    clave_.clear();
    // Maps each key column to its result index. If any key column is absent, clave_ ends empty.
    for (const auto& k : clave) {
        bool hallada = false;
        for (size_t i = 0; i < columnasBase_.size(); ++i)
            if (esBase_[i] && Mayusculas(columnasBase_[i]) == Mayusculas(k)) {
                clave_.push_back(i);
                hallada = true;
                break;
            }
        if (!hallada) {
            clave_.clear();  // the key is not all here: locate rows by their values
            break;
        }
    }
    // Set last, so a throw above leaves the preparation to run again on the next edit.
    baseLista_ = true;
}

// SQL Server gets brackets with ']' doubled, so a]b becomes [a]]b]. The other dialects get double
// quotes with '"' doubled.
std::string EstadoRecordset::Citar(const std::string& nombre) const {
    if (conexion && conexion->DialectoSql() == Dialecto::SqlServer) {
        std::string r = "[";
        for (char c : nombre) {
            if (c == ']') r += ']';
            r += c;
        }
        return r + "]";
    }
    std::string r = "\"";
    for (char c : nombre) {
        if (c == '"') r += '"';
        r += c;
    }
    return r + "\"";
}

// Pushes one value to parametros for each '?' in the returned text, in order. A null matches with
// IS NULL and needs no parameter.
std::string EstadoRecordset::Exacto(size_t i, const Valor& v, std::vector<Valor>& parametros) const {
    const std::string col = Citar(columnasBase_[i]);
    if (EsNulo(v) || EsVacio(v)) return col + " IS NULL";
    parametros.push_back(v);
    if (!std::holds_alternative<std::string>(v)) return col + "=?";
    // Texts compare by their bytes: the column's collation ignores case and
    // trailing blanks, and would take 'a' for 'A ' or 'Pérez' for 'PÉREZ'.
    switch (conexion->DialectoSql()) {
        case Dialecto::Sqlite: return col + "=? COLLATE BINARY";
        case Dialecto::Postgres:
            if (EsTexto(datos.Columnas[i].Tipo)) return "(" + col + " COLLATE \"C\")=?";
            return col + "=?";
        case Dialecto::SqlServer:
            if (!EsTexto(datos.Columnas[i].Tipo)) return col + "=?";
            // A binary collation still pads with blanks; a mark after both sides keeps them.
            parametros.push_back(v);
            return "(" + col + "+'|')=(?+'|') COLLATE Latin1_General_BIN2 AND " + col +
                   "=? COLLATE Latin1_General_BIN2";
        default: return col + "=?";  // Oracle compares texts by their bytes already
    }
}

// The key is used only when none of its columns is null in the current row; otherwise every
// comparable base column is compared. puesta stops a column from being added twice, for example a
// key column that was also modified.
std::string EstadoRecordset::Criterio(std::vector<Valor>& parametros, bool conModificados) const {
    const size_t fila = static_cast<size_t>(pos);
    bool porClave = !clave_.empty();
    for (size_t k : clave_)
        if (EsNulo(datos.En(fila, k))) porClave = false;
    // A server's long texts (text, ntext, image) cannot be compared; SQLite and
    // PostgreSQL compare them as any other.
    const bool largosComparables =
        conexion->DialectoSql() == Dialecto::Sqlite || conexion->DialectoSql() == Dialecto::Postgres;
    std::string w;
    std::vector<bool> puesta(columnasBase_.size(), false);
    auto agregar = [&](size_t i) {
        if (puesta[i] || !esBase_[i] || (EsLargo(datos.Columnas[i].Tipo) && !largosComparables)) return;
        puesta[i] = true;
        if (!w.empty()) w += " AND ";
        // Compares against the value as read, not the edited buffer, so the row is found as it
        // was.
        w += Exacto(i, datos.En(fila, i), parametros);
    };
    if (porClave) {
        for (size_t k : clave_) agregar(k);
        // As ADO's default update criteria: a column someone else changed since
        // it was read is not overwritten.
        // A date read keeps whole seconds only: its stored fraction would never
        // match, so a changed date column is located by the key alone.
        if (conModificados)
            for (size_t i = 0; i < modificados.size(); ++i)
                if (modificados[i] && !EsFecha(datos.Columnas[i].Tipo)) agregar(i);
        return w;
    }
    for (size_t i = 0; i < columnasBase_.size(); ++i) agregar(i);
    return w;
}

// The error is copied into the connection's Errors list before it is thrown.
void EstadoRecordset::FilaNoLocalizada() {
    ErrorMotor e(CodigoAdo::FilaNoLocalizada,
                 "Row cannot be located for updating. Some values may have been changed since it was last read.",
                 kFuente);
    conexion->errores.Reemplazar(e.Errores);
    throw e;
}

// Returns the WHERE text and appends its parameters. antes receives a row-limiting prefix when SQL
// Server must touch only one of several twin rows.
std::string EstadoRecordset::UbicarFila(std::vector<Valor>& parametros, bool conModificados, std::string& antes) {
    // Kept apart because the counting query below needs these parameters alone.
    std::vector<Valor> propios;
    std::string w = Criterio(propios, conModificados);
    if (w.empty()) FilaNoLocalizada();  // nothing of the table to tell the row by
    bool porClave = !clave_.empty();
    for (size_t k : clave_)
        if (EsNulo(datos.En(static_cast<size_t>(pos), k))) porClave = false;
    if (porClave) {
        parametros.insert(parametros.end(), propios.begin(), propios.end());
        return w;
    }
    // Without a key the values may match several rows: count them (two are enough).
    const Dialecto d = conexion->DialectoSql();
    // SQLite's rowid and PostgreSQL's ctid pin one row of a table. A view has neither, so views
    // never use them.
    const bool direccion = !esVista_ && (d == Dialecto::Sqlite || d == Dialecto::Postgres);
    std::string consulta;
    switch (d) {
        case Dialecto::Sqlite:
            consulta = std::string("SELECT ") + (direccion ? "rowid" : "1") + " FROM " + Citar(tabla_) + " WHERE " + w +
                       " LIMIT 2";
            break;
        case Dialecto::Postgres:
            consulta = std::string("SELECT ") + (direccion ? "ctid::text" : "1") + " FROM " + Citar(tabla_) +
                       " WHERE " + w + " LIMIT 2";
            break;
        case Dialecto::SqlServer: consulta = "SELECT TOP 2 1 FROM " + Citar(tabla_) + " WHERE " + w; break;
        default: consulta = "SELECT 1 FROM " + Citar(tabla_) + " WHERE (" + w + ") AND ROWNUM <= 2"; break;
    }
    ResultadoEjecucion r = conexion->EjecutarPropio(consulta, propios);
    // The query stops at two rows, so n is 0, 1 or 2, and 2 means several.
    size_t n = r.Filas ? r.Filas->NumFilas() : 0;
    // Two rows equal in everything the recordset shows are one row to it only
    // when it shows every column of the table: then either is the row read.
    bool todoComparado = cubreTabla_;
    // On the other engines long columns are left out of the comparison, so rows that match may
    // still differ in those columns.
    if (d != Dialecto::Sqlite && d != Dialecto::Postgres)
        for (size_t i = 0; i < esBase_.size(); ++i)
            if (esBase_[i] && EsLargo(datos.Columnas[i].Tipo)) todoComparado = false;
    // No match, or several when the recordset does not show every column, means the row cannot be
    // told apart.
    if (n == 0 || (n > 1 && !todoComparado)) FilaNoLocalizada();
    if (direccion) {
        // The row's own address, checked again with its values.
        Valor a = r.Filas->En(0, 0);
        std::string literal;
        if (auto e = std::get_if<int64_t>(&a)) literal = std::to_string(*e);
        else if (auto t = std::get_if<std::string>(&a)) {
            // A ctid is put into the SQL as a literal only when it holds just digits, parentheses
            // and commas, as '(0,1)' does.
            for (char c : *t)
                if (!((c >= '0' && c <= '9') || c == '(' || c == ')' || c == ',')) FilaNoLocalizada();
            literal = "'" + *t + "'";
        } else {
            FilaNoLocalizada();
        }
        parametros.insert(parametros.end(), propios.begin(), propios.end());
        return std::string(d == Dialecto::Sqlite ? "rowid=" : "ctid=") + literal + " AND " + w;
    }
    parametros.insert(parametros.end(), propios.begin(), propios.end());
    // Twin rows without an address are limited with TOP (1) on SQL Server and ROWNUM = 1 on
    // Oracle.
    if (n > 1) {
        if (d == Dialecto::SqlServer) antes = "TOP (1) ";
        else if (d == Dialecto::Oracle) return "(" + w + ") AND ROWNUM = 1";
        else FilaNoLocalizada();  // a view: no way to change one of its twin rows alone
    }
    return w;
}

void EstadoRecordset::ComprobarLongitudes() {
    // A column that keeps doubles would store a rounded number: refused, as a
    // statement writing it is.
    for (size_t i = 0; i < buffer.size(); ++i) {
        // Only changed values are checked. DobleDeMoneda throws when the money would be rounded.
        if (!modificados[i] || !datos.Columnas[i].GuardaDobles) continue;
        if (auto m = std::get_if<Moneda>(&buffer[i])) ConversionValor::DobleDeMoneda(*m);
        else if (auto s = std::get_if<std::string>(&buffer[i]); s && ConversionValor::EsTextoDecimal(*s) &&
                                                                 !ConversionValor::DobleExacto(*s))
            ConversionValor::MasCifrasQueUnDoble(*s);
    }
    // SQLite keeps any length; SQL Server refuses more characters than declared
    // (trailing blanks aside, which it drops).
    for (size_t i = 0; i < buffer.size(); ++i) {
        if (!modificados[i]) continue;
        const ColumnaResultado& c = datos.Columnas[i];
        auto s = std::get_if<std::string>(&buffer[i]);
        // Only char and varchar types with a positive declared size are checked, and lengths count
        // characters, not bytes.
        if (!s || !ConversionValor::EsTextoConLongitud(c.Tipo) || c.TamanoDefinido <= 0) continue;
        auto limite = static_cast<size_t>(c.TamanoDefinido);
        if (ConversionValor::Caracteres(*s) <= limite) continue;
        size_t sinBlancos = s->find_last_not_of(' ');
        std::string_view util(s->data(), sinBlancos == std::string::npos ? 0 : sinBlancos + 1);
        // When the value is too long even without its trailing blanks, the truncation error is
        // also placed in the connection's Errors list.
        if (ConversionValor::Caracteres(util) > limite) {
            ErrorMotor e(CodigoAdo::DatosTruncados, "String or binary data would be truncated.", kFuente, "22001",
                         CodigoNativo::Truncado);
            conexion->errores.Reemplazar(e.Errores);
            throw e;
        }
        // Keep the value and as many of its trailing blanks as fit.
        size_t bytes = util.size(), cuenta = ConversionValor::Caracteres(util);
        while (cuenta < limite && bytes < s->size()) {
            ++bytes;
            ++cuenta;
        }
        s->resize(bytes);
    }
}

// Does nothing without a pending edit. The checks run before any SQL, so a refused value sends
// nothing.
void EstadoRecordset::Update() {
    ExigirAbierto();
    if (editMode == adEditNone) return;
    PrepararBase();
    ComprobarLongitudes();
    std::vector<Valor> parametros;
    std::string sql;
    if (editMode == adEditAdd) {
        std::string columnas, marcas;
        for (size_t i = 0; i < buffer.size(); ++i) {
            if (!modificados[i]) continue;
            if (!columnas.empty()) {
                columnas += ",";
                marcas += ",";
            }
            columnas += Citar(columnasBase_[i]);
            marcas += "?";
            parametros.push_back(buffer[i]);
        }
        // With no column set, the row is inserted with DEFAULT VALUES.
        sql = "INSERT INTO " + Citar(tabla_) +
              (columnas.empty() ? std::string(" DEFAULT VALUES") : " (" + columnas + ") VALUES (" + marcas + ")");
        conexion->EjecutarPropio(sql, parametros);
        // A key the database gave (identity, rowid alias) shows in the new row.
        if (clave_.size() == 1 && !modificados[clave_[0]]) {
            Valor id = conexion->motor->UltimaIdentidad();
            if (!EsVacio(id)) buffer[clave_[0]] = ConversionValor::ATipo(id, datos.Columnas[clave_[0]].Tipo);
        }
        // Columns still Vacio become Nulo. The row is appended locally and becomes the current
        // row.
        for (auto& v : buffer)
            if (EsVacio(v)) v = Nulo{};
        datos.AgregarFila(buffer);
        pos = Filas() - 1;
    } else {
        std::string asignaciones;
        for (size_t i = 0; i < buffer.size(); ++i) {
            if (!modificados[i]) continue;
            if (!asignaciones.empty()) asignaciones += ",";
            asignaciones += Citar(columnasBase_[i]) + "=?";
            parametros.push_back(buffer[i]);
        }
        // An edit that changed nothing sends no statement but still ends the edit below.
        if (!asignaciones.empty()) {
            std::vector<Valor> donde;
            std::string antes;
            // Changed columns are also compared with their read values, so a change made elsewhere
            // leaves the row not found.
            std::string w = UbicarFila(donde, true, antes);
            parametros.insert(parametros.end(), donde.begin(), donde.end());
            sql = "UPDATE " + antes + Citar(tabla_) + " SET " + asignaciones + " WHERE " + w;
            ResultadoEjecucion r = conexion->EjecutarPropio(sql, parametros);
            // Zero affected rows means the row changed or vanished since it was read, and the
            // local copy is left as it was.
            if (r.FilasAfectadas == 0) FilaNoLocalizada();
            datos.FijarFila(static_cast<size_t>(pos), buffer);
        }
    }
    editMode = adEditNone;
    buffer.clear();
    modificados.clear();
}

// Deleting a row being added only cancels it. Any other pending edit is dropped without being
// saved, and the row is located without modified columns, since nothing is written.
void EstadoRecordset::Delete() {
    ExigirAbierto();
    PrepararBase();
    if (editMode == adEditAdd) {
        CancelUpdate();
        return;
    }
    editMode = adEditNone;
    if (Bof() || Eof()) SinFila();
    std::vector<Valor> parametros;
    std::string antes;
    std::string w = UbicarFila(parametros, false, antes);
    std::string sql = "DELETE " + antes + "FROM " + Citar(tabla_) + " WHERE " + w;
    ResultadoEjecucion r = conexion->EjecutarPropio(sql, parametros);
    if (r.FilasAfectadas == 0) FilaNoLocalizada();
    // The client copy loses the row; the cursor is then on the row that followed it.
    datos.QuitarFila(static_cast<size_t>(pos));
}

}  // namespace holdara
