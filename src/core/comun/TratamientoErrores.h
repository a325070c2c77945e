#pragma once
// The uniform error dialog and its log, in the two twins the program uses:
// GTratamientoErrores for every procedure outside the database layer (log in
// the temporary folder), TratamientoErroresBaseDatos for the database object
// (log in the program folder or its ArchivoErrores). Both show
//   "Ha ocurrido el Siguiente Error (<number>) <description>"
// titled source + " - " + label + " Aviso al operador!!! - 2 " (or "- 5 "),
// style 18 unless given, and append one line per answered dialog to
// QLERR.LOG (Windows-1252, CR LF). Error 0 shows nothing and returns 0. A log
// that cannot be written never stops the dialog. Neither ever throws.
//
// As the dialog of a procedure:
//   Procedimiento(Politica::ReintentarIgnorar, DialogoG(app, "Cfg")).Paso(...)...

#include <cstdint>
#include <ctime>
#include <optional>
#include <string>
#include <string_view>

#include "comun/ErrorRegistro.h"
#include "comun/Procedimiento.h"

namespace holdara {

class Aplicacion;
class InterfazUsuario;

constexpr std::string_view SufijoTituloG = " Aviso al operador!!! - 2 ";
constexpr std::string_view SufijoTituloBaseDatos = " Aviso al operador!!! - 5 ";
constexpr std::string_view NombreArchivoErrores = "QLERR.LOG";

int GTratamientoErrores(const Aplicacion& app, const ErrorRegistro& CodErr, std::optional<int> Botones = {},
                        std::optional<std::string> Rutina = {});

// The database object's twin; DB_Dll::TratamientoErrores passes its program
// folder and its ArchivoErrores (empty: program folder + QLERR.LOG).
int TratamientoErroresBaseDatos(InterfazUsuario& ui, const std::string& carpetaPrograma,
                                const std::string& archivoErrores, const ErrorRegistro& CodErr,
                                std::optional<int> Botones = {}, std::optional<std::string> Rutina = {});

// Procedure dialogs. `app`, `ui` and `archivoErrores` must outlive the dialog;
// archivoErrores is read at each failure, so later changes count.
DialogoError DialogoG(const Aplicacion& app, std::optional<std::string> rutina = {});
DialogoError DialogoBaseDatos(InterfazUsuario& ui, std::string carpetaPrograma, const std::string& archivoErrores,
                              std::optional<std::string> rutina = {});

// --- pieces both twins share (exposed for the database object and tests) ---

// "Ha ocurrido el Siguiente Error (n) description", description trimmed and
// any password in it masked.
std::string MensajeError(const ErrorRegistro& error);
// Source + label part + suffix.
std::string TituloError(const ErrorRegistro& error, const std::optional<std::string>& rutina,
                        std::string_view sufijo);
// "Cancelar", "Abortar", "Reintentar", "Ignorar", "Sí", "No", or empty.
std::string PalabraRespuesta(int respuesta);
// One log line without its line end (UTF-8): "MM-dd-yyyy HH:mm:ss Rutina: - label Mensaje ... Respondió : word".
// Line ends inside the message become blanks, so one event stays one line.
std::string LineaRegistroError(std::time_t momento, const std::optional<std::string>& rutina,
                               const std::string& mensaje, int respuesta);
// The folder GTratamientoErrores logs to, ending in "/": the variable tmp
// when temp is set, else InfoSistema::CarpetaTemporal().
std::string CarpetaRegistroG();

}  // namespace holdara
