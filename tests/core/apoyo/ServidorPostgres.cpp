#include "apoyo/ServidorPostgres.h"

#include <unistd.h>

#include <cctype>
#include <cstdlib>
#include <stdexcept>

#include "db/ado/CadenaConexion.h"
#include "db/odbc/CadenaOdbc.h"
#include "db/odbc/MotorOdbc.h"

namespace holdara::pruebas {

namespace {

bool IgualSinCaso(const std::string& a, const char* b) {
    std::string x = a, y = b;
    for (auto& c : x) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    for (auto& c : y) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return x == y;
}

// Opens the engine on a database, PostgreSQL's SQL passing untouched.
void Abrir(MotorOdbc& m, const std::string& base) {
    DescripcionConexion d;
    d.Tipo = DescripcionConexion::TipoMotor::Odbc;
    d.DialectoEsperado = Dialecto::Postgres;
    d.CadenaOdbc = CadenaPostgres(base);
    d.BaseDatos = base;
    m.Abrir(d);
}

}  // namespace

std::string CadenaPostgres() {
    const char* v = std::getenv("HOLDARA_PRUEBA_POSTGRESQL");
    return v ? v : "";
}

std::string FaltaPostgres() {
    if (CadenaPostgres().empty()) return "HOLDARA_PRUEBA_POSTGRESQL not set (./test.sh starts a server)";
    return {};
}

std::string CadenaPostgres(const std::string& base) {
    std::string r;
    bool puesta = false;
    for (const auto& [k, v] : CadenaOdbc::Analizar(CadenaPostgres())) {
        if (IgualSinCaso(k, "Database")) {
            r += "Database=" + base + ";";
            puesta = true;
        } else {
            r += k + "=" + v + ";";  // the script's own values need no quoting
        }
    }
    if (!puesta) r += "Database=" + base + ";";
    return r;
}

std::string CrearBasePostgres(const std::string& nombre) {
    std::string base;
    for (char c : nombre) base += static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    base = "p" + std::to_string(::getpid()) + "_" + base;
    MotorOdbc m;
    Abrir(m, "postgres");
    m.Ejecutar("DROP DATABASE IF EXISTS \"" + base + "\" WITH (FORCE)");
    m.Ejecutar("CREATE DATABASE \"" + base + "\" TEMPLATE template0 ENCODING 'UTF8'");
    // A role with no right to write, for permission-denied tests (SET ROLE).
    m.Ejecutar("DO $$ BEGIN CREATE ROLE holdara_lector NOLOGIN; EXCEPTION WHEN duplicate_object THEN NULL; END $$");
    m.Cerrar();
    return base;
}

std::string CadenaEsquemaPostgres(const std::string& base, const std::string& esquema) {
    MotorOdbc m;
    Abrir(m, "postgres");
    try {
        m.Ejecutar("CREATE DATABASE \"" + base + "\" TEMPLATE template0 ENCODING 'UTF8'");
    } catch (const ErrorMotor&) {
        // Made by an earlier test or by another process at the same time.
    }
    m.Ejecutar("DO $$ BEGIN CREATE ROLE holdara_lector NOLOGIN; EXCEPTION WHEN duplicate_object OR unique_violation THEN NULL; END $$");
    m.Cerrar();
    MotorOdbc e;
    Abrir(e, base);
    e.Ejecutar("DROP SCHEMA IF EXISTS \"" + esquema + "\" CASCADE");
    e.Ejecutar("CREATE SCHEMA \"" + esquema + "\"");
    e.Cerrar();
    return CadenaPostgres(base) + "ConnSettings={SET search_path TO \"" + esquema + "\"};";
}

std::string CadenaNativa(const std::string& cadenaOdbc) {
    std::string r = "Provider=PostgreSQL;";
    for (const auto& [k, v] : CadenaOdbc::Analizar(cadenaOdbc)) {
        if (IgualSinCaso(k, "Servername")) r += "Server=" + v + ";";
        else if (IgualSinCaso(k, "Port")) r += "Port=" + v + ";";
        else if (IgualSinCaso(k, "Database")) r += "Database=" + v + ";";
        else if (IgualSinCaso(k, "UID")) r += "User ID=" + v + ";";
        else if (IgualSinCaso(k, "PWD")) r += "Password=" + v + ";";
        else if (IgualSinCaso(k, "ConnSettings")) {
            // SET search_path TO "schema": the schema's name.
            size_t a = v.find('"'), b = v.rfind('"');
            if (a != std::string::npos && b > a) r += "Search Path=" + v.substr(a + 1, b - a - 1) + ";";
        }
    }
    return r;
}

std::string CadenaOdbcDe(const std::string& cadena) {
    for (const auto& [k, v] : CadenaOdbc::Analizar(cadena))
        if (IgualSinCaso(k, "Provider"))
            return CadenaConexion::Interpretar(cadena, "", "", OpcionesConexion{}).CadenaOdbc;
    return cadena;
}

void EjecutarEnPostgres(const std::string& base, const std::string& sql) {
    MotorOdbc m;
    Abrir(m, base);
    m.Ejecutar(sql);
    m.Cerrar();
}

}  // namespace holdara::pruebas
