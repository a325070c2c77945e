// Which engine each ADO connection string reaches, and that nothing a user
// types can add attributes to an ODBC string.

#include <gtest/gtest.h>

#include "db/ado/Ado.h"
#include "db/ado/CadenaConexion.h"

using namespace holdara;

namespace {

// Options shared by every row. SQLite files go under CarpetaDatos. The Postgres server list is
// matched without case ("pgsrv" finds "PGSRV"), and an empty port becomes 5432, as the "pgsrv" row
// expects.
OpcionesConexion Opciones() {
    OpcionesConexion o;
    o.CarpetaDatos = "/srv/holdara/datos";
    o.Odbc.DriverOracle = "OracleODBC-19";
    o.Odbc.ServidoresPostgres = {{"PGSRV", ""}, {"OTRO.PG", "5433"}};
    return o;
}

// One row: the connection string, the user and password passed as Open's, then the expected
// engine, dialect and target.
struct Caso {
    const char* nombre;
    const char* cadena;
    const char* usuario;
    const char* clave;
    DescripcionConexion::TipoMotor tipo;
    Dialecto dialecto;
    const char* archivoOCadena;  // SQLite file or exact ODBC string
};

TEST(CadenaConexion, CadaFormaLlegaASuMotor) {
    using T = DescripcionConexion::TipoMotor;
    // Server=(local) gives an embedded SQLite file named after Database plus ".db". A Jet file
    // keeps its own name, and only a relative one is placed in the data folder. A plain SQL Server
    // host gets Port=1433 but a named instance gets none. A "}" inside a braced value is doubled.
    // Open's login replaces the one in an SQLOLEDB string, but for Provider=PostgreSQL it only
    // fills a missing one.
    const Caso casos[] = {
        {"embedded server, blank before =", "PROVIDER=SQLOLEDB;Server=(local);Database =EMPRESA1;UId=ana;Pwd=x;", "", "",
         T::Sqlite, Dialecto::Sqlite, "/srv/holdara/datos/EMPRESA1.db"},
        {"keys in any case and spacing", "provider = sqloledb ; SERVER = (LOCAL) ; initial catalog = Base2 ;", "", "",
         T::Sqlite, Dialecto::Sqlite, "/srv/holdara/datos/Base2.db"},
        {"a server", "PROVIDER=SQLOLEDB;Server=srv01\\VELTRA;Database =EMP;UId=ana;Pwd=p1;", "", "", T::Odbc,
         Dialecto::SqlServer, "Driver={FreeTDS};Server={srv01\\VELTRA};Database={EMP};UID={ana};PWD={p1};TDS_Version=7.4;ClientCharset=UTF-8;"},
        {"Open's user and password win", "PROVIDER=SQLOLEDB;Server=srv;Database =EMP;UId=x;Pwd=y;", "ana", "p;w}d", T::Odbc,
         Dialecto::SqlServer, "Driver={FreeTDS};Server={srv};Port=1433;Database={EMP};UID={ana};PWD={p;w}}d};TDS_Version=7.4;ClientCharset=UTF-8;"},
        // PostgreSQL goes to libpq, which reads the string psqlODBC would get.
        {"a server the settings name PostgreSQL", "PROVIDER=SQLOLEDB;Server=pgsrv;Database =EMP;UId=ana;Pwd=p}1;", "", "",
         T::Postgres, Dialecto::Postgres,
         "Driver={PostgreSQL Unicode};Servername=pgsrv;Port=5432;Database=EMP;UID=ana;PWD={p}}1};"},
        {"and its own port", "PROVIDER=SQLOLEDB;Server=otro.pg;Database =EMP;", "ana", "x", T::Postgres,
         Dialecto::Postgres, "Driver={PostgreSQL Unicode};Servername=otro.pg;Port=5433;Database=EMP;UID=ana;PWD={x};"},
        // A PostgreSQL string of its own; each schema of the search path quoted
        // as a name, so that none can end the statement.
        {"PostgreSQL named by the provider", "Provider=PostgreSQL;Server=h;Port=6000;Database=D;User ID=u;Password=p;"
         "Search Path=a, x\"\" b;", "", "", T::Postgres, Dialecto::Postgres,
         "Driver={PostgreSQL Unicode};Servername=h;Port=6000;Database=D;UID=u;PWD={p};"
         "ConnSettings={SET search_path TO \"a\", \"x\"\"\"\" b\"};"},
        {"its own login stays", "Provider=PostgreSQL;Server=h;Database=D;User ID=u;Password=p;", "ana", "x",
         T::Postgres, Dialecto::Postgres, "Driver={PostgreSQL Unicode};Servername=h;Port=5432;Database=D;UID=u;PWD={p};"},
        {"Open's login completes it", "Provider=PostgreSQL;Server=h;Database=D;", "ana", "x", T::Postgres,
         Dialecto::Postgres, "Driver={PostgreSQL Unicode};Servername=h;Port=5432;Database=D;UID=ana;PWD={x};"},
        {"Oracle", "Provider=OraOLEDB.Oracle.1;Data Source=ORCL;User Id=ana;Password=p;", "", "", T::Odbc, Dialecto::Oracle,
         "Driver={OracleODBC-19};DBQ={ORCL};UID={ana};PWD={p};"},
        {"Jet 4.0 relative file", "PROVIDER=Microsoft.Jet.OLEDB.4.0;Data Source =viejo.mdb;User ID=Admin;Password=;", "",
         "", T::Sqlite, Dialecto::Sqlite, "/srv/holdara/datos/viejo.mdb"},
        {"Jet 3.51 absolute file", "PROVIDER=Microsoft.Jet.OLEDB.3.51;Data Source =/tmp/a.db;", "", "", T::Sqlite,
         Dialecto::Sqlite, "/tmp/a.db"},
        {"DRIVER= passes unchanged", "DRIVER={SQL Server};SERVER=x;DATABASE=y;Trusted_Connection=yes", "", "", T::Odbc,
         Dialecto::SqlServer, "DRIVER={SQL Server};SERVER=x;DATABASE=y;Trusted_Connection=yes"},
        {"DSN= with Open's user added", "DSN=empresa", "ana", "p}w", T::Odbc, Dialecto::SqlServer,
         "DSN=empresa;UID={ana};PWD={p}}w};"},
        {"SQLite behind ODBC", "DRIVER=SQLite3;Database=/tmp/x.db;", "", "", T::Odbc, Dialecto::Sqlite,
         "DRIVER=SQLite3;Database=/tmp/x.db;"},
        // The bridge passes each value whole: a quoted ";" cannot add an attribute.
        {"OLE DB bridge to ODBC", "Provider=MSDASQL;DSN=ventas;UID=u;PWD=\"p;DSN=otra\";Extra=' x ';", "", "", T::Odbc,
         Dialecto::SqlServer, "DSN=ventas;UID=u;PWD={p;DSN=otra};Extra={ x };"},
    };
    // Each row is checked on its own, and a failing row does not stop the rest.
    for (const auto& c : casos) {
        // Tags every failure inside this iteration with the row's name, so the failing row can be
        // told apart.
        SCOPED_TRACE(c.nombre);
        // Interpretar maps the string, Open's user and password, and the options to one
        // DescripcionConexion.
        DescripcionConexion d = CadenaConexion::Interpretar(c.cadena, c.usuario, c.clave, Opciones());
        EXPECT_EQ(d.Tipo, c.tipo);
        EXPECT_EQ(d.DialectoEsperado, c.dialecto);
        // SQLite rows compare the file path and every other row the exact ODBC string, so one
        // column of the table serves both.
        EXPECT_EQ(c.tipo == T::Sqlite ? d.Archivo : d.CadenaOdbc, c.archivoOCadena);
    }
}

// MotorPostgreSQL=ODBC: the same strings reach psqlODBC through the ODBC engine.
TEST(CadenaConexion, PostgresPorOdbcSiLoPidenLosAjustes) {
    // A copy of the shared options, with only the flag changed.
    OpcionesConexion o = Opciones();
    o.Odbc.PostgresPorOdbc = true;
    // Both an SQLOLEDB string naming a listed server and a PostgreSQL provider string now go to
    // the ODBC engine while keeping the Postgres dialect.
    for (const char* cadena : {"PROVIDER=SQLOLEDB;Server=pgsrv;Database =EMP;", "Provider=PostgreSQL;Server=h;"}) {
        DescripcionConexion d = CadenaConexion::Interpretar(cadena, "ana", "x", o);
        EXPECT_EQ(d.Tipo, DescripcionConexion::TipoMotor::Odbc) << cadena;
        EXPECT_EQ(d.DialectoEsperado, Dialecto::Postgres) << cadena;
    }
    // A server missing from the Postgres list stays SQL Server even with the flag set.
    EXPECT_EQ(CadenaConexion::Interpretar("PROVIDER=SQLOLEDB;Server=otro;Database =EMP;", "ana", "x", o).DialectoEsperado,
              Dialecto::SqlServer);
}

// Analizar splits the string into key and value pairs. A doubled " inside double quotes stands for
// one. Single quotes also protect ";". The blank after "Database" and after the closing quote is
// dropped.
TEST(CadenaConexion, ValorEntreComillasConPuntoYComa) {
    auto a = CadenaConexion::Analizar("Provider=SQLOLEDB;Password=\"a;b\"\"c\";Database = 'x;y' ;");
    // Three pairs: none of the quoted ";" characters split anything.
    ASSERT_EQ(a.size(), 3u);
    EXPECT_EQ(a[1].second, "a;b\"c");
    EXPECT_EQ(a[2].first, "Database");
    EXPECT_EQ(a[2].second, "x;y");
}

// Each string must make Interpretar throw ErrorMotor with the given number.
TEST(CadenaConexion, CadenasQueNoLleganANingunaParte) {
    struct Mal {
        const char* cadena;
        int32_t numero;
    };
    // Empty or blank strings and unknown providers fail before any engine is chosen. The rest fail
    // on a value that would leave the data folder or that the driver's string cannot carry.
    const Mal casos[] = {
        {"", CodigoError::FalloNoEspecificado},
        {"   ", CodigoError::FalloNoEspecificado},
        {"Provider=MSOLAP;Data Source=x", CodigoAdo::ProveedorNoEncontrado},
        {"Provider=Nada;Server=x", CodigoAdo::ProveedorNoEncontrado},
        // A database name is never a path out of the data folder.
        {"PROVIDER=SQLOLEDB;Server=(local);Database =../../etc/passwd;", CodigoError::FalloNoEspecificado},
        {"PROVIDER=SQLOLEDB;Server=(local);Database =;", CodigoError::FalloNoEspecificado},
        // FreeTDS cannot carry "};" inside a value: refused rather than sent.
        {"PROVIDER=SQLOLEDB;Server=s;Database =d;UId=u;Pwd=\"a};DRIVER={Otro}\";", CodigoError::FalloNoEspecificado},
        // psqlODBC keeps braces inside every value but the password: a value
        // that would need them cannot be sent at all.
        {"PROVIDER=SQLOLEDB;Server=pgsrv;Database =d;UId=\"u;DRIVER={Otro}\";Pwd=a};", CodigoError::FalloNoEspecificado},
        {"PROVIDER=SQLOLEDB;Server=pgsrv;Database =\"d;Port=1\";UId=u;Pwd=a};", CodigoError::FalloNoEspecificado},
    };
    // Any return from Interpretar counts as a failure, since each string here must be refused.
    for (const auto& c : casos) {
        try {
            CadenaConexion::Interpretar(c.cadena, "", "", Opciones());
            ADD_FAILURE() << "accepted: " << c.cadena;
        } catch (const ErrorMotor& e) {
            EXPECT_EQ(e.Registro.Numero, c.numero) << c.cadena;
            // The error list carries at least one record besides the summary number.
            EXPECT_FALSE(e.Errores.empty());
            // Several rows put "a};" in the password, and it must not be echoed in the
            // description.
            EXPECT_EQ(e.Registro.Descripcion.find("a};"), std::string::npos) << "password in the message";
        }
    }
}

}  // namespace
