/*
 * Implements Recordset as a thin front over EstadoRecordset, which holds the rows, position, edit
 * state and the shared connection core. Open runs the text once through the core and hands every
 * row, plus any further result sets, to the state. After that, moves only change the position.
 * Each move first checks the open state, forward-only limits and current-row rules. AntesDeMover
 * then lets the state settle a pending edit, and MoverA sets the index. NextRecordset passes the
 * queued result sets to a new state and discards this one.
 */
#include "db/ado/Recordset.h"

#include "db/ado/Ado.h"
#include "db/ado/Connection.h"
#include "db/ado/EstadoRecordset.h"

namespace holdara {

namespace {

// These throw ErrorEjecucion: the cursor, not the engine, refuses the operation.
[[noreturn]] void SinFila() {
    throw ErrorEjecucion(CodigoAdo::SinFilaActual,
                         "Either BOF or EOF is True, or the current record has been deleted. Requested operation "
                         "requires a current record.",
                         "holdara");
}

[[noreturn]] void SinRetroceso() {
    throw ErrorEjecucion(CodigoAdo::SinRetroceso, "Rowset does not support fetching backward.", "holdara");
}

void ExigirCerrado(const EstadoRecordset& e) {
    // Guards the settings that may only change while closed, and Open itself.
    if (e.abierto)
        throw ErrorEjecucion(CodigoError::ObjetoAbierto, "Operation is not allowed when the object is open.", "holdara");
}

// A bare table name opens the whole table.
bool EsNombreDeTabla(const std::string& s) {
    // An empty string or any space, comma, parenthesis or quote makes it a statement.
    // "dbo.[Orders]" becomes SELECT * FROM dbo.[Orders], while "SELECT 1" fails on the space.
    // Bytes from 0x80 up pass, so UTF-8 names count as names.
    if (s.empty()) return false;
    for (char c : s) {
        bool valido = (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '_' ||
                      c == '.' || c == '[' || c == ']' || c == '@' || c == '#' || c == '$' ||
                      static_cast<unsigned char>(c) >= 0x80;
        if (!valido) return false;
    }
    return true;
}

}  // namespace

Recordset::Recordset() : p_(std::make_unique<EstadoRecordset>()) {}
Recordset::Recordset(std::unique_ptr<EstadoRecordset> estado) : p_(std::move(estado)) {}
Recordset::~Recordset() = default;
Recordset::Recordset(Recordset&&) noexcept = default;
Recordset& Recordset::operator=(Recordset&&) noexcept = default;

void Recordset::Open(const std::string& source, Connection& activeConnection, int cursorType, int lockType, int) {
    ExigirCerrado(*p_);
    // Settings are applied before the connection check, so they stay even when Open throws.
    if (cursorType != -1) p_->cursorType = cursorType;
    if (lockType != -1) p_->lockType = lockType;
    auto nucleo = activeConnection.nucleo_;
    if (!nucleo->Abierta())
        throw ErrorEjecucion(CodigoError::ConexionInvalida,
                             "The connection cannot be used to perform this operation. It is either closed or invalid "
                             "in this context.",
                             "holdara");
    // An unset location (-1) takes the connection's at open time; later changes on the connection
    // do not reach it.
    if (p_->cursorLocation == -1) p_->cursorLocation = activeConnection.CursorLocation();
    if (p_->cursorLocation == adUseClient) p_->cursorType = adOpenStatic;
    std::string texto = EsNombreDeTabla(source) ? "SELECT * FROM " + source : source;
    ResultadoEjecucion r = nucleo->EjecutarTexto(texto, CodigoError::ConexionInvalida);
    // A text without rows (an UPDATE, say) has still run; the recordset just stays closed.
    if (!r.Filas) return;
    p_->Abrir(nucleo, std::move(*r.Filas), texto);
    // Further result sets of the batch wait here for NextRecordset.
    p_->siguientes = std::move(r.MasFilas);
}

Recordset Recordset::NextRecordset() {
    auto siguiente = std::make_unique<EstadoRecordset>();
    // The next recordset gets this one's settings; with nothing queued it comes back closed but
    // keeps them.
    siguiente->cursorType = p_->cursorType;
    siguiente->lockType = p_->lockType;
    siguiente->cursorLocation = p_->cursorLocation;
    if (p_->abierto && !p_->siguientes.empty()) {
        // The remaining results are moved out before Descartar closes this state.
        std::vector<ResultadoConsulta> resto = std::move(p_->siguientes);
        ResultadoConsulta primero = std::move(resto.front());
        resto.erase(resto.begin());
        siguiente->Abrir(p_->conexion, std::move(primero), p_->fuente);
        siguiente->siguientes = std::move(resto);
    }
    Descartar();
    return Recordset(std::move(siguiente));
}

void Recordset::Close() { p_->Cerrar(); }

int Recordset::State() const { return p_->abierto ? adStateOpen : adStateClosed; }

int Recordset::CursorType() const { return p_->cursorType; }
void Recordset::CursorType(int tipo) {
    ExigirCerrado(*p_);
    p_->cursorType = tipo;
}
int Recordset::LockType() const { return p_->lockType; }
void Recordset::LockType(int tipo) {
    ExigirCerrado(*p_);
    p_->lockType = tipo;
}
// An unset location (-1) reports as adUseServer.
int Recordset::CursorLocation() const { return p_->cursorLocation == -1 ? adUseServer : p_->cursorLocation; }
void Recordset::CursorLocation(int ubicacion) {
    ExigirCerrado(*p_);
    p_->cursorLocation = ubicacion;
}
const std::string& Recordset::Source() const { return p_->fuente; }

bool Recordset::BOF() const {
    p_->ExigirAbierto();
    // While a row is being added it counts as current, so neither BOF nor EOF reads true.
    return p_->editMode != adEditAdd && p_->Bof();
}

bool Recordset::Eof() const {
    p_->ExigirAbierto();
    return p_->editMode != adEditAdd && p_->Eof();
}

int64_t Recordset::RecordCount() const {
    p_->ExigirAbierto();
    return p_->SoloAdelante() ? -1 : p_->Filas();
}

int64_t Recordset::AbsolutePosition() const {
    p_->ExigirAbierto();
    if (p_->Bof()) return -2;
    if (p_->Eof()) return -3;
    // pos is 0-based: pos 4 reports 5.
    return p_->pos + 1;
}

// No range check here; each caller checks before moving.
void Recordset::MoverA(int64_t posicion) {
    p_->AntesDeMover();
    p_->pos = posicion;
}

void Recordset::MoveFirst() {
    p_->ExigirAbierto();
    if (p_->Filas() == 0) SinFila();
    MoverA(0);
}

void Recordset::MoveLast() {
    p_->ExigirAbierto();
    if (p_->SoloAdelante()) SinRetroceso();
    if (p_->Filas() == 0) SinFila();
    MoverA(p_->Filas() - 1);
}

void Recordset::MoveNext() {
    p_->ExigirAbierto();
    // During AddNew a move is allowed even at EOF; the step is taken from the position held before
    // the add.
    if (p_->editMode == adEditAdd) {
        p_->AntesDeMover();
        MoverA(p_->pos + 1);
        return;
    }
    if (p_->Eof()) SinFila();
    MoverA(p_->pos + 1);
}

void Recordset::MovePrevious() {
    p_->ExigirAbierto();
    // Forward-only is refused before the AddNew case, so no edit changes that.
    if (p_->SoloAdelante()) SinRetroceso();
    if (p_->editMode == adEditAdd) {
        p_->AntesDeMover();
        MoverA(p_->pos - 1);
        return;
    }
    if (p_->Bof()) SinFila();
    MoverA(p_->pos - 1);
}

class Fields& Recordset::Fields() {
    p_->ExigirAbierto();
    return p_->campos;
}

std::vector<std::vector<Valor>> Recordset::GetRows(long filas) {
    p_->ExigirAbierto();
    // Settles a pending edit first, so the rows read include it.
    p_->AntesDeMover();
    if (p_->Bof() || p_->Eof()) SinFila();
    std::vector<std::vector<Valor>> r;
    // Example: 10 rows at pos 7, filas 5 gives hasta 10, returns rows 7–9 and leaves pos at 10
    // (EOF); filas 0 returns nothing and does not move.
    int64_t hasta = filas < 0 ? p_->Filas() : std::min<int64_t>(p_->Filas(), p_->pos + filas);
    r.reserve(static_cast<size_t>(hasta - p_->pos));
    for (; p_->pos < hasta; ++p_->pos) r.push_back(p_->datos.Fila(static_cast<size_t>(p_->pos)));
    return r;
}

const ResultadoConsulta& Recordset::Filas() const {
    p_->ExigirAbierto();
    return p_->datos;
}

ResultadoConsulta Recordset::SoltarFilas() { return p_->SoltarFilas(); }

void Recordset::AddNew() { p_->AddNew(); }
void Recordset::Update() { p_->Update(); }
void Recordset::CancelUpdate() { p_->CancelUpdate(); }
void Recordset::Delete() { p_->Delete(); }
int Recordset::EditMode() const {
    p_->ExigirAbierto();
    return p_->editMode;
}

void Recordset::Descartar() noexcept {
    try {
        if (State() == adStateClosed) return;
        // CancelUpdate comes first because Close refuses a recordset with an edit pending; every
        // error is swallowed.
        if (EditMode() != adEditNone) CancelUpdate();
        Close();
    } catch (...) {
    }
}

}  // namespace holdara
