/*
 * Keeps the connection's settings (string, timeouts, isolation level, default database, cursor
 * location) in its own fields, and keeps everything about the live session in a shared
 * NucleoConexion. Open interprets the string, builds the chosen engine, stores it in the core and
 * then applies the settings again. Close hands the connection a fresh core, so recordsets and
 * block readings that still hold the old one reach no database. Engine calls go through the core's
 * Llamar with the closed-object code. OpenSchema builds each catalogue rowset from the engine's
 * tables, columns, keys and indexes, filtered by the restrictions. A LecturaPorBloques stays valid
 * only while the core's lecturaAbierta still holds its number.
 */
#include "db/ado/Connection.h"

#include <algorithm>

#include "db/ado/Ado.h"
#include "db/ado/CadenaConexion.h"
#include "db/ado/EstadoRecordset.h"
#include "db/ado/NucleoConexion.h"
#include "db/sql/TextoSinCaso.h"

namespace holdara {

namespace {

// Uppercases ASCII letters only. Every other byte, including the bytes of UTF-8 letters, is left
// as it is, so names outside ASCII compare case-sensitively.
std::string Mayusculas(std::string_view s) {
    std::string r(s);
    for (auto& c : r)
        if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 32);
    return r;
}

// Strips plain spaces only; tabs and other whitespace remain.
std::string Trim(std::string_view s) {
    while (!s.empty() && s.front() == ' ') s.remove_prefix(1);
    while (!s.empty() && s.back() == ' ') s.remove_suffix(1);
    return std::string(s);
}

// A restriction as text; empty when absent (no restriction).
std::string Restriccion(const std::vector<Valor>& r, size_t i) {
    // An index past the end of the vector means the caller gave no such restriction, and the empty
    // result matches everything in Coincide.
    if (i >= r.size()) return {};
    return ValorATexto(r[i]);
}

// The restriction is trimmed and uppercased, but the value is only uppercased. For example, "
// clientes " matches "Clientes", and an empty restriction matches any value.
bool Coincide(const std::string& restriccion, const std::string& valor) {
    return restriccion.empty() || Mayusculas(Trim(restriccion)) == Mayusculas(valor);
}

// A rowset column with its name, ADO type and defined size, used in the schema layouts below.
ColumnaResultado Col(std::string nombre, int tipo, int64_t tamano) {
    ColumnaResultado c;
    c.Nombre = std::move(nombre);
    c.Tipo = tipo;
    c.TamanoDefinido = tamano;
    return c;
}

// Maps an absent value to Null and a present one to int64_t, for the optional numbers of the
// columns rowset.
template <class T>
Valor Opcional(const std::optional<T>& v) {
    if (!v) return Nulo{};
    return static_cast<int64_t>(*v);
}

}  // namespace

// Each connection starts with its own empty core, so State reports closed until Open stores an
// engine in it.
Connection::Connection(OpcionesConexion opciones)
    : opciones_(std::move(opciones)), nucleo_(std::make_shared<NucleoConexion>()) {}

// A destructor must not throw, so any failure of Close (and of the rollback it does) is swallowed
// here.
Connection::~Connection() {
    try {
        if (State() == adStateOpen) Close();
    } catch (...) {
    }
}

// Refused with 3705 while open; the new string is used only by the next Open.
void Connection::ConnectionString(const std::string& cadena) {
    if (State() == adStateOpen)
        throw ErrorEjecucion(CodigoError::ObjetoAbierto, "Operation is not allowed when the object is open.", "holdara");
    cadena_ = cadena;
}

// Stored for the next Open. The string's own Connect Timeout still wins over it there.
void Connection::ConnectionTimeout(int segundos) {
    if (State() == adStateOpen)
        throw ErrorEjecucion(CodigoError::ObjetoAbierto, "Operation is not allowed when the object is open.", "holdara");
    tiempoConexion_ = segundos;
}

// A negative value is stored as 0. When the connection is open the value reaches the engine at
// once; otherwise Open passes it on.
void Connection::CommandTimeout(int segundos) {
    tiempoComando_ = segundos < 0 ? 0 : segundos;
    if (nucleo_->Abierta()) nucleo_->motor->TiempoEsperaComando(tiempoComando_);
}

// While open, the engine is asked for the database it is in; while closed, the last name set is
// returned.
std::string Connection::DefaultDatabase() const {
    if (nucleo_->Abierta()) return nucleo_->motor->BaseDatosPredeterminada();
    return baseDatos_;
}

// The name is always stored first, so the next Open switches to it even when this call fails or
// the connection is closed.
void Connection::DefaultDatabase(const std::string& nombre) {
    baseDatos_ = nombre;
    if (!nucleo_->Abierta()) return;
    auto& n = *nucleo_;
    // Only another database makes the session another one: naming the one it
    // is in keeps what callers read of it (start-up names it more than once).
    const std::string antes = n.motor->BaseDatosPredeterminada();
    // True when the session is in another database than before (compared ignoring ASCII case), and
    // also when the connection closed during the call.
    auto otra = [&] { return !n.Abierta() || Mayusculas(n.motor->BaseDatosPredeterminada()) != Mayusculas(antes); };
    try {
        n.Llamar([&] { n.motor->BaseDatosPredeterminada(nombre); }, CodigoError::ObjetoCerrado);
    } catch (...) {
        // The core is told the database changed and its catalogue is forgotten before rethrowing,
        // but only if the failed call still moved the session.
        if (otra()) {
            n.OtraBase();
            n.OlvidarCatalogo();
        }
        throw;
    }
    // BaseCambiada runs only when the database really changed, so naming the current one again
    // leaves the core as it was.
    if (otra()) n.Llamar([&] { n.BaseCambiada(); }, CodigoError::ObjetoCerrado);
}

// Stored for the next Open, which sends it to the engine only when it is not 4096, and sent to the
// engine now when open.
void Connection::IsolationLevel(int nivel) {
    aislamiento_ = nivel;
    if (nucleo_->Abierta()) nucleo_->motor->NivelAislamiento(nivel);
}

std::string Connection::Provider() const {
    std::string p = CadenaConexion::Proveedor(cadena_);
    // A string with no provider is read by the ODBC rules, so it reports "MSDASQL".
    return p.empty() ? "MSDASQL" : p;
}

int Connection::State() const { return nucleo_->Abierta() ? adStateOpen : adStateClosed; }

// The error list lives in the core. Close copies it to the new core, so it survives closing.
class Errors& Connection::Errors() { return nucleo_->errores; }

Dialecto Connection::DialectoSql() const {
    // The simulated dialect applies only while open; when closed, the core's answer is returned.
    if (dialectoSimulado_ && nucleo_->Abierta()) return *dialectoSimulado_;
    return nucleo_->DialectoSql();
}

// A negative count is stored as 0. The count lives in the core, and Close carries it over.
void Connection::SimularPerdidaConexion(int llamadas) { nucleo_->fallosSimulados = llamadas < 0 ? 0 : llamadas; }

void Connection::Open(const std::string& connectionString, const std::string& userId, const std::string& password,
                      int) {
    if (State() == adStateOpen)
        throw ErrorEjecucion(CodigoError::ObjetoAbierto, "Operation is not allowed when the object is open.", "holdara");
    // An empty argument keeps the string set earlier.
    if (!connectionString.empty()) cadena_ = connectionString;
    auto& n = *nucleo_;
    // Errors and the transaction level are reset before any step can fail, so a failed Open leaves
    // only its own errors behind.
    n.errores.Clear();
    n.nivelTransaccion = 0;
    try {
        // Each simulated loss uses up one count and fails before the string is read. The handler
        // below puts its one error into Errors.
        if (n.fallosSimulados > 0) {
            --n.fallosSimulados;
            throw ErrorMotor(CodigoError::FalloNoEspecificado, "Communication link failure (simulated)", "holdara",
                             "08S01", 0);
        }
        DescripcionConexion d = CadenaConexion::Interpretar(cadena_, userId, password, opciones_);
        // The string's own "Connect Timeout" wins over the property, as in ADO.
        bool tiempoEnCadena = false;
        // Scans the string's keys for a timeout of its own. For example, with "Connect Timeout=5"
        // the 5 from Interpretar stays; without it, the property (15 by default) is used.
        for (const auto& [clave, valor] : CadenaConexion::Leer(cadena_)) {
            std::string k = Mayusculas(clave);
            if (k == "CONNECT TIMEOUT" || k == "CONNECTION TIMEOUT") tiempoEnCadena = true;
        }
        if (!tiempoEnCadena) d.TiempoEsperaConexion = tiempoConexion_;
        d.TiempoEsperaComando = tiempoComando_;
        // Interpretar chose the engine: SQLite or Postgres by their own kinds, and ODBC for
        // everything else.
        std::unique_ptr<Motor> motor = d.Tipo == DescripcionConexion::TipoMotor::Sqlite     ? CrearMotorSqlite()
                                       : d.Tipo == DescripcionConexion::TipoMotor::Postgres ? CrearMotorPostgres()
                                                                                            : CrearMotorOdbc();
        // Abrir runs before the engine is stored in the core, so a failed Abrir leaves the core
        // without one and nothing needs closing.
        motor->Abrir(d);
        n.motor = std::move(motor);
        n.NuevaSesion();
        // Only a level other than the default 4096 is sent to the engine.
        if (aislamiento_ != adXactReadCommitted) n.motor->NivelAislamiento(aislamiento_);
        // The stored database is applied only when it differs from the one the engine opened in,
        // comparing ignoring ASCII case.
        if (!baseDatos_.empty() && Mayusculas(baseDatos_) != Mayusculas(n.motor->BaseDatosPredeterminada()))
            n.motor->BaseDatosPredeterminada(baseDatos_);
    } catch (const ErrorMotor& e) {
        // Only ErrorMotor failures fill Errors here. If the engine was already stored (the
        // isolation or database step failed), it is closed before rethrowing.
        n.errores.Reemplazar(e.Errores);
        if (n.motor) n.motor->Cerrar();
        throw;
    }
}

void Connection::Close() {
    // A local reference keeps the old core alive while nucleo_ is replaced at the end.
    auto anterior = nucleo_;
    auto& n = *anterior;
    if (!n.Abierta())
        throw ErrorEjecucion(CodigoError::ObjetoCerrado, "Operation is not allowed when the object is closed.", "holdara");
    // Ends any block reading. Its LecturaPorBloques then fails with 3704 on Siguiente, because the
    // number no longer matches.
    n.lectura.reset();
    n.lecturaAbierta = 0;
    try {
        // A failed rollback is ignored so that the close still goes ahead.
        if (n.motor->EnTransaccion()) n.motor->DeshacerTransaccion();
    } catch (...) {
        // A connection that is gone has nothing left to undo.
    }
    n.nivelTransaccion = 0;
    n.motor->Cerrar();
    n.motor.reset();
    // Recordsets opened on it keep their rows but reach no database any more.
    nucleo_ = std::make_shared<NucleoConexion>();
    // The error list and any remaining simulated failures carry over, so a test's count still
    // applies to the next Open.
    nucleo_->errores = n.errores;
    nucleo_->fallosSimulados = n.fallosSimulados;
}

// On a closed connection the core fails with the closed-object code. recordsAffected is written
// only when the caller passes a pointer.
Recordset Connection::Execute(const std::string& commandText, int64_t* recordsAffected, int) {
    ResultadoEjecucion r = nucleo_->EjecutarTexto(commandText, CodigoError::ObjetoCerrado);
    if (recordsAffected) *recordsAffected = r.FilasAfectadas;
    return RecordsetDe(std::move(r), commandText);
}

std::unique_ptr<LecturaPorBloques> Connection::AbrirLectura(const std::string& commandText) {
    // Text that may change the schema drops the cached catalogue before it runs.
    if (textosql::PuedeCambiarEsquema(commandText)) nucleo_->OlvidarCatalogo();
    if (!nucleo_->AbrirLectura(commandText)) return nullptr;
    // The reading gets the number the core just gave its open reading. A later reading or Close
    // changes that number and so invalidates this one.
    return std::make_unique<LecturaPorBloques>(nucleo_, nucleo_->lecturaAbierta);
}

LecturaPorBloques::LecturaPorBloques(std::shared_ptr<NucleoConexion> nucleo, uint64_t numero)
    : nucleo_(std::move(nucleo)), numero_(numero) {}

LecturaPorBloques::~LecturaPorBloques() {
    try {
        // Clears the core's reading only if this is still the current one; destroying an older
        // reading leaves a newer one open.
        if (nucleo_->lecturaAbierta == numero_) {
            nucleo_->lectura.reset();
            nucleo_->lecturaAbierta = 0;
        }
    } catch (...) {
    }
}

bool LecturaPorBloques::Siguiente(size_t filas) {
    bool hay = false;
    nucleo_->Llamar(
        [&] {
            // The stale-reading check runs inside the call given to Llamar, so it takes the same
            // path as an engine failure.
            if (nucleo_->lecturaAbierta != numero_ || !nucleo_->lectura)
                throw ErrorMotor(CodigoError::ObjetoCerrado, "Operation is not allowed when the object is closed.",
                                 "holdara");
            hay = nucleo_->lectura->Leer(bloque_, filas);
        },
        CodigoError::ObjetoCerrado);
    return hay;
}

Recordset Connection::ResultadosDelError(const ErrorMotor& error, const std::string& commandText) {
    ResultadoEjecucion r;
    // With no result sets in the error, the empty result gives a closed recordset.
    if (error.Resultados) r = *error.Resultados;
    return RecordsetDe(std::move(r), commandText);
}

Recordset Connection::RecordsetDe(ResultadoEjecucion r, const std::string& commandText) {
    auto estado = std::make_unique<EstadoRecordset>();
    estado->cursorLocation = cursorLocation_;
    // A client cursor is static, any other is forward-only, and both are read-only. The recordset
    // is open only when the first result returned rows; MasFilas holds the batch's later result
    // sets for NextRecordset.
    estado->cursorType = cursorLocation_ == adUseClient ? adOpenStatic : adOpenForwardOnly;
    estado->lockType = adLockReadOnly;
    if (r.Filas) {
        estado->Abrir(nucleo_, std::move(*r.Filas), commandText);
        estado->siguientes = std::move(r.MasFilas);
    }
    return Recordset(std::move(estado));
}

Recordset Connection::EjecutarEnMotor(const std::string& sql) {
    // Sent through EjecutarPropio with no parameters. The cursor is static whatever the location,
    // and later result sets are not kept.
    ResultadoEjecucion r = nucleo_->EjecutarPropio(sql, {});
    auto estado = std::make_unique<EstadoRecordset>();
    estado->cursorLocation = cursorLocation_;
    estado->cursorType = adOpenStatic;
    estado->lockType = adLockReadOnly;
    if (r.Filas) estado->Abrir(nucleo_, std::move(*r.Filas), sql);
    return Recordset(std::move(estado));
}

void Connection::Cancel() {
    // Works on a copy of the core pointer. A closed core has no engine, so nothing is done.
    if (auto nucleo = nucleo_; nucleo && nucleo->motor) nucleo->motor->Interrumpir();
}

long Connection::BeginTrans() {
    // Returns the level as the core left it after Comenzar: 1 for the outermost transaction.
    nucleo_->Comenzar();
    return nucleo_->nivelTransaccion;
}

void Connection::CommitTrans() { nucleo_->Confirmar(); }

void Connection::RollbackTrans() { nucleo_->Deshacer(); }

// Reports 0 while closed, even if the core still holds a count.
long Connection::NivelTransaccion() const { return nucleo_->Abierta() ? nucleo_->nivelTransaccion : 0; }

uint64_t Connection::IdTransaccion() const { return nucleo_->IdTransaccion(); }

uint64_t Connection::IdSesion() const { return nucleo_->Abierta() ? nucleo_->idSesion : 0; }

void Connection::SustituirTransaccion() {
    nucleo_->Llamar([&] { nucleo_->SustituirTransaccion(); }, CodigoError::ObjetoCerrado, false);
}

Recordset Connection::OpenSchema(int schema, const std::vector<Valor>& restrictions) {
    auto& n = *nucleo_;
    // Only four schemas are served; any other number fails before the engine is reached.
    if (schema != adSchemaTables && schema != adSchemaColumns && schema != adSchemaPrimaryKeys &&
        schema != adSchemaIndexes)
        throw ErrorEjecucion(CodigoAdo::NoActualizable,
                             "Object or provider is not capable of performing requested operation.", "holdara");
    ResultadoConsulta r;
    std::string catalogo, esquema;
    bool aplicaCatalogo = false;
    n.Llamar(
        [&] {
            // SQL Server rows get the schema "dbo" and other engines get Null. Only SQLite ignores
            // the catalogue restriction.
            catalogo = n.motor->BaseDatosPredeterminada();
            esquema = n.motor->DialectoSql() == Dialecto::SqlServer ? "dbo" : "";
            aplicaCatalogo = n.motor->DialectoSql() != Dialecto::Sqlite;
        },
        CodigoError::ObjetoCerrado);
    std::string rCatalogo = Restriccion(restrictions, 0);
    // Position 2 is the table name for the tables, columns and primary keys rowsets; the indexes
    // rowset takes it from position 4 instead.
    std::string rTabla = Restriccion(restrictions, 2);
    // When the catalogue restriction names another database, the rowset keeps its columns but gets
    // no rows. For example, "Ventas" asked while in "Compras" on SQL Server gives no rows, while
    // SQLite still lists its tables.
    bool vacio = aplicaCatalogo && !Coincide(rCatalogo, catalogo);
    Valor vEsquema = esquema.empty() ? Valor(Nulo{}) : Valor(esquema);
    // The tables a rowset is about: the one its restriction names, else every
    // one of the catalogue (only base tables when `soloTablas`).
    auto tablasPedidas = [&](bool soloTablas) {
        std::vector<std::string> nombres;
        n.Llamar(
            [&] {
                if (!rTabla.empty()) {
                    nombres.push_back(Trim(rTabla));
                    return;
                }
                for (const auto& t : n.motor->Tablas())
                    if (!soloTablas || t.Tipo == "TABLE") nombres.push_back(t.Nombre);
            },
            CodigoError::ObjetoCerrado);
        return nombres;
    };

    // For example, a key over (A, B) gives two rows with ORDINAL 1 and 2, and the count starts
    // again for each table.
    if (schema == adSchemaPrimaryKeys) {
        // One table at a time, as the engines answer it: without a table
        // restriction every table of the catalogue is asked in turn.
        r.Columnas = {Col("TABLE_CATALOG", adVarWChar, 128), Col("TABLE_SCHEMA", adVarWChar, 128),
                      Col("TABLE_NAME", adVarWChar, 128),    Col("COLUMN_NAME", adVarWChar, 128),
                      Col("COLUMN_GUID", adGUID, 16),        Col("COLUMN_PROPID", adUnsignedInt, 4),
                      Col("ORDINAL", adUnsignedInt, 4),      Col("PK_NAME", adVarWChar, 128)};
        std::vector<std::string> nombres;
        if (!vacio) nombres = tablasPedidas(true);
        for (const auto& tabla : nombres) {
            std::vector<std::string> clave;
            n.Llamar([&] { clave = n.motor->ClavePrimaria(tabla); }, CodigoError::ObjetoCerrado);
            int64_t orden = 0;
            for (const auto& columna : clave) {
                r.Agregar(catalogo);
                r.Agregar(vEsquema);
                r.Agregar(tabla);
                r.Agregar(columna);
                r.AgregarNulo();
                r.AgregarNulo();
                r.AgregarEntero(++orden);
                r.AgregarNulo();
            }
        }
    } else if (schema == adSchemaIndexes) {
        const std::string rIndice = Restriccion(restrictions, 2);
        const std::string rTipo = Restriccion(restrictions, 3);
        rTabla = Restriccion(restrictions, 4);
        r.Columnas = {Col("TABLE_CATALOG", adVarWChar, 128),  Col("TABLE_SCHEMA", adVarWChar, 128),
                      Col("TABLE_NAME", adVarWChar, 128),     Col("INDEX_CATALOG", adVarWChar, 128),
                      Col("INDEX_SCHEMA", adVarWChar, 128),   Col("INDEX_NAME", adVarWChar, 128),
                      Col("PRIMARY_KEY", adBoolean, 2),       Col("UNIQUE", adBoolean, 2),
                      Col("CLUSTERED", adBoolean, 2),         Col("TYPE", adUnsignedSmallInt, 2),
                      Col("FILL_FACTOR", adInteger, 4),       Col("INITIAL_SIZE", adInteger, 4),
                      Col("NULLS", adInteger, 4),             Col("SORT_BOOKMARKS", adBoolean, 2),
                      Col("AUTO_UPDATE", adBoolean, 2),       Col("NULL_COLLATION", adInteger, 4),
                      Col("ORDINAL_POSITION", adUnsignedInt, 4), Col("COLUMN_NAME", adVarWChar, 128),
                      Col("COLUMN_GUID", adGUID, 16),         Col("COLUMN_PROPID", adUnsignedInt, 4),
                      Col("COLLATION", adSmallInt, 2),        Col("CARDINALITY", adBigInt, 8),
                      Col("PAGES", adInteger, 4),             Col("FILTER_CONDITION", adVarWChar, 255),
                      Col("INTEGRATED", adBoolean, 2)};
        std::vector<std::string> nombres;
        // Every index is a B-tree (DBPROPVAL_IT_BTREE).
        if (!vacio && Coincide(rTipo, "1")) nombres = tablasPedidas(true);
        struct Fila {
            std::string tabla;
            IndiceCatalogo indice;
        };
        std::vector<Fila> filas;
        for (const auto& tabla : nombres) {
            std::vector<IndiceCatalogo> indices;
            n.Llamar([&] { indices = n.motor->Indices(tabla); }, CodigoError::ObjetoCerrado);
            for (auto& i : indices)
                if (Coincide(rIndice, i.Nombre)) filas.push_back({tabla, std::move(i)});
        }
        // Non-unique indexes come first, then indexes by uppercased name. The sort is stable, so
        // indexes of the same name keep their tables' order.
        std::stable_sort(filas.begin(), filas.end(), [](const Fila& a, const Fila& b) {
            if (a.indice.Unico != b.indice.Unico) return !a.indice.Unico;
            return Mayusculas(a.indice.Nombre) < Mayusculas(b.indice.Nombre);
        });
        for (const auto& f : filas) {
            for (size_t k = 0; k < f.indice.Columnas.size(); ++k) {
                r.Agregar(catalogo);
                r.Agregar(vEsquema);
                r.Agregar(f.tabla);
                r.Agregar(catalogo);
                r.Agregar(vEsquema);
                r.Agregar(f.indice.Nombre);
                r.AgregarBooleano(f.indice.Primario);
                r.AgregarBooleano(f.indice.Unico);
                r.AgregarNulo();  // CLUSTERED: the engines keep no such order
                // TYPE is always 1; the six Nulls that follow fill FILL_FACTOR through
                // NULL_COLLATION.
                r.AgregarEntero(1);
                for (int x = 0; x < 6; ++x) r.AgregarNulo();
                r.AgregarEntero(static_cast<int64_t>(k + 1));
                r.Agregar(f.indice.Columnas[k]);
                // COLUMN_GUID and COLUMN_PROPID.
                r.AgregarNulo();
                r.AgregarNulo();
                r.AgregarEntero(f.indice.Descendente[k] ? 2 : 1);  // DB_COLLATION_DESC, DB_COLLATION_ASC
                // CARDINALITY, PAGES, FILTER_CONDITION and INTEGRATED, which makes 25 values to
                // match the 25 columns.
                for (int x = 0; x < 4; ++x) r.AgregarNulo();
            }
        }
    } else if (schema == adSchemaTables) {
        std::string rTipo = Restriccion(restrictions, 3);
        r.Columnas = {Col("TABLE_CATALOG", adVarWChar, 128), Col("TABLE_SCHEMA", adVarWChar, 128),
                      Col("TABLE_NAME", adVarWChar, 128),    Col("TABLE_TYPE", adVarWChar, 32),
                      Col("TABLE_GUID", adGUID, 16),         Col("DESCRIPTION", adVarWChar, 255),
                      Col("TABLE_PROPID", adUnsignedInt, 4), Col("DATE_CREATED", adDate, 8),
                      Col("DATE_MODIFIED", adDate, 8)};
        std::vector<TablaCatalogo> tablas;
        // Fetches all tables, then filters them by name and type here rather than through
        // tablasPedidas.
        if (!vacio) n.Llamar([&] { tablas = n.motor->Tablas(); }, CodigoError::ObjetoCerrado);
        for (const auto& t : tablas) {
            if (!Coincide(rTabla, t.Nombre) || !Coincide(rTipo, t.Tipo)) continue;
            r.Agregar(catalogo);
            r.Agregar(vEsquema);
            r.Agregar(t.Nombre);
            r.Agregar(t.Tipo);
            // TABLE_GUID, DESCRIPTION, TABLE_PROPID, DATE_CREATED and DATE_MODIFIED.
            for (int k = 0; k < 5; ++k) r.AgregarNulo();
        }
    } else {
        std::string rColumna = Restriccion(restrictions, 3);
        r.Columnas = {Col("TABLE_CATALOG", adVarWChar, 128),        Col("TABLE_SCHEMA", adVarWChar, 128),
                      Col("TABLE_NAME", adVarWChar, 128),           Col("COLUMN_NAME", adVarWChar, 128),
                      Col("COLUMN_GUID", adGUID, 16),               Col("COLUMN_PROPID", adUnsignedInt, 4),
                      Col("ORDINAL_POSITION", adUnsignedInt, 4),    Col("COLUMN_HASDEFAULT", adBoolean, 2),
                      Col("COLUMN_DEFAULT", adVarWChar, 255),       Col("COLUMN_FLAGS", adUnsignedInt, 4),
                      Col("IS_NULLABLE", adBoolean, 2),             Col("DATA_TYPE", adUnsignedSmallInt, 2),
                      Col("TYPE_GUID", adGUID, 16),                 Col("CHARACTER_MAXIMUM_LENGTH", adUnsignedInt, 4),
                      Col("CHARACTER_OCTET_LENGTH", adUnsignedInt, 4), Col("NUMERIC_PRECISION", adUnsignedSmallInt, 2),
                      Col("NUMERIC_SCALE", adSmallInt, 2),          Col("DATETIME_PRECISION", adUnsignedInt, 4),
                      Col("CHARACTER_SET_CATALOG", adVarWChar, 128), Col("CHARACTER_SET_SCHEMA", adVarWChar, 128),
                      Col("CHARACTER_SET_NAME", adVarWChar, 128),   Col("COLLATION_CATALOG", adVarWChar, 128),
                      Col("COLLATION_SCHEMA", adVarWChar, 128),     Col("COLLATION_NAME", adVarWChar, 128),
                      Col("DOMAIN_CATALOG", adVarWChar, 128),       Col("DOMAIN_SCHEMA", adVarWChar, 128),
                      Col("DOMAIN_NAME", adVarWChar, 128),          Col("DESCRIPTION", adVarWChar, 255)};
        std::vector<std::string> nombres;
        // false: columns of every kind the catalogue lists, not base tables only.
        if (!vacio) nombres = tablasPedidas(false);
        for (const auto& tabla : nombres) {
            std::vector<ColumnaCatalogo> columnas;
            n.Llamar([&] { columnas = n.motor->Columnas(tabla); }, CodigoError::ObjetoCerrado);
            for (const auto& c : columnas) {
                if (!Coincide(rColumna, c.Nombre)) continue;
                Valor octetos = Nulo{};
                // The octet length is twice the character length, except that a length above
                // 1073741823 is kept as it is, since doubling it would pass 2147483647. For
                // example, 50 gives 100.
                if (c.LongitudMaxima) octetos = *c.LongitudMaxima > 1073741823 ? *c.LongitudMaxima : *c.LongitudMaxima * 2;
                Valor def = c.ValorPredeterminado ? Valor(*c.ValorPredeterminado) : Valor(Nulo{});
                std::vector<Valor> v;
                v.emplace_back(catalogo);
                v.push_back(vEsquema);
                v.emplace_back(c.Tabla);
                v.emplace_back(c.Nombre);
                v.resize(v.size() + 2, Nulo{});  // COLUMN_GUID, COLUMN_PROPID
                v.emplace_back(static_cast<int64_t>(c.Posicion));
                v.emplace_back(c.ValorPredeterminado.has_value());
                v.push_back(def);
                v.emplace_back(Nulo{});  // COLUMN_FLAGS
                v.emplace_back(c.AdmiteNulos);
                v.emplace_back(static_cast<int64_t>(c.Tipo));
                v.emplace_back(Nulo{});  // TYPE_GUID
                v.push_back(Opcional(c.LongitudMaxima));
                v.push_back(octetos);
                v.push_back(Opcional(c.Precision));
                v.push_back(Opcional(c.Escala));
                // Brings the row to the 28 values of the 28 columns above.
                v.resize(v.size() + 11, Nulo{});  // DATETIME_PRECISION .. DESCRIPTION
                r.AgregarFila(v);
            }
        }
    }
    // The rowset is opened even with no rows, as a static, read-only recordset with no command
    // text.
    auto estado = std::make_unique<EstadoRecordset>();
    estado->cursorLocation = cursorLocation_;
    estado->cursorType = adOpenStatic;
    estado->lockType = adLockReadOnly;
    estado->Abrir(nucleo_, std::move(r), {});
    return Recordset(std::move(estado));
}

}  // namespace holdara
