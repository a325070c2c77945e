/*
 * Holds the SQL that builds a company database and the statistics database, writes demo rows for
 * one company of the group, rewrites a script into Transact-SQL statements for a server, and
 * creates a SQLite file from a script. The scripts are plain semicolon-separated SQL. SqlEmpresa,
 * SqlEstadisticas and SqlDemo only build text. CrearBase runs such a script as one transaction on
 * a fresh file, while SentenciasServidor cuts the same text into statements for a server. A demo
 * database therefore takes SqlEmpresa's script followed by SqlDemo's rows, because the demo rows
 * need the tables to exist.
 */
#include "db/esquema/EsquemaEmpresa.h"

#include <sqlite3.h>

#include <cstdio>
#include <filesystem>

#include "comun/ErrorRegistro.h"
#include "db/sqlite/FuncionesSqlite.h"

namespace holdara {

namespace {

// The views split MA_CUENTAS by TIPO, 'C' for customers and 'P' for suppliers, which is the letter
// SqlDemo gives each code. SS_MV_ASIENTOS leaves out rows with CONFIDENCIAL set. The ADMIN user
// gets task '0501', the key of the group's menu entry, and its unit '   1' is padded to the
// VARCHAR(4) width the demo business unit uses.
constexpr std::string_view kEmpresa = R"SQL(
CREATE TABLE TA_CONFIGURACION (
  Clave VARCHAR(50) COLLATE HOLDARA_CI_AS NOT NULL PRIMARY KEY,
  Valor VARCHAR(255) COLLATE HOLDARA_CI_AS NULL,
  ValorAux TEXT COLLATE HOLDARA_CI_AS NULL,
  Grupo VARCHAR(50) COLLATE HOLDARA_CI_AS NULL,
  PoliticaNegocio BIT NULL DEFAULT (0)
);
CREATE TABLE ta_usuarios (
  Nombre VARCHAR(50) COLLATE HOLDARA_CI_AS NOT NULL PRIMARY KEY,
  NombreCompleto VARCHAR(100) NULL,
  Administrador INT NULL DEFAULT (0),
  UNegocio VARCHAR(4) COLLATE HOLDARA_CI_AS NULL,
  verproforma BIT NULL DEFAULT (0)
);
CREATE TABLE TA_MENU (
  Clave VARCHAR(20) COLLATE HOLDARA_CI_AS NOT NULL PRIMARY KEY,
  Nombre VARCHAR(100) NULL,
  Proceso VARCHAR(255) COLLATE HOLDARA_CI_AS NULL
);
CREATE TABLE TA_TAREAS (
  USUARIO VARCHAR(50) COLLATE HOLDARA_CI_AS NOT NULL,
  TAREA VARCHAR(20) COLLATE HOLDARA_CI_AS NOT NULL,
  PRIMARY KEY (USUARIO, TAREA)
);
CREATE TABLE Control_Acceso (
  Id INTEGER PRIMARY KEY AUTOINCREMENT,
  Maquina VARCHAR(50) COLLATE HOLDARA_CI_AS NULL,
  Usuario VARCHAR(50) COLLATE HOLDARA_CI_AS NULL,
  Formulario VARCHAR(100) COLLATE HOLDARA_CI_AS NULL,
  Tarea VARCHAR(100) COLLATE HOLDARA_CI_AS NULL,
  Ingreso VARCHAR(20) NULL,
  NombreUsuario VARCHAR(50) COLLATE HOLDARA_CI_AS NULL
);
CREATE TABLE AUX_ERR (
  Id INTEGER PRIMARY KEY AUTOINCREMENT,
  Proceso VARCHAR(50) NULL,
  Fecha VARCHAR(20) NULL,
  Error INT NULL,
  Descripcion VARCHAR(255) NULL,
  sql TEXT NULL,
  PC VARCHAR(50) NULL,
  Usuario VARCHAR(50) NULL
);
CREATE TABLE MA_CUENTAS (
  CODIGO VARCHAR(10) COLLATE HOLDARA_CI_AS NOT NULL PRIMARY KEY,
  DESCRIPCION VARCHAR(60) COLLATE HOLDARA_CI_AS NULL,
  RAZON_SOCIAL VARCHAR(60) COLLATE HOLDARA_CI_AS NULL,
  CONTACTO VARCHAR(60) COLLATE HOLDARA_CI_AS NULL,
  CUIT VARCHAR(13) NULL,
  DOMICILIO VARCHAR(60) NULL,
  LOCALIDAD VARCHAR(40) NULL,
  TELEFONO VARCHAR(30) NULL,
  TIPO CHAR(1) COLLATE HOLDARA_CI_AS NULL,
  Dada_De_Baja BIT NOT NULL DEFAULT (0)
);
CREATE TABLE MA_CUENTASADIC (
  CODIGO VARCHAR(10) COLLATE HOLDARA_CI_AS NOT NULL PRIMARY KEY REFERENCES MA_CUENTAS (CODIGO),
  EMAIL VARCHAR(80) NULL,
  LIMITE_CREDITO NUMERIC(18, 4) NULL,
  OBSERVACIONES VARCHAR(255) NULL
);
CREATE TABLE MA_CUENTASSUC (
  CODIGO VARCHAR(10) COLLATE HOLDARA_CI_AS NOT NULL REFERENCES MA_CUENTAS (CODIGO),
  SUCURSAL INT NOT NULL,
  DOMICILIO VARCHAR(60) NULL,
  LOCALIDAD VARCHAR(40) NULL,
  PRIMARY KEY (CODIGO, SUCURSAL)
);
CREATE TABLE V_TA_FAMILIAS (
  IdFamilia VARCHAR(10) COLLATE HOLDARA_CI_AS NOT NULL PRIMARY KEY,
  Descripcion VARCHAR(60) COLLATE HOLDARA_CI_AS NULL
);
CREATE TABLE V_MA_ARTICULOS (
  IDARTICULO VARCHAR(25) COLLATE HOLDARA_CI_AS NOT NULL PRIMARY KEY,
  DESCRIPCION VARCHAR(60) COLLATE HOLDARA_CI_AS NULL,
  IdFamilia VARCHAR(10) COLLATE HOLDARA_CI_AS NULL,
  PRECIO NUMERIC(18, 4) NULL,
  STOCK NUMERIC(18, 4) NULL,
  PUNTO_PEDIDO NUMERIC(18, 4) NULL,
  SUSPENDIDO BIT NOT NULL DEFAULT (0)
);
CREATE TABLE V_MA_INSUMOS (
  IDINSUMO VARCHAR(25) COLLATE HOLDARA_CI_AS NOT NULL PRIMARY KEY,
  DESCRIPCION VARCHAR(60) COLLATE HOLDARA_CI_AS NULL,
  UNIDAD VARCHAR(5) NULL
);
CREATE TABLE MA_CONTACTOS (
  ID INTEGER PRIMARY KEY AUTOINCREMENT,
  Nombre_y_Apellido VARCHAR(80) COLLATE HOLDARA_CI_AS NULL,
  Domicilio VARCHAR(60) NULL,
  Localidad VARCHAR(40) NULL,
  Telefono VARCHAR(30) NULL
);
CREATE TABLE P_MA_LEGAJOS (
  LEGAJO INT NOT NULL PRIMARY KEY,
  NOMBRE VARCHAR(80) COLLATE HOLDARA_CI_AS NULL,
  FECHA_INGRESO DATETIME NULL
);
CREATE TABLE TA_BANCOS (
  CODIGO VARCHAR(5) COLLATE HOLDARA_CI_AS NOT NULL PRIMARY KEY,
  DESCRIPCION VARCHAR(60) COLLATE HOLDARA_CI_AS NULL
);
CREATE TABLE TA_PROVINCIAS (
  CODIGO VARCHAR(3) COLLATE HOLDARA_CI_AS NOT NULL PRIMARY KEY,
  DESCRIPCION VARCHAR(60) COLLATE HOLDARA_CI_AS NULL
);
CREATE TABLE TA_MONEDAS (
  CODIGO VARCHAR(3) COLLATE HOLDARA_CI_AS NOT NULL PRIMARY KEY,
  DESCRIPCION VARCHAR(40) COLLATE HOLDARA_CI_AS NULL,
  COTIZACION NUMERIC(18, 4) NULL
);
CREATE TABLE V_TA_VENDEDORES (
  IDVENDEDOR VARCHAR(5) COLLATE HOLDARA_CI_AS NOT NULL PRIMARY KEY,
  NOMBRE VARCHAR(60) COLLATE HOLDARA_CI_AS NULL
);
CREATE TABLE V_TA_TECNICOS (
  IDTECNICO VARCHAR(5) COLLATE HOLDARA_CI_AS NOT NULL PRIMARY KEY,
  NOMBRE VARCHAR(60) COLLATE HOLDARA_CI_AS NULL
);
CREATE TABLE V_TA_DEPOSITO (
  IdDeposito VARCHAR(5) COLLATE HOLDARA_CI_AS NOT NULL PRIMARY KEY,
  Descripcion VARCHAR(60) COLLATE HOLDARA_CI_AS NULL,
  UnidadNegocio VARCHAR(4) COLLATE HOLDARA_CI_AS NULL
);
CREATE TABLE V_TA_UnidadNegocio (
  Codigo VARCHAR(4) COLLATE HOLDARA_CI_AS NOT NULL PRIMARY KEY,
  Descripcion VARCHAR(60) COLLATE HOLDARA_CI_AS NULL
);
CREATE TABLE V_TA_Tareas (
  IdTarea VARCHAR(5) COLLATE HOLDARA_CI_AS NOT NULL PRIMARY KEY,
  Descripcion VARCHAR(60) COLLATE HOLDARA_CI_AS NULL
);
CREATE TABLE V_MA_MANTENIMIENTOS (
  CODIGO VARCHAR(10) COLLATE HOLDARA_CI_AS NOT NULL PRIMARY KEY,
  DESCRIPCION VARCHAR(60) COLLATE HOLDARA_CI_AS NULL
);
CREATE TABLE MV_ASIENTOS (
  NUMERO INT NOT NULL PRIMARY KEY,
  FECHA DATETIME NULL,
  CUENTA VARCHAR(10) COLLATE HOLDARA_CI_AS NULL,
  DEBE NUMERIC(18, 4) NULL,
  HABER NUMERIC(18, 4) NULL,
  CONFIDENCIAL BIT NOT NULL DEFAULT (0)
);
CREATE TABLE V_MV_FALTANTES (
  Id INTEGER PRIMARY KEY AUTOINCREMENT,
  FechaHora VARCHAR(30) NULL,
  IdArticulo VARCHAR(25) COLLATE HOLDARA_CI_AS NULL,
  Descripcion VARCHAR(60) NULL,
  Usuario VARCHAR(50) NULL
);
CREATE VIEW VT_CLIENTES AS
  SELECT CODIGO, RAZON_SOCIAL, CONTACTO, CUIT, DOMICILIO, LOCALIDAD, TELEFONO, Dada_De_Baja
  FROM MA_CUENTAS WHERE TIPO = 'C';
CREATE VIEW VT_PROVEEDORES AS
  SELECT CODIGO, RAZON_SOCIAL, CONTACTO, CUIT, DOMICILIO, LOCALIDAD, TELEFONO, Dada_De_Baja
  FROM MA_CUENTAS WHERE TIPO = 'P';
CREATE VIEW VT_MA_ARTICULOS AS
  SELECT IDARTICULO, DESCRIPCION, IdFamilia, PRECIO, STOCK, PUNTO_PEDIDO, SUSPENDIDO FROM V_MA_ARTICULOS;
CREATE VIEW SS_MV_ASIENTOS AS SELECT * FROM MV_ASIENTOS WHERE CONFIDENCIAL = 0;
CREATE VIEW SS_MA_CUENTAS AS SELECT * FROM MA_CUENTAS;
CREATE VIEW SS_V_TA_DEPOSITO AS SELECT * FROM V_TA_DEPOSITO;
CREATE VIEW SS_V_TA_FAMILIAS AS SELECT * FROM V_TA_FAMILIAS;
INSERT INTO TA_MENU (Clave, Nombre, Proceso) VALUES
  ('0001', 'Menu Principal', 'KX210MV'),
  ('0501', 'Empresas del Grupo', 'HOLDARA');
INSERT INTO ta_usuarios (Nombre, NombreCompleto, Administrador, UNegocio, verproforma) VALUES
  ('ADMIN', 'Administrador del sistema', 1, '   1', 0);
INSERT INTO TA_TAREAS (USUARIO, TAREA) VALUES ('ADMIN', '0501');
)SQL";

// The configuration table is declared exactly as in kEmpresa, so code reading TA_CONFIGURACION
// works on either database. Only the TIMEOUT row is seeded.
constexpr std::string_view kEstadisticas = R"SQL(
CREATE TABLE TA_CONFIGURACION (
  Clave VARCHAR(50) COLLATE HOLDARA_CI_AS NOT NULL PRIMARY KEY,
  Valor VARCHAR(255) COLLATE HOLDARA_CI_AS NULL,
  ValorAux TEXT COLLATE HOLDARA_CI_AS NULL,
  Grupo VARCHAR(50) COLLATE HOLDARA_CI_AS NULL,
  PoliticaNegocio BIT NULL DEFAULT (0)
);
INSERT INTO TA_CONFIGURACION (Clave, Valor, Grupo, PoliticaNegocio) VALUES ('TIMEOUT', '360', 'BaseDeDatos', 0);
)SQL";

// Wraps the text in single quotes and doubles each quote inside it, so it becomes one SQL literal:
// it's gives 'it''s', and an empty view gives ''.
std::string Citar(std::string_view s) {
    std::string r = "'";
    for (char c : s) {
        if (c == '\'') r += '\'';
        r += c;
    }
    return r + "'";
}

}  // namespace

// Returns SET DATEFORMAT ymd as the first element, followed by the script's statements in order.
std::vector<std::string> EsquemaEmpresa::SentenciasServidor(std::string_view script) {
    // The next search starts after the inserted text, so a replacement that still contains the old
    // text is never matched again and the loop ends.
    auto reemplazar = [](std::string& t, std::string_view viejo, std::string_view nuevo) {
        for (size_t p = t.find(viejo); p != std::string::npos; p = t.find(viejo, p + nuevo.size()))
            t.replace(p, viejo.size(), nuevo);
    };
    std::vector<std::string> sentencias{"SET DATEFORMAT ymd"};
    std::string actual;
    bool enTexto = false;
    // Trims spaces, tabs and line breaks from the statement being collected and keeps it only if
    // something is left. This drops the empty piece after a final ';' and the blank lines between
    // statements.
    auto cerrar = [&] {
        size_t a = actual.find_first_not_of(" \t\r\n");
        if (a != std::string::npos) {
            std::string t = actual.substr(a, actual.find_last_not_of(" \t\r\n") + 1 - a);
            // Checks that the statement starts with the exact upper-case words, so views and
            // INSERTs pass through unchanged and their rows stay identical.
            if (t.rfind("CREATE TABLE", 0) == 0) {
                // Only the declarations change; the rows are the same on every engine.
                reemplazar(t, " COLLATE HOLDARA_CI_AS", "");
                // SQLite's auto-numbered key becomes a server identity column starting at 1 with
                // step 1, still as the primary key.
                reemplazar(t, "INTEGER PRIMARY KEY AUTOINCREMENT", "INT IDENTITY(1,1) PRIMARY KEY");
                // The spaces on both sides keep column names that merely contain TEXT from
                // matching. The collation is removed first, so "ValorAux TEXT COLLATE
                // HOLDARA_CI_AS NULL" becomes "ValorAux TEXT NULL" and then "ValorAux VARCHAR(MAX)
                // NULL".
                reemplazar(t, " TEXT ", " VARCHAR(MAX) ");
            }
            sentencias.push_back(std::move(t));
        }
        actual.clear();
    };
    for (char c : script) {
        // Each quote flips the in-literal state, so a doubled quote flips it twice and leaves it
        // as it was. A ';' inside 'a;b' therefore never splits a statement.
        if (c == '\'') enTexto = !enTexto;
        if (c == ';' && !enTexto) {
            cerrar();
            continue;
        }
        // The separating ';' itself is not kept, so each element is a bare statement.
        actual += c;
    }
    // Flushes whatever follows the last ';', so a script without a trailing semicolon loses
    // nothing.
    cerrar();
    return sentencias;
}

// Both return views of static literals, so they stay valid for the whole run of the program.
std::string_view EsquemaEmpresa::SqlEmpresa() { return kEmpresa; }
std::string_view EsquemaEmpresa::SqlEstadisticas() { return kEstadisticas; }

// The text is meant to run after SqlEmpresa's script on the same database, because its rows need
// those tables and ta_usuarios already holds ADMIN. A nombre equal to an existing user name fails
// that primary key.
std::string EsquemaEmpresa::SqlDemo(int numero, std::string_view nombre) {
    // Each company has its own customers and suppliers; articles, families and
    // general tables are shared by the group, as the tool keeps them in step.
    static constexpr const char* kLocalidades[] = {"Rosario", "Córdoba", "Mendoza"};
    // Picks the customers' locality from the company number. Number 1 gives index 0, 2 gives 1, 3
    // gives 2, and 4 would wrap to 0.
    const std::string localidad = kLocalidades[(numero - 1) % 3];
    std::string sql;
    // The new user gets the same task '0501' and unit '   1' as ADMIN, so it reaches the group
    // menu entry.
    sql += "INSERT INTO ta_usuarios (Nombre, NombreCompleto, Administrador, UNegocio, verproforma) VALUES (" +
           Citar(nombre) + ", 'Usuario de la empresa', 0, '   1', 0);\n";
    sql += "INSERT INTO TA_TAREAS (USUARIO, TAREA) VALUES (" + Citar(nombre) + ", '0501');\n";
    sql += "INSERT INTO TA_CONFIGURACION (Clave, Valor, Grupo, PoliticaNegocio) VALUES "
           "('RAZONSOCIAL', " + Citar(nombre) + ", 'DATOS', 0), ('PERIODO', '2026', 'DATOS', 0), "
           "('CONDIVAEMPRESA', '1', 'DATOS', 0), ('TOP_DEFAULT', '1000', 'DATOS', 0);\n";
    // The number goes into every account code, so company 2's customers are C2001 to C2003 and its
    // suppliers P2001 and P2002. Codes thus differ between companies of the group.
    const std::string n = std::to_string(numero);
    // The third customer is marked Dada_De_Baja 1, yet VT_CLIENTES still lists it because that
    // view filters only on TIPO. Supplier localities are fixed; only the customers' localities
    // follow the company number.
    sql += "INSERT INTO MA_CUENTAS (CODIGO, DESCRIPCION, RAZON_SOCIAL, CONTACTO, CUIT, DOMICILIO, LOCALIDAD, "
           "TELEFONO, TIPO, Dada_De_Baja) VALUES "
           "('C" + n + "001', 'Ferretería San Martín', 'Ferretería San Martín S.R.L.', 'Jorge Paz', "
           "'30-71234567-1', 'San Martín 1450', " + Citar(localidad) + ", '341 425-1100', 'C', 0), "
           "('C" + n + "002', 'Distribuidora del Litoral', 'Distribuidora del Litoral S.A.', 'Marta Ríos', "
           "'30-70987654-3', 'Bv. Oroño 820', " + Citar(localidad) + ", '341 447-2290', 'C', 0), "
           "('C" + n + "003', 'Corralón El Puente', 'Corralón El Puente S.A.', 'Luis Ortega', "
           "'30-69555111-9', 'Ruta 9 km 301', " + Citar(localidad) + ", '341 490-0077', 'C', 1), "
           "('P" + n + "001', 'Aceros Paraná', 'Aceros Paraná S.A.', 'Ana Suárez', "
           "'30-50011122-7', 'Av. Circunvalación 5500', 'Rosario', '341 455-8000', 'P', 0), "
           "('P" + n + "002', 'Pinturas del Sur', 'Pinturas del Sur S.R.L.', 'Diego Varela', "
           "'30-65544433-2', 'Calle 12 nro 344', 'La Plata', '221 483-1200', 'P', 0);\n";
    // These rows come after MA_CUENTAS because their CODIGO refers to it. An engine that enforces
    // the REFERENCES clause would otherwise reject them.
    sql += "INSERT INTO MA_CUENTASADIC (CODIGO, EMAIL, LIMITE_CREDITO, OBSERVACIONES) VALUES "
           "('C" + n + "001', 'compras@ferreteriasm.com.ar', 1500000, 'Paga a 30 días'), "
           "('C" + n + "002', 'pagos@dlitoral.com.ar', 3000000, NULL);\n";
    sql += "INSERT INTO MA_CUENTASSUC (CODIGO, SUCURSAL, DOMICILIO, LOCALIDAD) VALUES "
           "('C" + n + "001', 1, 'San Martín 1450', " + Citar(localidad) + "), "
           "('C" + n + "001', 2, 'Mitre 220', 'Funes');\n";
    // This part has no company number in it, so every demo company gets the same families,
    // articles and general tables. AMOL-115 is inserted as suspended and ESM-SINT4 with zero
    // stock.
    sql += R"SQL(INSERT INTO V_TA_FAMILIAS (IdFamilia, Descripcion) VALUES
  ('01', 'Herramientas'), ('0101', 'Herramientas manuales'), ('0102', 'Herramientas eléctricas'),
  ('02', 'Pinturas'), ('0201', 'Látex'), ('0202', 'Esmaltes');
INSERT INTO V_MA_ARTICULOS (IDARTICULO, DESCRIPCION, IdFamilia, PRECIO, STOCK, PUNTO_PEDIDO, SUSPENDIDO) VALUES
  ('MART-500', 'Martillo carpintero 500 g', '0101', 8950, 42, 10, 0),
  ('DEST-PH2', 'Destornillador Phillips PH2', '0101', 3200, 120, 30, 0),
  ('TALAD-13', 'Taladro percutor 13 mm 750 W', '0102', 96500, 6, 8, 0),
  ('LATEX-20', 'Látex interior blanco 20 l', '0201', 58900, 15, 5, 0),
  ('ESM-SINT4', 'Esmalte sintético negro 4 l', '0202', 41200, 0, 4, 0),
  ('AMOL-115', 'Amoladora angular 115 mm', '0102', 74300, 3, 2, 1);
INSERT INTO V_MA_INSUMOS (IDINSUMO, DESCRIPCION, UNIDAD) VALUES
  ('ENV-20', 'Envase plástico 20 l', 'UN'), ('ETIQ-A4', 'Etiquetas autoadhesivas A4', 'HOJ');
INSERT INTO MA_CONTACTOS (Nombre_y_Apellido, Domicilio, Localidad, Telefono) VALUES
  ('Carla Benítez', 'Córdoba 1020', 'Rosario', '341 15 555-0101'),
  ('Raúl Giménez', 'Italia 455', 'Santa Fe', '342 15 555-0202');
INSERT INTO P_MA_LEGAJOS (LEGAJO, NOMBRE, FECHA_INGRESO) VALUES
  (101, 'Pereyra, Julián', '2019-03-01'), (102, 'Acosta, Lucía', '2021-08-16');
INSERT INTO TA_BANCOS (CODIGO, DESCRIPCION) VALUES
  ('011', 'Banco de la Nación Argentina'), ('072', 'Banco Santander'), ('285', 'Banco Macro');
INSERT INTO TA_PROVINCIAS (CODIGO, DESCRIPCION) VALUES
  ('B', 'Buenos Aires'), ('S', 'Santa Fe'), ('X', 'Córdoba'), ('M', 'Mendoza');
INSERT INTO TA_MONEDAS (CODIGO, DESCRIPCION, COTIZACION) VALUES ('ARS', 'Pesos', 1), ('USD', 'Dólares', 1050);
INSERT INTO V_TA_VENDEDORES (IDVENDEDOR, NOMBRE) VALUES ('V01', 'Sergio Molina'), ('V02', 'Paula Ferreyra');
INSERT INTO V_TA_DEPOSITO (IdDeposito, Descripcion, UnidadNegocio) VALUES ('D01', 'Depósito central', '   1');
INSERT INTO V_TA_UnidadNegocio (Codigo, Descripcion) VALUES ('   1', 'Casa central');
)SQL";
    return sql;
}

void EsquemaEmpresa::CrearBase(const std::string& archivo, std::string_view script) {
    namespace fs = std::filesystem;
    std::error_code ec;
    // If the check itself fails, ec is set and exists returns false, so creation goes ahead and
    // any real problem shows up at open time.
    if (fs::exists(archivo, ec))
        throw ErrorEjecucion(CodigoError::FalloNoEspecificado, "La base de datos ya existe: " + archivo);
    // Errors here are ignored. A missing directory then makes the open fail, and that error is the
    // one reported.
    fs::create_directories(fs::path(archivo).parent_path(), ec);
    sqlite3* db = nullptr;
    // SQLITE_OPEN_CREATE makes a new empty file. Together with the existence check above, an
    // existing database is never opened and written over.
    int rc = sqlite3_open_v2(archivo.c_str(), &db, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE, nullptr);
    std::string error;
    if (rc == SQLITE_OK) {
        // Registration runs before the script because the script names the collation
        // HOLDARA_CI_AS, and SQLite rejects a column collation the connection does not know.
        FuncionesSqlite::Registrar(db);
        // Running the whole script inside one transaction means a failure part-way leaves nothing
        // committed, and SQLite syncs the file once instead of after every statement.
        std::string todo = "BEGIN;\n" + std::string(script) + "\nCOMMIT;";
        char* mensaje = nullptr;
        if (sqlite3_exec(db, todo.c_str(), nullptr, nullptr, &mensaje) != SQLITE_OK) {
            // The fallback text keeps the error string non-empty even without a message, because
            // the check below relies on emptiness to detect failure.
            error = mensaje ? mensaje : "error desconocido";
            sqlite3_free(mensaje);
        }
    } else {
        // SQLite returns a handle together with most open failures, so its message can be read. A
        // null handle means the handle itself could not be allocated.
        error = db ? sqlite3_errmsg(db) : "sin memoria";
    }
    // Closing also covers a failed open, since sqlite3_close accepts the handle SQLite returned
    // and does nothing for a null one. The handle has to be closed before the file is removed.
    sqlite3_close(db);
    if (!error.empty()) {
        // The half-made file is deleted so that a retry does not stop at the existence check.
        // Removal errors go to ec and are ignored.
        fs::remove(archivo, ec);
        throw ErrorEjecucion(CodigoError::FalloNoEspecificado,
                             "No se pudo crear la base de datos " + archivo + ": " + error);
    }
}

}  // namespace holdara
