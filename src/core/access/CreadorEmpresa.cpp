/*
 * Creates company databases, either as local files in the data folder when no server is set, or on
 * a SQL Server or PostgreSQL server, and lists them in BASES.TXT. CrearEmpresa checks the name,
 * refuses one that exists under any letter case, creates the schema through Crear and then
 * registers the database. CrearGrupoDemo does the same for three demo databases plus the
 * statistics one, and CrearEnlacesDemo writes the group link keys into each demo's configuration
 * table. Each step opens its own ConexionEmpresa through Abrir, and creadas_ and registradas_
 * record the names this object created and listed.
 */
#include "access/CreadorEmpresa.h"

#include <filesystem>

#include "access/ArchivoBases.h"
#include "access/ConexionEmpresa.h"
#include "access/LectorBases.h"
#include "comun/ErrorRegistro.h"
#include "db/DB_Dll.h"
#include "db/ado/Connection.h"
#include "db/ado/Recordset.h"
#include "db/esquema/EsquemaEmpresa.h"
#include "startup/AlmacenConfiguracion.h"
#include "startup/Ajustes.h"
#include "startup/Aplicacion.h"
#include "startup/ModGlobal.h"
#include "util/Archivos.h"
#include "util/Utilidades.h"

namespace holdara {

namespace {
constexpr const char* kServidorLocal = "(local)";
// Order matters: a demo's position, counted from 1, is the number passed to SqlDemo.
const char* const kDemo[] = {"DEMO_NORTE", "DEMO_CENTRO", "DEMO_SUR"};

// One demo company's link: its GRP_ keys as the group window writes them.
struct EnlaceDemo {
    const char* Base;
    const char* Destino;  // a demo database, or "" for a link switched off
    const char* Tipos;
    const char* Checks;
    const char* Tablas;
};
// The demos form a chain: NORTE links to CENTRO, CENTRO links to SUR, and SUR's link is switched
// off.
const EnlaceDemo kEnlacesDemo[] = {
    {"DEMO_NORTE", "DEMO_CENTRO", "111", "110000", "MA_CUENTAS|MA_CUENTASADIC|MA_CUENTASSUC|V_MA_ARTICULOS|V_MA_INSUMOS|"},
    {"DEMO_CENTRO", "DEMO_SUR", "110", "000000", "TA_BANCOS|TA_PROVINCIAS|TA_MONEDAS|TA_PERCEPCIONES|"},
    {"DEMO_SUR", "", "111", "000000", ""},
};
// These are the eight keys checked before writing; if any one is already present, that demo is
// left untouched.
const char* const kClavesGrupo[] = {"GRP_Empresa", "GRP_Deshabilitado", "GRP_Tipos", "GRP_Server",
                                    "GRP_Base",    "GRP_User",          "GRP_Checks", "GRP_Tablas"};

// A table of DEMO_CENTRO's own: its perceptions are local, not the group's.
constexpr const char* kPercepciones =
    "CREATE TABLE TA_PERCEPCIONES (CODIGO VARCHAR(5) NOT NULL PRIMARY KEY, DESCRIPCION VARCHAR(60) NULL, "
    "ALICUOTA NUMERIC(9, 4) NULL)";
constexpr const char* kFilasPercepciones =
    "INSERT INTO TA_PERCEPCIONES (CODIGO, DESCRIPCION, ALICUOTA) VALUES ('IIBB', 'Ingresos Brutos Córdoba', 2.5)";

}  // namespace

bool CreadorEmpresa::NombreValido(const std::string& Base) {
    // A database name becomes a file name: letters, digits and "_" only.
    if (Base.empty() || Base.size() > 64) return false;
    // Only ASCII letters, digits and "_" count, so a name with "ñ" or "-" is refused.
    for (char c : Base)
        if (!((c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '_')) return false;
    return true;
}

std::string CreadorEmpresa::ArchivoBase(const std::string& Base) const {
    // The data folder is joined directly to the name, with no separator added here.
    return g_->Config().CarpetaDatos() + Base + ".db";
}

std::string CreadorEmpresa::Servidor() const { return servidor_ ? servidor_->Nombre : kServidorLocal; }

std::string CreadorEmpresa::NombreRegistrado(const std::string& Base) const {
    // Example: the base "demo_norte" with no server gives "DEMO_NORTE / (LOCAL)".
    return Utilidades::Mayusculas(Base) + " / " + Utilidades::Mayusculas(Servidor());
}

std::unique_ptr<ConexionEmpresa> CreadorEmpresa::Abrir(const std::string& Base) const {
    auto conexion = std::make_unique<ConexionEmpresa>(g_->App().CarpetaPrograma());
    // Without a server, the connection goes to "(local)" with the database name as both user and
    // password.
    bool abierta = servidor_ ? conexion->Abrir(servidor_->Nombre, Base, servidor_->Usuario, servidor_->Clave)
                             : conexion->Abrir(kServidorLocal, Base, Base, Base);
    if (!abierta)
        throw ErrorEjecucion(CodigoError::FalloNoEspecificado,
                             "No se pudo abrir " + Base + " en " + Servidor() + ": " + conexion->Motivo());
    return conexion;
}

namespace {

// The server's own database, where databases are made and listed.
bool EsPostgres(ModGlobal& g, const std::string& servidor) {
    // The server name is trimmed and upper-cased before it is looked up in the configured set of
    // PostgreSQL servers.
    return g.Config().ServidoresPostgres().count(Utilidades::Mayusculas(Utilidades::Recortar(servidor))) > 0;
}

}  // namespace

std::string CreadorEmpresa::Existente(const std::string& Base) const {
    if (!servidor_) {
        std::error_code ec;
        // The file name is matched ignoring letter case, so the stem returned is the name as
        // spelled on disk, which may differ from Base.
        const std::filesystem::path archivo = Archivos::ResolverSinMayusculas(ArchivoBase(Base));
        return std::filesystem::exists(archivo, ec) ? archivo.stem().string() : std::string();
    }
    const bool postgres = EsPostgres(*g_, servidor_->Nombre);
    // Listing goes through the server's administrative database: postgres on PostgreSQL, master
    // otherwise.
    auto admin = Abrir(postgres ? "postgres" : "master");
    // Base is letters, digits and "_" only (NombreValido), so it can stand in the text.
    Recordset rs = admin->Global().DB().gCnn().EjecutarEnMotor(
        postgres ? "SELECT datname FROM pg_database WHERE lower(datname) = lower('" + Base + "') ORDER BY datname"
                 : "SELECT name FROM sys.databases WHERE UPPER(name) = UPPER(N'" + Base + "') ORDER BY name");
    // Both queries compare names ignoring letter case; the first name is returned, or an empty
    // string when nothing matches.
    return rs.Eof() ? std::string() : Utilidades::NuloATexto(rs.Fields(0L).Value());
}

void CreadorEmpresa::Crear(const std::string& Base, std::string_view script) {
    if (servidor_) CrearEnServidor(Base, script);
    else EsquemaEmpresa::CrearBase(ArchivoBase(Base), script);
    // A name is recorded only after creation succeeded; an exception skips this line.
    creadas_.push_back(Base);
}

void CreadorEmpresa::CrearEnServidor(const std::string& Base, std::string_view script) {
    const bool postgres = EsPostgres(*g_, servidor_->Nombre);
    const std::string admin = postgres ? "postgres" : "master";
    if (Existe(Base))
        throw ErrorEjecucion(CodigoError::FalloNoEspecificado,
                             "La base de datos ya existe: " + Existente(Base) + " en " + servidor_->Nombre);
    // The name keeps its letter case on PostgreSQL, as the connection names it.
    Abrir(admin)->Global().DB().gCnn().EjecutarEnMotor(
        postgres ? "CREATE DATABASE \"" + Base + "\" TEMPLATE template0 ENCODING 'UTF8'"
                 : "CREATE DATABASE [" + Base + "]");
    // The schema runs in one transaction on a connection to the new database; CREATE DATABASE
    // itself ran earlier, outside that transaction.
    try {
        auto conexion = Abrir(Base);
        Connection& cnn = conexion->Global().DB().gCnn();
        cnn.BeginTrans();
        for (const std::string& sentencia : EsquemaEmpresa::SentenciasServidor(script)) cnn.Execute(sentencia);
        cnn.CommitTrans();
    } catch (const std::exception& e) {
        // The database this command made goes, so that the command can be run again.
        try {
            Abrir(admin)->Global().DB().gCnn().EjecutarEnMotor(
                postgres ? "DROP DATABASE IF EXISTS \"" + Base + "\" WITH (FORCE)"
                         : "IF DB_ID(N'" + Base + "') IS NOT NULL DROP DATABASE [" + Base + "]");
        } catch (const std::exception&) {
        }
        // A failed drop is ignored, so the original cause is the one reported.
        throw ErrorEjecucion(CodigoError::FalloNoEspecificado, "No se pudo crear la base de datos " + Base + " en " +
                                                                   servidor_->Nombre + ": " +
                                                                   RegistroDeExcepcion(e).Descripcion);
    }
}

bool CreadorEmpresa::Registrada(const std::string& Base) const {
    try {
        LectorBases lector(RutaBases(Utilidades::NormalizarRuta(g_->App().CarpetaPrograma())));
        EntradaBase e;
        while (lector.Siguiente(e)) {
            // Without a server, only the text before the first ":" of the listed server is
            // compared, so an entry with a ":" suffix still matches "(local)".
            std::string servidor = servidor_ ? e.Servidor : e.Servidor.substr(0, e.Servidor.find(':'));
            if (Utilidades::IgualesSinMayusculas(Utilidades::Recortar(e.Base), Base) &&
                Utilidades::IgualesSinMayusculas(Utilidades::Recortar(servidor), Servidor()))
                return true;
        }
    } catch (const ErrorEjecucion&) {
    }
    // An unreadable list counts as not registered, so Registrar goes on to append.
    return false;
}

bool CreadorEmpresa::Registrar(const std::string& Base) {
    // A database already listed gives false without writing, so repeated calls add only one entry.
    if (Registrada(Base)) return false;
    if (servidor_)
        AgregarBase(g_->App(), g_->Util(), NombreRegistrado(Base), Base, servidor_->Usuario, servidor_->Clave,
                    servidor_->Nombre);
    else
        AgregarBase(g_->App(), g_->Util(), NombreRegistrado(Base), Base, Base, Base, kServidorLocal);
    registradas_.push_back(Base);
    return true;
}

bool CreadorEmpresa::CrearEmpresa(const std::string& Base) {
    if (!NombreValido(Base))
        throw ErrorEjecucion(CodigoError::ArgumentoInvalido,
                             "El nombre de la base de datos debe tener solo letras, números y \"_\": " + Base);
    // One database per name whatever its letter case: demo_norte is DEMO_NORTE.
    if (const std::string existente = Existente(Base); !existente.empty())
        throw ErrorEjecucion(CodigoError::FalloNoEspecificado,
                             "La base de datos ya existe: " + existente + " en " + Servidor() +
                                 (existente != Base ? " (los nombres de bases no distinguen mayúsculas)" : ""));
    Crear(Base, EsquemaEmpresa::SqlEmpresa());
    try {
        // By this point the database exists, so a registration failure is reported as a database
        // that was created but not listed.
        return Registrar(Base);
    } catch (const std::exception& e) {
        throw ErrorEjecucion(CodigoError::FalloNoEspecificado, "La base de datos " + Base + " se creó en " + Servidor() +
                                                                   " pero no se registró en BASES.TXT: " +
                                                                   RegistroDeExcepcion(e).Descripcion);
    }
}

std::vector<std::string> CreadorEmpresa::CrearEnlacesDemo() {
    std::vector<std::string> enlazadas;
    for (const EnlaceDemo& enlace : kEnlacesDemo) {
        const std::string base = enlace.Base;
        auto conexion = Abrir(base);
        ModGlobal& g = conexion->Global();
        // The configuration table name is set on this connection's own program state before the
        // store is built from it.
        g.gTablaConfiguracion = "TA_CONFIGURACION";
        AlmacenConfiguracion almacen(g);
        // A missing key reads as one blank; any other answer is a key that exists.
        bool tieneClaves = false;
        for (const char* clave : kClavesGrupo) tieneClaves = tieneClaves || almacen.Cfg(clave) != " ";
        if (tieneClaves) continue;

        DB_Dll& db = g.DB();
        Connection& cnn = db.gCnn();
        // An empty Destino marks a link switched off: GRP_Deshabilitado then gets "1", and the
        // company, server and user keys are left blank.
        const bool apagado = *enlace.Destino == '\0';
        const std::string destino = enlace.Destino;
        // The perception table and all eight keys go in one transaction, so a demo gets either the
        // whole link or none of it.
        cnn.BeginTrans();
        try {
            if (base == "DEMO_CENTRO" && !db.ExisteTablaDB("TA_PERCEPCIONES")) {
                cnn.Execute(kPercepciones);
                cnn.Execute(kFilasPercepciones);
            }
            auto grabar = [&](const char* clave, const std::string& valor, const std::string& aux = {}) {
                if (!almacen.GrabaDfg(clave, Valor(valor), aux, false, "DATOS", true))
                    throw ErrorEjecucion(CodigoError::FalloNoEspecificado,
                                         std::string("No se pudo grabar la clave ") + clave + " en " + base);
            };
            // Example: for DEMO_NORTE with no server, GRP_Empresa becomes "DEMO_CENTRO / (LOCAL)"
            // and GRP_Server becomes "(local)".
            grabar("GRP_Empresa", apagado ? "" : NombreRegistrado(destino));
            grabar("GRP_Deshabilitado", apagado ? "1" : "0");
            grabar("GRP_Tipos", enlace.Tipos);
            grabar("GRP_Server", apagado ? "" : Servidor());
            grabar("GRP_Base", destino);
            grabar("GRP_User", apagado ? "" : "dbo");
            grabar("GRP_Checks", enlace.Checks);
            // GRP_Tablas keeps an empty value and carries the table list in the auxiliary field.
            grabar("GRP_Tablas", "", enlace.Tablas);
            cnn.CommitTrans();
        } catch (...) {
            try {
                // Errors from the rollback itself are swallowed, so the original exception is the
                // one rethrown.
                cnn.RollbackTrans();
            } catch (const ErrorEjecucion&) {
            }
            throw;
        }
        // Only demos written in this call are returned; those skipped because they already had
        // keys are left out.
        enlazadas.push_back(base);
    }
    return enlazadas;
}

void CreadorEmpresa::CrearEstadisticas() {
    // The statistics database is created only once and is not registered in BASES.TXT.
    if (!Existe("QL_ESTADISTICAS")) Crear("QL_ESTADISTICAS", EsquemaEmpresa::SqlEstadisticas());
}

std::vector<std::string> CreadorEmpresa::CrearGrupoDemo() {
    std::vector<std::string> nombres;
    int numero = 0;
    for (const char* base : kDemo) {
        ++numero;
        nombres.emplace_back(base);
        // An existing demo database is kept as it is but still passed to Registrar, which does
        // nothing when it is already listed.
        if (!Existe(base))
            Crear(base, std::string(EsquemaEmpresa::SqlEmpresa()) + EsquemaEmpresa::SqlDemo(numero, base));
        Registrar(base);
    }
    CrearEstadisticas();
    // All three names are returned, whether or not they were created in this call.
    return nombres;
}

}  // namespace holdara
