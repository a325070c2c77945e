#pragma once
// Dates as SQL Server reads, writes and counts them, with no database at hand:
// the writers fold date literals with it and the engines' functions call it
// at run time, so both give one answer.
//
// Reading a text as a date follows DATEFORMAT (dmy for the suite's Spanish
// logins): 'yyyymmdd' and 'yyyy-mm-ddThh:mm:ss' are read the same whatever the
// order; 'dd/mm/yyyy' by the order; a year written first with separators is
// year-day-month under dmy for datetime and smalldatetime (SQL Server's own
// rule), year-month-day for date and datetime2. A text that is no date is error
// 241, a date that does not exist (month 13, 31 February) 242.
//
// The stored form on an engine that keeps dates as text is one text per
// instant: "yyyy-mm-dd" at midnight, else "yyyy-mm-dd hh:mm:ss", with ".fff"
// when there are milliseconds. Text order is then time order.

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace holdara::tsql {

struct Instante {
    int Anio = 1900, Mes = 1, Dia = 1, Hora = 0, Minuto = 0, Segundo = 0, Milisegundo = 0;
    friend bool operator==(const Instante&, const Instante&) = default;
};

enum class OrdenFecha { DiaMesAnio, MesDiaAnio, AnioMesDia };

class FechasTsql {
public:
    // How the target type reads text: datetime / smalldatetime follow the order;
    // date / datetime2 read a year written first as year-month-day.
    enum class TipoFecha { DateTime, SmallDateTime, Date, DateTime2 };

    // Text to date as CAST / CONVERT / an implicit conversion does. `estilo` is
    // CONVERT's style (-1 when none). Throws ErrorTsql (241, 242, 281).
    static Instante Leer(std::string_view texto, OrdenFecha orden, TipoFecha tipo = TipoFecha::DateTime,
                         int estilo = -1);

    static std::string Almacenada(const Instante& i);
    // A stored value back ("yyyy-mm-dd[ hh:mm[:ss[.fff]]]", also with "T");
    // nothing when the text is not in that form.
    static std::optional<Instante> DesdeAlmacenada(std::string_view texto);

    // CONVERT(varchar, date, style); nothing for a style SQL Server does not have.
    static std::optional<std::string> Formatear(const Instante& i, int estilo);

    // DATEADD(parte, n, fecha). Throws ErrorTsql 517 when the result leaves datetime's range.
    static Instante Sumar(const Instante& i, std::string_view parte, int64_t n);
    // DATEDIFF(parte, desde, hasta): boundaries crossed (weeks always begin on Sunday).
    static int64_t Diferencia(std::string_view parte, const Instante& desde, const Instante& hasta);
    // DATEPART(parte, fecha); weekday and week follow DATEFIRST (1 Monday ... 7 Sunday).
    static int Parte(std::string_view parte, const Instante& i, int primerDia);

    // datetime as a number: days since 1900-01-01, the time as the fraction.
    static double ADias(const Instante& i);
    static Instante DesdeDias(double dias);

    // The current local time, rounded as datetime keeps it.
    static Instante Ahora();
    // Milliseconds as datetime keeps them (.000, .003, .007).
    static Instante RedondearDateTime(Instante i);
    static Instante RedondearSmallDateTime(Instante i);
    static bool EnRangoDateTime(const Instante& i);
};

}  // namespace holdara::tsql
