#pragma once
// The access log of every start (Control_Acceso), the suite's script runner
// that keeps a list of statements in one transaction and records a failed
// one in AUX_ERR, and the date and time patterns of those rows.

#include <cstdint>
#include <ctime>
#include <string>
#include <vector>

#include "db/ado/Errors.h"

namespace holdara {

class ModGlobal;

class ControlAcceso {
public:
    explicit ControlAcceso(ModGlobal& global) : g_(&global) {}

    // Logs the start of the program (Programa empty: this program) under the
    // user's menu task. Never refuses access and shows nothing of its own.
    void VerificaAcceso(const std::string& Programa);

    // Runs the statements as one transaction on the shared connection; on a
    // failure rolls back, records the script in AUX_ERR and tells the operator.
    void GActualizarDatoScript(const std::vector<std::string>& Script, bool& HuboError, int32_t& NroError,
                               bool Controla2627, bool Controla547, std::string& SentenciaEjecutada,
                               std::string& MensajeError, bool MostrarMensaje);

    // Records a failed script; every failing step is skipped silently.
    void GrabarAuxErr(const std::string& Sentencia, int32_t NroError, const std::string& Descripcion);

    // The operator's message for a provider error list: each reported entry as
    // "<native> : <description>" CR LF (all but the last when there are two or
    // more). MensajeError follows the same rules; 2627 / 547 when controlled
    // give an empty message and the first description in MensajeError.
    static std::string MensajeDeErrores(const Errors& errores, bool Controla2627, bool Controla547,
                                        std::string& MensajeError);

    static std::string FormatoFechaHora(std::time_t momento = std::time(nullptr));
    static std::string FormatoFecha(std::time_t momento = std::time(nullptr));
    static std::string FormatoHora(std::time_t momento = std::time(nullptr));

private:
    ModGlobal* g_;
};

}  // namespace holdara
