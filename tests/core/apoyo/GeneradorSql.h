#pragma once
// Random Transact-SQL over a small fixed schema, for differential and
// metamorphic checks of the data layer (AleatorioSqlTest). Everything comes
// from one seed, so a seed printed with a disagreement replays it.
//
// Schema: T0 has no key; T1 and T2 are keyed by id. Texts carry case
// variants, accents, Ñ, trailing blanks, '' and NULL; numbers cover INT,
// BIGINT, MONEY, NUMERIC(9,2) and BIT; dates cross years, month ends and
// midnight.

#include <cstdint>
#include <random>
#include <string>
#include <vector>

namespace holdara::pruebas {

// A SELECT kept in parts, so that a reducer can drop one part at a time.
struct ConsultaAleatoria {
    bool Distinta = false;
    int Arriba = 0;                         // TOP n (0: none); only with an ORDER BY on the unique key
    std::vector<std::string> Columnas;      // select list, each with its alias
    std::string Desde;                      // FROM clause with its joins
    std::vector<std::string> Condiciones;   // WHERE conjuncts
    std::vector<std::string> Agrupar;       // GROUP BY
    std::string Tener;                      // HAVING
    std::string Orden;                      // ORDER BY
    std::string Union;                      // "UNION" or "UNION ALL" + the second SELECT, or empty
    bool Agregada = false;                  // aggregates in the select list

    std::string Texto() const;
    // The spelling of a text is unspecified where SQL Server folds equal
    // texts (DISTINCT, GROUP BY, UNION, MIN/MAX): compare under the collation.
    bool SoloBajoIntercalacion() const;
    // Rows come in a fixed order (TOP with ORDER BY on the key).
    bool Ordenada() const { return Arriba > 0; }
};

// A batch of INSERT, UPDATE and DELETE statements on one table, one of which
// may be meant to fail (a key that is already there).
struct EscrituraAleatoria {
    std::string Tabla;
    std::vector<std::string> Sentencias;
    bool ConFallo = false;

    std::string Texto() const;
};

class GeneradorSql {
public:
    explicit GeneradorSql(uint64_t semilla) : azar_(semilla) {}

    // CREATE TABLE and INSERT statements (Transact-SQL) for the schema and its rows.
    std::vector<std::string> Esquema();

    ConsultaAleatoria Consulta();
    // Writes with the same expressions as the queries.
    EscrituraAleatoria Escritura();
    // A FROM clause and a predicate over it, for the partitioning and CASE oracles.
    std::pair<std::string, std::string> FuenteYPredicado();

private:
    struct Alcance {
        std::vector<std::string> Alias;  // aliases in scope, each over a table with all columns
    };
    int Entre(int a, int b) { return std::uniform_int_distribution<int>(a, b)(azar_); }
    bool Moneda(int porCiento) { return Entre(1, 100) <= porCiento; }
    template <class T> const T& Uno(const std::vector<T>& v) { return v[Entre(0, int(v.size()) - 1)]; }

    std::string Fuente(Alcance& a, bool conJoins);
    std::string Entero(const Alcance& a, int prof);
    std::string TextoExpr(const Alcance& a, int prof);
    std::string Fecha(const Alcance& a, int prof);
    std::string Numerico(const Alcance& a, int prof);
    std::string Predicado(const Alcance& a, int prof);
    std::string Columna(const Alcance& a, const std::vector<std::string>& nombres);
    std::string TextoLiteral();
    std::string FechaLiteral();
    // A select item of the given kind (0 int, 1 text, 2 date, 3 numeric).
    std::string Item(const Alcance& a, int tipo);
    std::string Escribir(const std::string& tabla, int indice);  // indice: its place in the batch
    ConsultaAleatoria Simple(const std::vector<int>& tipos, bool permitirArriba);

    std::mt19937_64 azar_;
    int sub_ = 0;  // numbering of subquery aliases
    bool sinSub_ = false;  // no subqueries (inside aggregates and GROUP BY)
};

}  // namespace holdara::pruebas
