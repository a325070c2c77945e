#pragma once
// What the access dialog does beyond its own boxes: "Registrar" checks the
// typed connection on the shared database object and adds it to BASES.TXT,
// then hands it to the suite's ODBC program; ExisteBaseDeDatos tries a
// connection; EjecutarCmdRegDB runs a command and waits for it.

#include <string>
#include <vector>

namespace holdara {

class ModGlobal;
class ModeloAcceso;

class RegistroConexion {
public:
    explicit RegistroConexion(ModGlobal& global);
    virtual ~RegistroConexion() = default;

    // "Registrar": the typed connection is looked up in BASES.TXT (an entry
    // already there is reported and nothing else happens), tried with the
    // suite's convention login (the database name as user and password), then
    // with the typed user and password through OpenServerADODB; when either
    // connects it is appended to BASES.TXT. The ODBC program is then started
    // when the program folder has it, the shared connection is closed and the
    // list read again. The port box shows the port value (0 or none: 1433).
    // Failures of a step go to the registration's own table: 3704,
    // -2147023840, 1056, 440 and 20480 go on with the next step; any other is
    // shown as "SQL Server start failed." and the registration goes on with
    // the ODBC program.
    void CmdRegistrar_Click(ModeloAcceso& modelo);

    // Whether a connection with these parameters opens, tried on the shared
    // object's connection, which is closed afterwards in every case. Never
    // reports anything.
    virtual bool ExisteBaseDeDatos(const std::string& Servidor, const std::string& Dbname,
                                   const std::string& Usuario, const std::string& Password,
                                   const std::string& Proveedor);

    // Runs the command line (split by ProcesoHijo::DividirLinea, started
    // without a shell; a program name without "/" is looked up in PATH) and
    // waits for it while the interface processes its pending events. False,
    // with ErrDevuelto "Error al ejecutar el comando", when it cannot be
    // started. The exit code is not examined.
    bool EjecutarCmdRegDB(const std::string& Archivo, std::string& ErrDevuelto);

    // The registration key: database and server trimmed and in upper case,
    // joined by " / ", the server cut before its first ":".
    static std::string ClaveRegistro(const std::string& baseDatos, const std::string& servidor);

    // The suite's ODBC program in the program folder: "ODBC.exe", else "ODBC"
    // (names matched ignoring case); empty when there is none.
    std::string ProgramaOdbc() const;

    // Error numbers after which the registration goes on with the next step.
    static bool ErrorTolerado(int32_t numero);

private:
    ModGlobal* global_;
};

// Installs "Registrar" and "Crear Acceso Directo" in an access dialog about
// to be shown (ModGlobal::AlPrepararAcceso).
void PrepararAcceso(ModGlobal& global, ModeloAcceso& modelo);

}  // namespace holdara
