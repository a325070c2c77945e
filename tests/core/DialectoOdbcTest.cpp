#include <gtest/gtest.h>

#include "db/odbc/DialectoOdbc.h"

using namespace holdara;

namespace {

// What the drivers report as SQL_DBMS_NAME decides the object; a name that
// says nothing leaves the kind the caller expected.
TEST(DialectoOdbc, ElegidoPorElNombreQueDaElDriver) {
    struct Caso {
        Dialecto esperado;
        const char* nombre;
        Dialecto elegido;
    } casos[] = {
        {Dialecto::SqlServer, "SQLite", Dialecto::Sqlite},
        {Dialecto::Sqlite, "Microsoft SQL Server", Dialecto::SqlServer},
        {Dialecto::SqlServer, "PostgreSQL", Dialecto::Postgres},
        {Dialecto::SqlServer, "Oracle", Dialecto::Oracle},
        {Dialecto::Postgres, "sqlite", Dialecto::Sqlite},  // letter case aside
        {Dialecto::Postgres, "Informix", Dialecto::Postgres},
        {Dialecto::Oracle, "", Dialecto::Oracle},
        {Dialecto::SqlServer, "", Dialecto::SqlServer},
    };
    for (const auto& c : casos) {
        auto d = DialectoOdbc::Crear(c.esperado, c.nombre);
        ASSERT_NE(d, nullptr);
        EXPECT_EQ(d->Tipo(), c.elegido) << "'" << c.nombre << "'";
    }
}

// Before connecting only the string can tell a file served by SQLite's
// driver; any other driver is what the caller expects until it answers.
TEST(DialectoOdbc, AntesDeConectarSoloElDriverDeSqliteSeReconoceEnLaCadena) {
    struct Caso {
        Dialecto esperado;
        const char* cadena;
        Dialecto elegido;
    } casos[] = {
        {Dialecto::SqlServer, "Driver=SQLite3;Database=/tmp/x.db;", Dialecto::Sqlite},
        {Dialecto::SqlServer, "DRIVER={/usr/lib/odbc/libsqlite3odbc.so};Database=x.db", Dialecto::Sqlite},
        {Dialecto::SqlServer, "DRIVER={PostgreSQL Unicode};Servername=h;Database=e;", Dialecto::SqlServer},
        {Dialecto::Postgres, "DRIVER={PostgreSQL Unicode};Servername=h;Database=e;", Dialecto::Postgres},
        {Dialecto::Oracle, "DRIVER=Oracle;DBQ=ORCL;", Dialecto::Oracle},
        {Dialecto::SqlServer, "DSN=sqlite;", Dialecto::SqlServer},
    };
    for (const auto& c : casos) {
        DescripcionConexion d;
        d.Tipo = DescripcionConexion::TipoMotor::Odbc;
        d.DialectoEsperado = c.esperado;
        d.CadenaOdbc = c.cadena;
        EXPECT_EQ(DialectoOdbc::AntesDeConectar(d)->Tipo(), c.elegido) << c.cadena;
    }
}

}  // namespace
