/*
 * Reads BASES.TXT through a 64 KiB buffer over a raw file descriptor. Ver peeks at the next byte
 * and refills the buffer through Llenar once it is spent; Avanzar consumes that byte. LeerCampo
 * builds one field from the runs that TomarHasta copies, consumes the field's delimiter, and
 * records whether that delimiter ended a line. Siguiente uses that flag to skip blank lines before
 * it reads five fields into an entry. The scratch buffer bytes_ is reused for every field and
 * converted from Windows-1252 to UTF-8 into the caller's string.
 */
#include "access/LectorBases.h"

#include <unistd.h>

#include <cerrno>
#include <cstring>

#include "comun/ErrorRegistro.h"
#include "util/Archivos.h"
#include "util/Cp1252.h"

namespace holdara {

// The buffer holds 1 << 16 = 65536 bytes. Because pos_ and fin_ both start at 0, the first Ver
// performs the first read.
LectorBases::LectorBases(std::string ruta) : ruta_(std::move(ruta)), buf_(1 << 16) {
    fd_ = Archivos::AbrirLectura(ruta_);
    if (fd_ < 0) {
        // errno is copied at once, because building the message allocates memory and may change
        // it.
        int e = errno;
        throw ErrorEjecucion(Archivos::NumeroError(e), "No se puede abrir " + ruta_ + ": " + std::strerror(e));
    }
}

LectorBases::~LectorBases() { Cerrar(); }

void LectorBases::Cerrar() { Archivos::Cerrar(fd_); }

// Each read replaces the whole buffer. A read interrupted by a signal is retried. At end of file
// the read returns 0, which leaves pos_ == fin_ == 0 and makes this return false, so Ver keeps
// answering -1.
bool LectorBases::Llenar() {
    if (fd_ < 0) return false;
    for (;;) {
        ssize_t n = ::read(fd_, buf_.data(), buf_.size());
        if (n < 0 && errno == EINTR) continue;
        if (n < 0) {
            int e = errno;
            throw ErrorEjecucion(CodigoError::ErrorEntradaSalida, "Error al leer " + ruta_ + ": " + std::strerror(e));
        }
        pos_ = 0;
        fin_ = static_cast<size_t>(n);
        return n > 0;
    }
}

int LectorBases::Ver() {
    if (pos_ >= fin_ && !Llenar()) return -1;
    return static_cast<unsigned char>(buf_[pos_]);
}

// Stops at CR, LF, or the quote or comma chosen by comillaCierra, and leaves that byte unread.
// When the scan reaches the end of the buffer it loops, so a field split across two reads is
// joined; for example "DEM" then "O," gives "DEMO".
void LectorBases::TomarHasta(std::string* destino, bool comillaCierra) {
    // Whole runs of the buffer at a time: a million lines stay a fast pass.
    while (Ver() != -1) {
        const char* ini = buf_.data() + pos_;
        const char* fin = buf_.data() + fin_;
        const char* p = ini;
        while (p != fin && *p != '\r' && *p != '\n' && *p != (comillaCierra ? '"' : ',')) ++p;
        if (destino) destino->append(ini, p);
        pos_ += static_cast<size_t>(p - ini);
        if (p != fin) return;
    }
}

// Example: for ` "A,B"x,C` the blank is skipped, "A,B" is taken up to its closing quote, x is
// passed over without being copied, and the comma is consumed. An unclosed quote still stops at CR
// or LF.
void LectorBases::LeerCampo(std::string& campo) {
    std::string& bytes = bytes_;  // reused: no allocation per field
    bytes.clear();
    int c;
    while ((c = Ver()) == ' ' || c == '\t') Avanzar();
    const bool entreComillas = c == '"';
    if (entreComillas) {
        Avanzar();
        TomarHasta(&bytes, true);
        if (Ver() == '"') Avanzar();
    }
    // The unquoted field, or what follows a closing quote (ignored).
    TomarHasta(entreComillas ? nullptr : &bytes, false);
    c = Ver();
    // Only a line end sets the flag. A comma or the end of the file clears it, so a line with more
    // than five fields starts the next entry in the middle of that line.
    alInicioDeLinea_ = false;
    if (c == ',') {
        Avanzar();
    } else if (c == '\r') {
        Avanzar();
        if (Ver() == '\n') Avanzar();
        alInicioDeLinea_ = true;
    } else if (c == '\n') {
        Avanzar();
        alInicioDeLinea_ = true;
    }
    Cp1252::AUtf8(bytes, campo);
}

// The skip loop runs only when the previous field ended a line, or at the start of the file. Each
// pass consumes leading blanks and one line end.
bool LectorBases::Siguiente(EntradaBase& entrada) {
    int c = Ver();
    // Empty (or blank) lines between entries are not entries.
    while (alInicioDeLinea_) {
        while (c == ' ' || c == '\t') {
            Avanzar();
            c = Ver();
        }
        if (c == '\r') {
            Avanzar();
            if (Ver() == '\n') Avanzar();
        } else if (c == '\n') {
            Avanzar();
        } else {
            break;
        }
        c = Ver();
    }
    // A file that ends with a line break after its last entry stops here instead of yielding an
    // empty entry.
    if (c == -1) return false;
    for (std::string* campo :
         {&entrada.Nombre, &entrada.Base, &entrada.Usuario, &entrada.ClaveCifrada, &entrada.Servidor})
        LeerCampo(*campo);
    return true;
}

}  // namespace holdara
