#pragma once
// A SQL Server data type as the dialect-neutral tree and the writers see it:
// its class (what the operators do with it), its name, length, precision and
// scale. Also reads the type a database declares for a column (SQL Server's
// names, and the bare INTEGER / TEXT / REAL of files made by other tools).

#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace holdara::tsql {

enum class ClaseTipo { Desconocido, Nulo, Texto, Entero, Bit, Moneda, Decimal, Flotante, Fecha, Binario };

struct TipoSql {
    ClaseTipo Clase = ClaseTipo::Desconocido;
    std::string Nombre;    // lower case: "varchar", "int", "numeric", "datetime", ...
    int Longitud = 0;      // text and binary: declared length, -1 for max, 0 when not given
    int Precision = 0;     // exact numbers (int 10, bigint 19, money 19, numeric p)
    int Escala = 0;
    bool Unicode = false;  // nchar / nvarchar / ntext
    // date and datetime2 read 'yyyy-mm-dd' as year-month-day whatever DATEFORMAT says;
    // datetime and smalldatetime follow DATEFORMAT.
    bool FechaIso = false;

    // A type named in a statement (CAST, CONVERT, CREATE TABLE), with its
    // arguments; nothing when SQL Server has no such type or this layer keeps none.
    static std::optional<TipoSql> DesdeNombre(std::string_view nombre, const std::vector<int>& argumentos,
                                              bool maximo = false);
    // The declared type of a column in a database ("VARCHAR(20)", "NUMERIC(18, 4)",
    // "INTEGER", "" ...). Unknown names give Desconocido.
    static TipoSql Declarado(std::string_view declarado);

    static TipoSql Entero();   // int
    static TipoSql Texto(int longitud = 0, bool unicode = false);
    static TipoSql FechaHora();  // datetime
    static TipoSql Flotante();
    static TipoSql Decimal(int precision, int escala);
    static TipoSql DeBits();
    static TipoSql Nulo();

    bool EsTexto() const { return Clase == ClaseTipo::Texto; }
    bool EsFecha() const { return Clase == ClaseTipo::Fecha; }
    bool EsNumero() const;  // integer, bit, money, decimal, float
    bool Conocido() const { return Clase != ClaseTipo::Desconocido && Clase != ClaseTipo::Nulo; }

    // The type as SQL Server writes it: "varchar(20)", "numeric(18,4)", "int".
    std::string Sql() const;
    // Data type precedence: the higher one wins an operation on two types.
    int Precedencia() const;
    // The result of an operation between two types of different precedence.
    static TipoSql Mayor(const TipoSql& a, const TipoSql& b);
};

}  // namespace holdara::tsql
