#pragma once
// ADO's Recordset over a client-side copy of the rows: Open reads every row at
// once; moving and reading never touch the database again. Rows of a single
// table opened with a lock other than read-only can be added (AddNew), changed
// (assign a field) and saved (Update, located by the table's primary key, else
// by all the row's values) or dropped (CancelUpdate, Delete).
//
// Errors are ADO's: 3704 on a closed recordset, 3705 opening an open one, 3709
// with a closed connection, 3021 without a current row, 3219 closing a row being
// edited, 3251 editing a read-only recordset, 3265 for a missing field.
//
// EOF is a C macro, so the end mark is Eof() (and BOF(), for symmetry, also Bof()).

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "db/ado/Fields.h"
#include "db/ado/Motor.h"

namespace holdara {

class Connection;
class EstadoRecordset;

class Recordset {
public:
    Recordset();
    ~Recordset();
    Recordset(Recordset&&) noexcept;
    Recordset& operator=(Recordset&&) noexcept;

    // `source` is a statement in the caller's SQL (Transact-SQL is rewritten for
    // SQLite) or a table name. -1 for cursor or lock keeps the recordset's own
    // setting. With client-side cursors (adUseClient) the cursor becomes static,
    // as ADO makes it. A statement that returns no rows leaves it closed.
    void Open(const std::string& source, Connection& activeConnection, int cursorType = -1, int lockType = -1,
              int options = -1);
    // 3219 while a row is being edited (CancelUpdate or Update first).
    void Close();
    // ADO's NextRecordset: this recordset is closed (a pending edit dropped)
    // and the batch's next result set comes back open; closed when the batch
    // returned no further rows.
    Recordset NextRecordset();
    int State() const;

    int CursorType() const;
    void CursorType(int tipo);        // 3705 while open
    int LockType() const;
    void LockType(int tipo);          // 3705 while open
    int CursorLocation() const;
    void CursorLocation(int ubicacion);  // 3705 while open
    const std::string& Source() const;

    bool BOF() const;
    bool Bof() const { return BOF(); }
    bool Eof() const;
    // Rows held; -1 for a forward-only server-side cursor, as ADO gives.
    int64_t RecordCount() const;
    // 1-based position; -2 at BOF, -3 at EOF (adPosBOF, adPosEOF).
    int64_t AbsolutePosition() const;

    void MoveFirst();
    void MoveLast();
    void MoveNext();
    void MovePrevious();

    class Fields& Fields();
    Field& Fields(const std::string& nombre) { return Fields().Item(nombre); }
    Field& Fields(long indice) { return Fields().Item(indice); }

    // Up to `filas` rows from the current one (all when -1), each a vector of the
    // fields' values, leaving the cursor after the last row read. (VB's array is
    // field-major; rows are the natural shape here.)
    std::vector<std::vector<Valor>> GetRows(long filas = -1);
    // Every row at once, without copying (columns, then values row after row).
    const ResultadoConsulta& Filas() const;
    // Closes the recordset (3219 while a row is being edited) and hands its
    // rows over without copying them, for a reader that keeps them (a lookup).
    ResultadoConsulta SoltarFilas();

    void AddNew();
    void Update();
    void CancelUpdate();
    // Drops a pending edit and closes, whatever state it is in; never throws.
    // For clean-up after a procedure that may have stopped half-way.
    void Descartar() noexcept;
    void Delete();
    int EditMode() const;

private:
    friend class Connection;
    explicit Recordset(std::unique_ptr<EstadoRecordset> estado);
    void MoverA(int64_t posicion);

    std::unique_ptr<EstadoRecordset> p_;
};

}  // namespace holdara
