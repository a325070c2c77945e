/*
 * Builds the error dialog's message, title and log line, and runs the dialog in two ways:
 * GTratamientoErrores logs to the temporary folder, TratamientoErroresBaseDatos to the database
 * object's file or to the program folder. Both return the message box's answer and swallow any
 * failure to write the log. The Dialogo functions wrap them as procedure dialogs; they capture
 * references whose targets must stay alive.
 */
#include "comun/TratamientoErrores.h"

#include <cstdio>

#include "startup/Aplicacion.h"
#include "ui/InterfazUsuario.h"
#include "util/Archivos.h"
#include "util/Cp1252.h"
#include "util/InfoSistema.h"
#include "util/Utilidades.h"

namespace holdara {

namespace {

constexpr int kEstiloPredeterminado = Estilo::AbortarReintentarIgnorar | Estilo::Critico;  // 18

std::string ParteRutina(const std::optional<std::string>& rutina) {
    return rutina ? " - " + *rutina : std::string();
}

// Windows-1252 bytes of the line with its CR LF.
std::string BytesLinea(const std::optional<std::string>& rutina, const std::string& mensaje, int respuesta) {
    // The line is built as UTF-8 text and becomes Windows-1252 bytes only here, when it is about
    // to be written.
    return Cp1252::DesdeUtf8(LineaRegistroError(std::time(nullptr), rutina, mensaje, respuesta)) + "\r\n";
}

}  // namespace

std::string MensajeError(const ErrorRegistro& error) {
    // Masking runs over the whole joined message, and both the dialog and the log line use that
    // same text.
    return Utilidades::OcultarClaves("Ha ocurrido el Siguiente Error (" + std::to_string(error.Numero) + ") " +
                                     Utilidades::Recortar(error.Descripcion));
}

std::string TituloError(const ErrorRegistro& error, const std::optional<std::string>& rutina, std::string_view sufijo) {
    return error.Fuente + ParteRutina(rutina) + std::string(sufijo);
}

std::string PalabraRespuesta(int respuesta) {
    switch (respuesta) {
        case Respuesta::Cancelar: return "Cancelar";
        case Respuesta::Abortar: return "Abortar";
        case Respuesta::Reintentar: return "Reintentar";
        case Respuesta::Ignorar: return "Ignorar";
        case Respuesta::Si: return "Sí";
        case Respuesta::No: return "No";
        default: return {};
    }
}

std::string LineaRegistroError(std::time_t momento, const std::optional<std::string>& rutina,
                               const std::string& mensaje, int respuesta) {
    std::tm t{};
    localtime_r(&momento, &t);
    char fecha[80];
    // Month comes first, then day, then a four-digit year; tm_mon counts from zero and tm_year
    // from 1900, hence the +1 and the +1900.
    std::snprintf(fecha, sizeof fecha, "%02d-%02d-%04d %02d:%02d:%02d", t.tm_mon + 1, t.tm_mday, t.tm_year + 1900,
                  t.tm_hour, t.tm_min, t.tm_sec);
    std::string texto = mensaje;
    for (char& c : texto)
        if (c == '\r' || c == '\n') c = ' ';
    texto = Utilidades::Recortar(texto);
    // ParteRutina gives " - label", trimmed here to "- label"; with no label the part is empty,
    // which leaves two blanks between "Rutina:" and "Mensaje".
    return std::string(fecha) + " Rutina: " + Utilidades::Recortar(ParteRutina(rutina)) + " Mensaje " + texto +
           " Respondió : " + PalabraRespuesta(respuesta);
}

std::string CarpetaRegistroG() {
    // As the suite always did: the test reads temp, the folder comes from tmp.
    std::string carpeta;
    // tmp is read only when temp is non-empty; an unset temp, or a tmp that is empty or blank,
    // falls back to the system temporary folder.
    if (!InfoSistema::Entorno("temp").empty()) carpeta = InfoSistema::Entorno("tmp");
    carpeta = Utilidades::Recortar(carpeta);
    if (carpeta.empty()) carpeta = InfoSistema::CarpetaTemporal();
    carpeta = Utilidades::NormalizarRuta(carpeta);
    if (carpeta.empty() || carpeta.back() != '/') carpeta += '/';
    return carpeta;
}

int GTratamientoErrores(const Aplicacion& app, const ErrorRegistro& CodErr, std::optional<int> Botones,
                        std::optional<std::string> Rutina) {
    int fd = -1;
    try {
        // The log is opened before the zero check, so even error 0 opens it and then closes it
        // unwritten.
        fd = Archivos::AbrirAnexar(CarpetaRegistroG() + std::string(NombreArchivoErrores));
    } catch (...) {
        fd = -1;  // no log this time; the dialog still runs
    }
    const std::string mensaje = MensajeError(CodErr);
    const std::string titulo = TituloError(CodErr, Rutina, SufijoTituloG);
    if (CodErr.Numero == 0) {
        Archivos::Cerrar(fd);
        return 0;
    }
    // The log line records the answer, so it can only be written after the user replies.
    int respuesta = app.Ui().MsgBox(mensaje, Botones.value_or(kEstiloPredeterminado), titulo);
    try {
        Archivos::AnexarEntero(fd, BytesLinea(Rutina, mensaje, respuesta));
    } catch (...) {
    }
    Archivos::Cerrar(fd);
    return respuesta;
}

int TratamientoErroresBaseDatos(InterfazUsuario& ui, const std::string& carpetaPrograma,
                                const std::string& archivoErrores, const ErrorRegistro& CodErr,
                                std::optional<int> Botones, std::optional<std::string> Rutina) {
    std::string ruta = archivoErrores;
    // An empty archivoErrores falls back to the program folder, given a trailing slash, plus
    // QLERR.LOG.
    if (ruta.empty()) {
        ruta = carpetaPrograma;
        if (ruta.empty() || ruta.back() != '/') ruta += '/';
        ruta = Archivos::ResolverSinMayusculas(ruta + std::string(NombreArchivoErrores));
    }
    const std::string mensaje = MensajeError(CodErr);
    const std::string titulo = TituloError(CodErr, Rutina, SufijoTituloBaseDatos);
    // Unlike the G twin, this one returns on error 0 before touching the log, and it opens the
    // file only after the dialog, inside the same try.
    if (CodErr.Numero == 0) return 0;
    int respuesta = ui.MsgBox(mensaje, Botones.value_or(kEstiloPredeterminado), titulo);
    try {
        int fd = Archivos::AbrirAnexar(ruta);
        Archivos::AnexarEntero(fd, BytesLinea(Rutina, mensaje, respuesta));
        Archivos::Cerrar(fd);
    } catch (...) {
    }
    return respuesta;
}

DialogoError DialogoG(const Aplicacion& app, std::optional<std::string> rutina) {
    // app is captured by reference and rutina by value, so the label is fixed when the dialog is
    // made.
    return [&app, rutina](const ErrorRegistro& e) { return GTratamientoErrores(app, e, std::nullopt, rutina); };
}

DialogoError DialogoBaseDatos(InterfazUsuario& ui, std::string carpetaPrograma, const std::string& archivoErrores,
                              std::optional<std::string> rutina) {
    // archivoErrores stays a reference, so each failure reads its current value; the program
    // folder is copied once.
    return [&ui, carpeta = std::move(carpetaPrograma), &archivoErrores, rutina](const ErrorRegistro& e) {
        return TratamientoErroresBaseDatos(ui, carpeta, archivoErrores, e, std::nullopt, rutina);
    };
}

}  // namespace holdara
