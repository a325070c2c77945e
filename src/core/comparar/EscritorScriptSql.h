#pragma once
// The Transact-SQL that would bring the target in step with the company, for
// the kinds of change the link carries: INSERT for the rows only the company
// has (I), UPDATE of the differing columns (U), DELETE of the rows only the
// target has (D). One batch in one transaction, written as the comparison goes
// (nothing held in memory); the program never runs it.
//
// Inserts and updates follow the tables' order (masters are listed before the
// tables that refer to them); the deletes come last, table by table in the
// reverse order, so that a row is deleted after the rows referring to it. They
// wait in a temporary file of their own per table.
//
// Values are literals digit for digit (ComparadorTablas::Literal). A line end
// inside a text is written as NCHAR(13)/NCHAR(10) so that no line of the
// script is a batch separator of the statement console.

#include <cstdint>
#include <iosfwd>
#include <memory>
#include <vector>
#include <string>

#include "comparar/ComparadorTablas.h"

namespace holdara {

class EscritorScriptSql : public EscritorScript {
public:
    // `tipos`: the three digits of GRP_Tipos (Insert, Update, Delete).
    EscritorScriptSql(std::ostream& salida, std::string tipos);
    ~EscritorScriptSql() override;

    void Empezar(const std::string& origen, const std::string& destino);
    void Terminar();

    void Tabla(const std::string& tabla, const ComparacionTabla& estado) override;
    void Insertar(const std::string& tabla, const std::vector<Columna>& columnas,
                  const std::vector<Valor>& valores) override;
    void Actualizar(const std::string& tabla, const std::vector<Columna>& columnas, const std::vector<Valor>& valores,
                    const std::vector<Columna>& clave, const std::vector<Valor>& valoresClave) override;
    void Borrar(const std::string& tabla, const std::vector<Columna>& columnas, const std::vector<Valor>& valores,
                int64_t conservar) override;

    int64_t Sentencias() const { return sentencias_; }
    // A value as the script writes it.
    static std::string Literal(const Valor& v, int tipoAdo);

private:
    bool Tipo(size_t i) const { return i < tipos_.size() && tipos_[i] != '0'; }
    std::string Condicion(const std::vector<Columna>& columnas, const std::vector<Valor>& valores) const;
    std::string Insercion(const std::string& tabla, const std::vector<Columna>& columnas,
                          const std::vector<Valor>& valores) const;

    struct Pendientes;
    std::ostream& salida_;
    std::vector<std::unique_ptr<Pendientes>> borrados_;
    std::string tipos_;
    int64_t sentencias_ = 0;
};

}  // namespace holdara
