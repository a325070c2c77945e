#pragma once
// The tree of a Transact-SQL batch as the analyser reads it. It says what the
// statement means in SQL Server's terms only: no engine's spelling, quoting
// or functions. A writer per engine turns it into that engine's SQL.

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "db/tsql/TipoSql.h"

namespace holdara::tsql {

struct Consulta;
struct Expresion;
struct Sentencia;
using PtrExpr = std::unique_ptr<Expresion>;
using PtrConsulta = std::unique_ptr<Consulta>;
using PtrSentencia = std::unique_ptr<Sentencia>;

enum class ClaseExpr {
    Nulo,          // NULL
    Cadena,        // 'x', N'x' (Texto holds the value)
    Numero,        // 12, 1.5, 1e3 as written
    FechaVB,       // #m/d/yyyy#: Texto "yyyy-mm-dd[ hh:mm:ss]"
    Columna,       // Partes: [tabla.]columna (an owner already dropped)
    Estrella,      // * or t.* (Partes: the qualifier, if any)
    Sistema,       // @@IDENTITY, @@ROWCOUNT, @@TRANCOUNT, @@ERROR (Texto upper case)
    Unario,        // Texto "-", "+", "~"; Hijos[0]
    Binario,       // Texto "+", "-", "*", "/", "%", "&", "|", "^"; Hijos[0], Hijos[1]
    Comparacion,   // Texto "=", "<>", "<", ">", "<=", ">=" ("!=" "!<" "!>" normalised)
    Y,             // AND
    O,             // OR
    No,            // NOT Hijos[0]
    Like,          // Hijos: valor, patron[, escape]; Negado
    Entre,         // Hijos: valor, desde, hasta; Negado
    EnLista,       // Hijos[0] IN (Hijos[1..]); Negado
    EnConsulta,    // Hijos[0] IN (Sub); Negado
    EsNulo,        // Hijos[0] IS [NOT] NULL; Negado
    Existe,        // EXISTS (Sub)
    Caso,          // CASE [operand] WHEN..THEN.. [ELSE] END: see TieneOperando / TieneOtro
    Funcion,       // Texto upper-case name; Hijos arguments; Parte for DATEADD & co.
    Conversion,    // CAST(Hijos[0] AS Tipo) / CONVERT(Tipo, Hijos[0][, Hijos[1] style])
    Subconsulta,   // (SELECT ...) as a value
};

struct Expresion {
    ClaseExpr Clase = ClaseExpr::Nulo;
    std::string Texto;
    std::vector<std::string> Partes;
    std::vector<PtrExpr> Hijos;
    PtrConsulta Sub;
    TipoSql Tipo;              // Conversion target
    std::string Parte;         // DATEADD / DATEDIFF / DATEPART part, normalised ("day", "month" ...)
    bool Unicode = false;      // N'...'
    bool Negado = false;
    bool Distinto = false;     // COUNT(DISTINCT x)
    bool Todo = false;         // COUNT(*)
    bool TieneOperando = false;  // CASE x WHEN ...: Hijos[0] is x
    bool TieneOtro = false;      // ... ELSE: the last child
    bool EsConvert = false;      // written CONVERT (with its style) rather than CAST
    size_t Posicion = 0;

    PtrExpr Copia() const;
};

enum class ClaseFuente { Tabla, Derivada, Union };
enum class ClaseUnion { Interna, Izquierda, Derecha, Completa, Cruzada };

struct Fuente {
    ClaseFuente Clase = ClaseFuente::Tabla;
    std::string Nombre;  // table or view, without owner; "#t" for a temporary table
    std::string Alias;
    PtrConsulta Sub;     // derived table
    ClaseUnion Union = ClaseUnion::Interna;
    std::unique_ptr<Fuente> Izquierda, Derecha;
    PtrExpr Condicion;

    // The name the source is referred to by: its alias, else its table name.
    const std::string& Referencia() const { return Alias.empty() ? Nombre : Alias; }
};
using PtrFuente = std::unique_ptr<Fuente>;

// The source of an UPDATE's or DELETE's FROM that is the table written, as
// SQL Server finds it: the one aliased `nombre`; else the one of that name
// without an alias; else the only one of that name, aliased. None when the
// FROM does not name it (the table is then joined to the FROM). A name that
// stands there several times, each aliased, is ambiguous (ErrorTsql 8154).
const Fuente* FuenteObjetivo(const std::vector<PtrFuente>& fuentes, const std::string& nombre);

struct ColumnaSalida {
    PtrExpr Expr;
    std::string Alias;
    bool ConAlias = false;
};

struct Seleccion {
    bool Distinto = false;
    PtrExpr Top;                 // TOP n / TOP (n)
    bool TopPorcentaje = false;
    std::vector<ColumnaSalida> Columnas;
    std::string Into;            // SELECT ... INTO t
    std::vector<PtrFuente> Desde;
    PtrExpr Donde;
    std::vector<PtrExpr> Agrupar;
    PtrExpr Teniendo;
};

struct Orden {
    PtrExpr Expr;
    bool Descendente = false;
};

struct Cte {
    std::string Nombre;
    std::vector<std::string> Columnas;
    PtrConsulta Cuerpo;
};

// SELECT, or selects joined by UNION [ALL] / EXCEPT / INTERSECT, with the
// ORDER BY and OFFSET/FETCH of the whole.
struct Consulta {
    struct Operando {
        std::unique_ptr<Seleccion> Sel;  // a plain SELECT
        PtrConsulta Parentesis;          // or a query in parentheses
    };
    std::vector<Cte> Ctes;
    std::vector<Operando> Partes;
    std::vector<std::string> Operadores;  // between Partes: "UNION", "UNION ALL", "EXCEPT", "INTERSECT"
    std::vector<Orden> Ordenar;
    PtrExpr Desplazar, Tomar;             // OFFSET n ROWS FETCH NEXT m ROWS ONLY

    // The first plain SELECT (its columns name the result).
    const Seleccion& Primera() const;
};

enum class ClaseSentencia {
    Consulta,         // SELECT (also SELECT ... INTO)
    Insertar,         // INSERT [INTO] t [(cols)] VALUES ... | query | DEFAULT VALUES
    Actualizar,       // UPDATE t SET ... [FROM ...] [WHERE ...]
    Borrar,           // DELETE [FROM] t [FROM ...] [WHERE ...]
    CrearTabla,
    AgregarColumnas,  // ALTER TABLE t ADD c type ..., d type ...
    QuitarColumnas,   // ALTER TABLE t DROP COLUMN a, b
    QuitarTabla,      // DROP TABLE [IF EXISTS] a, b
    CrearVista,
    QuitarVista,
    CrearIndice,
    QuitarIndice,
    Vaciar,           // TRUNCATE TABLE t
    Comenzar,         // BEGIN TRAN[SACTION]
    Confirmar,        // COMMIT [TRAN[SACTION]]
    Deshacer,         // ROLLBACK [TRAN[SACTION]]
    Opcion,           // SET option value
    Si,               // IF cond stmt [ELSE stmt]
    Bloque,           // BEGIN ... END
    Usar,             // USE database (its name in Tabla)
};

struct DefColumna {
    std::string Nombre;
    TipoSql Tipo;
    enum class Nulos { SinIndicar, Si, No } AdmiteNulos = Nulos::SinIndicar;
    bool Identidad = false;
    int64_t Semilla = 1, Incremento = 1;
    bool ClavePrimaria = false;
    bool Unica = false;
    PtrExpr Predeterminado;
    std::string NombrePredeterminado;  // CONSTRAINT name DEFAULT ...
    std::vector<PtrExpr> Comprobaciones;
    std::string TablaReferida, ColumnaReferida;
};

struct RestriccionTabla {
    enum class Clase { ClavePrimaria, Unica, Comprobacion, Foranea } Tipo = Clase::ClavePrimaria;
    std::string Nombre;
    std::vector<std::string> Columnas;
    PtrExpr Condicion;
    std::string TablaReferida;
    std::vector<std::string> ColumnasReferidas;
};

struct Asignacion {
    std::string Columna;       // the column set (a qualifier, if any, dropped)
    std::string Calificador;   // t in t.col = ...
    PtrExpr Valor;
};

struct Sentencia {
    ClaseSentencia Clase = ClaseSentencia::Consulta;
    size_t Inicio = 0, Fin = 0;         // the statement's span in the batch text

    PtrConsulta Consulta;               // SELECT, INSERT ... SELECT, CREATE VIEW
    std::string Tabla;                  // the table written, created, altered, dropped, indexed; the view
    std::vector<std::string> Columnas;  // INSERT column list, DROP COLUMN names, DROP TABLE names
    std::vector<std::vector<PtrExpr>> Filas;  // INSERT ... VALUES
    bool PorDefecto = false;            // INSERT ... DEFAULT VALUES
    std::vector<Asignacion> Asignaciones;
    std::vector<PtrFuente> Desde;       // UPDATE / DELETE ... FROM
    PtrExpr Donde;

    std::vector<DefColumna> Definiciones;
    std::vector<RestriccionTabla> Restricciones;
    std::string Indice;                 // CREATE INDEX / DROP INDEX name
    bool Unico = false;
    std::vector<Orden> ColumnasIndice;
    bool SiExiste = false;              // DROP ... IF EXISTS

    std::string Opcion, ValorOpcion;    // SET: upper-case option and value as written

    PtrExpr Condicion;                  // IF
    std::vector<PtrSentencia> Entonces; // IF branch / block body
    std::vector<PtrSentencia> SiNo;
};

// A batch: its statements in order.
struct Lote {
    std::vector<PtrSentencia> Sentencias;
};

}  // namespace holdara::tsql
