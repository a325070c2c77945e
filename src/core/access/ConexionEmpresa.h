#pragma once
// A company database opened on a connection of its own, apart from the
// program's shared one: a program state of its own (ModGlobal, with its own
// database object and configuration table name) whose UI door shows nothing.
// What that door would have shown is kept (Avisos) instead, so that a caller
// on any thread can tell what went wrong without a dialog.

#include <memory>
#include <sstream>
#include <string>

#include "startup/Aplicacion.h"
#include "startup/ModGlobal.h"
#include "ui/InterfazConsola.h"

namespace holdara {

class ConexionEmpresa {
public:
    explicit ConexionEmpresa(const std::string& carpetaPrograma);
    ~ConexionEmpresa();
    ConexionEmpresa(const ConexionEmpresa&) = delete;
    ConexionEmpresa& operator=(const ConexionEmpresa&) = delete;

    // Opens the database as the program connects to a server (the connection
    // string built from these fields, or `cadena` when given), with the login
    // time-out and every statement's time-out set to `segundos`. The user
    // counts as an administrator (no confidential views). False when it did
    // not open; Motivo then says why.
    bool Abrir(const std::string& servidor, const std::string& base, const std::string& usuario,
               const std::string& clave, const std::string& cadena = {}, int segundos = 15);

    ModGlobal& Global() { return global_; }
    // What the silent UI door was told, one line each ("" when nothing).
    std::string Avisos() const { return avisos_.str(); }
    // Why the last Abrir failed, one line without passwords.
    const std::string& Motivo() const { return motivo_; }

private:
    std::ostringstream avisos_;
    InterfazConsola ui_;
    Aplicacion app_;
    ModGlobal global_;
    std::string motivo_;
};

}  // namespace holdara
