#pragma once
// The inside of a Recordset: the client-side copy of the rows, the cursor, the
// row being edited and what is needed to write it back (base table, key). Kept
// apart from Recordset so that Field and Fields can reach it; a Recordset owns
// exactly one, on the heap, so fields stay valid when the Recordset moves.

#include <memory>
#include <string>
#include <vector>

#include "db/ado/Fields.h"
#include "db/ado/Motor.h"
#include "db/ado/NucleoConexion.h"

namespace holdara {

class EstadoRecordset {
public:
    EstadoRecordset() : campos(this) {}
    EstadoRecordset(const EstadoRecordset&) = delete;
    EstadoRecordset& operator=(const EstadoRecordset&) = delete;

    // Settable before opening; kept after closing (as ADO keeps them).
    int cursorType = 0;       // adOpenForwardOnly
    int lockType = 1;         // adLockReadOnly
    int cursorLocation = -1;  // -1: the connection's

    std::shared_ptr<NucleoConexion> conexion;
    ResultadoConsulta datos;
    std::vector<Field> lista;  // one per column
    class Fields campos;
    bool abierto = false;
    std::string fuente;
    int64_t pos = -1;  // current row; -1 before the first (BOF), NumFilas() after the last (EOF)
    int editMode = 0;
    int64_t posAntesDeAgregar = -1;
    std::vector<Valor> buffer;  // the row being edited or added
    std::vector<bool> modificados;
    // The batch's later result sets, handed on by NextRecordset.
    std::vector<ResultadoConsulta> siguientes;

    // Opens on a result already read. Positions on the first row.
    void Abrir(std::shared_ptr<NucleoConexion> c, ResultadoConsulta r, std::string origen);
    void Cerrar();
    // Closes and hands the rows over without copying them.
    ResultadoConsulta SoltarFilas();
    void ExigirAbierto() const;

    int64_t Filas() const { return static_cast<int64_t>(datos.NumFilas()); }
    bool Bof() const { return Filas() == 0 || pos < 0; }
    bool Eof() const { return Filas() == 0 || pos >= Filas(); }
    bool SoloAdelante() const;

    Valor Leer(size_t col) const;
    Valor LeerOriginal(size_t col) const;
    void Escribir(size_t col, const Valor& v);

    void AddNew();
    void Update();
    void CancelUpdate();
    void Delete();
    // Saves a pending edit before the cursor moves, as ADO does.
    void AntesDeMover();

private:
    void PrepararBase();
    std::string Citar(const std::string& nombre) const;
    // WHERE clause that matches the current row exactly (bytes of texts, not the
    // collation): its key plus the original values of the columns being changed,
    // or every value it shows when the key is not all there.
    std::string Criterio(std::vector<Valor>& parametros, bool conModificados) const;
    // One exact comparison of column i with v.
    std::string Exacto(size_t i, const Valor& v, std::vector<Valor>& parametros) const;
    // The WHERE of an UPDATE/DELETE that reaches the current row and no other;
    // fails with "row cannot be located" when no such row can be named.
    std::string UbicarFila(std::vector<Valor>& parametros, bool conModificados, std::string& antes);
    [[noreturn]] void FilaNoLocalizada();
    void ComprobarLongitudes();

    bool baseLista_ = false;
    std::string tabla_;
    std::vector<std::string> columnasBase_;
    std::vector<bool> esBase_;    // the column is one of the table's (not an expression or another table's)
    bool cubreTabla_ = false;     // the rows show every column of the table
    bool esVista_ = false;        // the source names a view: no row address of its own
    std::vector<size_t> clave_;
};

}  // namespace holdara
