/*
 * Opens a company database on a private program state whose console interface writes into a string
 * stream. When the connection fails, it builds a one-line reason from the connection's errors or
 * from that stream, with passwords hidden.
 */
#include "access/ConexionEmpresa.h"

#include "db/DB_Dll.h"
#include "db/ado/Ado.h"
#include "db/ado/Connection.h"
#include "util/Utilidades.h"

namespace holdara {

namespace {
using U = Utilidades;
}  // namespace

ConexionEmpresa::ConexionEmpresa(const std::string& carpetaPrograma)
    : ui_(avisos_), app_(ui_, carpetaPrograma), global_(app_) {}

ConexionEmpresa::~ConexionEmpresa() = default;

bool ConexionEmpresa::Abrir(const std::string& servidor, const std::string& base, const std::string& usuario,
                            const std::string& clave, const std::string& cadena, int segundos) {
    motivo_.clear();
    DB_Dll& db = global_.DB();
    db.gServidor = servidor;
    db.gDBName = base;
    db.gUsuario = usuario;
    db.gUserPassWord = clave;
    Connection& cnn = db.gCnn();
    cnn.ConnectionTimeout(segundos);
    cnn.CommandTimeout(segundos);
    db.OpenServerADODB(false, adUseClient, cadena, false, false);
    // The connection counts as open only when both the flag and the connection state say so.
    if (db.gOpenFlag && cnn.State() == adStateOpen) return true;

    Errors& errores = cnn.Errors();
    if (errores.Count() > 0) motivo_ = errores.Item(0).Description;
    // The fallbacks run in order: the first driver error, then the first line the silent interface
    // received, then a fixed text.
    if (U::Recortar(motivo_).empty()) motivo_ = Avisos().substr(0, Avisos().find('\n'));
    if (U::Recortar(motivo_).empty()) motivo_ = "la conexión no se abrió";
    motivo_ = U::OcultarClaves(motivo_);
    // Passwords shorter than three characters are not masked. For "abc123", "login abc123 failed"
    // becomes "login **** failed", and the search resumes past the inserted "****".
    if (clave.size() >= 3)
        for (size_t p = motivo_.find(clave); p != std::string::npos; p = motivo_.find(clave, p + 4))
            motivo_.replace(p, clave.size(), "****");
    for (char& c : motivo_)
        if (c == '\r' || c == '\n' || c == '\t') c = ' ';
    motivo_ = U::Recortar(motivo_);
    return false;
}

}  // namespace holdara
