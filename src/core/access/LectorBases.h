#pragma once
// Reads BASES.TXT entry by entry, five comma-separated fields per entry
// whatever the line ends, in one pass over the file (memory stays small, time
// linear in its size):
// - blanks before a field are skipped;
// - a field in double quotes may hold commas and ends at its closing quote
//   (what follows it up to the next comma or line end is ignored); a quote
//   that is never closed ends at the end of its line, so no later line is lost;
// - an unquoted field ends at the next comma or line end (CR LF, LF or CR);
// - a line with fewer or more than five fields shifts the entries after it,
//   as the suite's readers always did; empty lines between entries are passed over;
// - an entry cut short by the end of the file has its missing fields empty.
// Bytes are Windows-1252 and come out as UTF-8.

#include <string>
#include <vector>

#include "access/EntradaBase.h"

namespace holdara {

class LectorBases {
public:
    // Opens the file; throws ErrorEjecucion (53 missing, 70 no permission, ...).
    explicit LectorBases(std::string ruta);
    ~LectorBases();
    LectorBases(const LectorBases&) = delete;
    LectorBases& operator=(const LectorBases&) = delete;

    // The next entry; false at the end of the file. Throws ErrorEjecucion 57
    // on a read failure.
    bool Siguiente(EntradaBase& entrada);
    void Cerrar();

private:
    int Ver();    // next byte or -1 at the end, not consumed
    void Avanzar() { ++pos_; }
    bool Llenar();
    // Appends (when destino) up to a line end or the closing delimiter, not consumed.
    void TomarHasta(std::string* destino, bool comillaCierra);
    void LeerCampo(std::string& campo);

    std::string ruta_;
    int fd_ = -1;
    std::vector<char> buf_;
    std::string bytes_;
    size_t pos_ = 0, fin_ = 0;
    bool alInicioDeLinea_ = true;
};

}  // namespace holdara
